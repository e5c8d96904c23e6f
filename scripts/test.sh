#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then a build with AddressSanitizer
# and UndefinedBehaviorSanitizer. Installs what is missing first.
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
