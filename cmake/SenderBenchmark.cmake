# sender_add_benchmark(<name> SOURCES <files...> LIBS <targets...> [SMOKE_ARGS <args...>] [NO_SMOKE])
#
# Builds one Google Benchmark program into build/bench/. Unless NO_SMOKE is given, the
# test build also runs it once, briefly, so that a benchmark that no longer runs shows up.
find_package(benchmark REQUIRED)

function(sender_add_benchmark name)
    cmake_parse_arguments(B "NO_SMOKE" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
    target_compile_definitions(${name} PRIVATE SENDER_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
    if(SENDER_BUILD_TESTS AND NOT B_NO_SMOKE AND NOT SENDER_SANITIZE)
        add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0.01 ${B_SMOKE_ARGS})
        set_tests_properties(bench.${name} PROPERTIES LABELS "bench" TIMEOUT 300)
    endif()
endfunction()
