#!/usr/bin/env bash
# Builds the program (installing what it needs) and starts it. Arguments are passed on.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
app="$build/bin/quorvane"
if [ ! -x "$app" ]; then
    echo "The libraries are built; the application itself (sender/app) is not built yet."
    exit 0
fi
exec "$app" "$@"
