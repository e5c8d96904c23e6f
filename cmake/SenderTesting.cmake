# sender_add_gtest(<name>
#     SOURCES <files...>
#     LIBS <targets...>
#     [LABELS <labels...>]          e.g. "slow" for tests that take tens of seconds
#     [RESOURCE_LOCK <names...>]    e.g. "port3140", "xvfb" for tests that share a fixed resource
#     [PRIVATE_NETWORK]             the program runs in a network namespace of its own, where one
#                                   can be made (SENDER_PRIVATE_NETWORK): its fixed ports are its
#                                   own, so it holds its RESOURCE_LOCK only where none can be made
#     [ENVIRONMENT <VAR=value...>]
#     [TIMEOUT <seconds>])          per test case, 120 by default
#
# Builds one GoogleTest program and registers each of its cases with CTest.
include(GoogleTest)
find_package(GTest REQUIRED)
find_program(SENDER_ENV_PROGRAM env REQUIRED)

# Whether a test process here may enter a network namespace of its own, probed on every configure.
try_run(private_network_run private_network_built
    SOURCES "${PROJECT_SOURCE_DIR}/tests/support/network_namespace_probe.cpp"
            "${PROJECT_SOURCE_DIR}/tests/support/network_namespace.cpp"
    NO_CACHE
    RUN_OUTPUT_VARIABLE private_network_error)
if(private_network_built AND private_network_run EQUAL 0)
    set(SENDER_PRIVATE_NETWORK ON)
    message(STATUS "Tests with fixed ports run in network namespaces of their own")
else()
    set(SENDER_PRIVATE_NETWORK OFF)
    message(STATUS "Tests with fixed ports share the machine's network and hold resource locks: "
                   "no network namespace could be made (${private_network_error})")
endif()

set(SENDER_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# Reports of ThreadSanitizer fail the test (its exit code); the suppressions name reports that
# come from uninstrumented libraries, each with its reason.
# GLib's slice allocator reuses memory (GStreamer's buffers among it) through free lists that
# ThreadSanitizer cannot see, so a buffer recycled to another thread would look raced: plain malloc.
set(SENDER_TSAN_ENV
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/tsan.supp:second_deadlock_stack=1:history_size=4"
    "G_SLICE=always-malloc")

function(sender_add_gtest name)
    cmake_parse_arguments(T "PRIVATE_NETWORK" "TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;ENVIRONMENT" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
    if(T_PRIVATE_NETWORK)
        target_link_libraries(${name} PRIVATE test_support_private_network)
        if(SENDER_PRIVATE_NETWORK)
            unset(T_RESOURCE_LOCK)
        endif()
    endif()
    target_compile_definitions(${name} PRIVATE
        SENDER_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        SENDER_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    set(env ${T_ENVIRONMENT})
    if(SENDER_SANITIZE)
        list(APPEND env ${SENDER_SANITIZER_ENV})
    endif()
    if(SENDER_TSAN)
        list(APPEND env ${SENDER_TSAN_ENV})
    endif()
    set(props TIMEOUT ${T_TIMEOUT})
    if(T_RESOURCE_LOCK)
        list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
    endif()
    if(env)
        # A list-valued ENVIRONMENT property does not survive test discovery (only its first
        # variable would reach the test), so the variables go before the command through env(1);
        # test discovery runs the same way.
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${SENDER_ENV_PROGRAM};${env}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
    if(T_LABELS)
        # Discovery passes list-valued properties on split, so that a test would keep only its first
        # label: the labels are set on the discovered tests by a file that CTest reads after them.
        set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
        file(WRITE "${labels_file}"
            "foreach(test IN LISTS ${name}_TESTS)\n"
            "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
    endif()
endfunction()
