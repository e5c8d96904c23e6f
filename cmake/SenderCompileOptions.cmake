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

# The ThreadSanitizer build: the third build of the full test run, limited to the suites whose
# code several threads share (session control and the source provider, label "threads").
option(SENDER_TSAN "Build with ThreadSanitizer" OFF)
if(SENDER_TSAN)
    if(SENDER_SANITIZE)
        message(FATAL_ERROR "SENDER_TSAN and SENDER_SANITIZE cannot be combined")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    add_compile_definitions(SENDER_TSAN=1)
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
