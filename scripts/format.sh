#!/usr/bin/env bash
# format.sh [--check] [files...]: formats the C++ sources with the project's .clang-format, in
# place. With --check nothing is written: it lists every file that the formatter would change and
# fails when there is one. Without files it takes every tracked .h, .cc and .cpp file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

check=false
if [[ ${1:-} == --check ]]; then
    check=true
    shift
fi
if ! command -v clang-format >/dev/null; then
    "$root/scripts/deps.sh"
fi

if [[ $# -gt 0 ]]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- '*.h' '*.cc' '*.cpp')
fi

if ! $check; then
    printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 clang-format --style=file -i
    exit 0
fi

unformatted=0
for file in "${files[@]}"; do
    if ! clang-format --style=file "$file" | cmp -s - "$file"; then
        echo "not formatted: $file"
        unformatted=$((unformatted + 1))
    fi
done
if [[ $unformatted -gt 0 ]]; then
    echo "$unformatted file(s) need scripts/format.sh" >&2
    exit 1
fi
