# Warnings for every target of the project, and the sanitizer build.
add_compile_options(-Wall -Wextra)

if(SENDER_SANITIZE)
    set(SENDER_SANITIZER_FLAGS
        -fsanitize=address,undefined
        -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${SENDER_SANITIZER_FLAGS})
    add_link_options(${SENDER_SANITIZER_FLAGS})
    add_compile_definitions(SENDER_SANITIZE=1)
endif()

# The fuzz build instruments every target for libFuzzer's coverage, with the same sanitizers.
if(SENDER_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SENDER_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
