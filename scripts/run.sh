#!/usr/bin/env bash
# Builds the program (installing what it needs) and starts it on the user's display.
# Arguments are passed on; the program only logs them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
app="$build/bin/quorvane"
if [ ! -x "$app" ]; then
    echo "The libraries are built; the program is not: it needs the session controller's implementation (sender/session)."
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: set DISPLAY (or QT_QPA_PLATFORM) to show the program's window."
    exit 1
fi
exec "$app" "$@"
