#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then a build with AddressSanitizer
# and UndefinedBehaviorSanitizer; then the suites of code that threads share (label "threads")
# with ThreadSanitizer. Then builds the libFuzzer targets with clang and runs each
# briefly over its seed corpus. Installs what is missing first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

run_suite() {
    local dir=$1
    shift
    "$root/scripts/configure.sh" "$dir" -DSENDER_BUILD_TESTS=ON "$@"
    ctest --test-dir "$dir" --output-on-failure --no-tests=ignore -j "$jobs"
}

run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DSENDER_SANITIZE=ON

tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDER_BUILD_TESTS=ON -DSENDER_BUILD_BENCH=OFF \
    -DSENDER_TSAN=ON
cmake --build "$tsan" --target sender_thread_suites -j "$jobs"
ctest --test-dir "$tsan" -L threads --output-on-failure --no-tests=ignore -j "$jobs"

fuzz="$root/build-fuzz"
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDER_FUZZ=ON -DSENDER_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$fuzz" --target sender_fuzzers -j "$jobs"
ctest --test-dir "$fuzz" -L fuzz --output-on-failure --no-tests=ignore -j "$jobs"
