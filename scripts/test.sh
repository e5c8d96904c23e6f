#!/usr/bin/env bash
# test.sh: the full run that CI calls. Builds and runs every test twice: an optimised build, then a
# build with AddressSanitizer and UndefinedBehaviorSanitizer; then the suites of code that threads
# share (label "threads") with ThreadSanitizer. Then builds the libFuzzer targets with clang and
# runs each briefly over its seed corpus. Installs what is missing first.
# test.sh --quick: the day-to-day loop. The optimised build only, without the suites labelled slow.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

quick=false
case "${1:-}" in
    "") ;;
    --quick) quick=true ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
ctest_filter=()
if $quick; then
    ctest_filter=(-LE slow)
fi

# The four build trees of a full run take about 8 GB; say so at once rather than at a failed link.
if ! $quick; then
    free_kb=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
    if [ "${free_kb:-0}" -lt $((9 * 1024 * 1024)) ]; then
        echo "warning: $((free_kb / 1024 / 1024)) GB free beside $root; the full run needs about 8 GB" >&2
    fi
fi

# Every C++ file follows .clang-format (scripts/format.sh applies it).
"$root/scripts/deps.sh"
"$root/scripts/format.sh" --check

run_suite() {
    local dir=$1
    shift
    "$root/scripts/configure.sh" "$dir" -DSENDER_BUILD_TESTS=ON "$@"
    ctest --test-dir "$dir" --output-on-failure --no-tests=ignore -j "$jobs" "${ctest_filter[@]}"
}

run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if $quick; then
    exit 0
fi
# The sanitizer build keeps line tables only and skips the benchmarks (their smoke runs are for the
# optimised build): full debug information in every statically linked test program took over 5 GB.
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DSENDER_SANITIZE=ON -DSENDER_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1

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
