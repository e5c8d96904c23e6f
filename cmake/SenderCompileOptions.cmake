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
