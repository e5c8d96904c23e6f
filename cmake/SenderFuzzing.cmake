# sender_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> CORPUS <folder> [SECONDS <n>])
#
# With SENDER_FUZZ on (a clang build), builds one libFuzzer program, adds it to the target
# "sender_fuzzers" and registers a short run (5 s unless SECONDS says otherwise) over the seed
# corpus folder as a CTest test labelled "fuzz". New inputs go to a folder in the build tree, never
# into the seed corpus. Without SENDER_FUZZ nothing is built.
if(SENDER_FUZZ AND NOT TARGET sender_fuzzers)
    add_custom_target(sender_fuzzers)
endif()

function(sender_add_fuzzer name)
    if(NOT SENDER_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT F_SECONDS)
        set(F_SECONDS 5)
    endif()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(sender_fuzzers ${name})

    set(found "${CMAKE_CURRENT_BINARY_DIR}/${name}.found")
    file(MAKE_DIRECTORY "${found}")
    add_test(NAME fuzz.${name}
        COMMAND ${name} -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                "${found}" "${F_CORPUS}")
    set_tests_properties(fuzz.${name} PROPERTIES
        LABELS fuzz
        TIMEOUT 120
        ENVIRONMENT "${SENDER_SANITIZER_ENV}")
endfunction()
