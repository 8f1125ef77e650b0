#!/usr/bin/env bash
# Builds the program (optimised) and starts its window. Arguments go to the program;
# --sample first adds a generated address book "Sample.db" when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQCP_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ "${1:-}" = "--sample" ]; then
    # A first look without an address book of one's own: a generated one, never over a real one.
    shift
    data="${XDG_DATA_HOME:-$HOME/.local/share}/QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/data"
    mkdir -p "$data"
    if [ ! -e "$data/Sample.db" ]; then
        build/bench/generate-addressbook 1000 "$data/Sample.db"
    fi
fi
if [ "${1:-}" = "--demo" ]; then
    # An Android phone without hardware: the adb stand-in and the companion simulator.
    shift
    . scripts/android-demo-env.sh
    . scripts/iphone-demo-env.sh
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: starting the window on a virtual screen (xvfb-run)." >&2
    echo "To see it, run scripts/screenshot.sh, or start this from a desktop session." >&2
    exec xvfb-run -a -s "-screen 0 1600x900x24" build/app/contact-porter "$@"
fi
exec build/app/contact-porter "$@"
