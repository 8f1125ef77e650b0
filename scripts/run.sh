#!/usr/bin/env bash
# Builds the program (optimised) and starts its window. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQCP_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: starting the window on a virtual screen (xvfb-run)." >&2
    echo "To see it, run scripts/screenshot.sh, or start this from a desktop session." >&2
    exec xvfb-run -a -s "-screen 0 1600x900x24" build/app/contact-porter "$@"
fi
exec build/app/contact-porter "$@"
