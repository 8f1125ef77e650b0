#!/usr/bin/env bash
# Takes a real screenshot of the main window under Xvfb, with a generated address book selected
# and one contact shown. Usage: scripts/screenshot.sh [OUT.png] [CONTACTS] [MODE] [SIZE]
# SIZE: the window's size, WxH (default 1280x800); the virtual screen is made to hold it.
# MODE, a window over the main one: progress, error, dbsel (the database chooser of a backup),
# dbsel-refused (it refusing a name), group (the group chooser), about, android-chooser (the
# phone chooser of a transfer), wifi, wifi-error (the WiFi dialog after a refused connection),
# tips (the iPhone connection tips). QCP_SCREEN=WxH sets the virtual screen itself (so that a
# small screen can be tried); the window then fills it unless SIZE says otherwise.
# "demo" attaches the simulated iPhone and Android phone of scripts/run.sh --demo; "android" only
# the Android phone, which is then the one selected.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshot.png}")
count=${2:-500}
over=${3:-}
size=${4:-${QCP_SCREEN:-1280x800}}
width=${size%x*}
height=${size#*x}
if [ -n "${QCP_SCREEN:-}" ]; then
    screen="${QCP_SCREEN}x24"
else
    screen="$(( width > 1280 ? width : 1280 ))x$(( height > 800 ? height : 800 ))x24"
fi
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQCP_BUILD_TESTS=OFF >/dev/null
cmake --build build --target contact-porter-screenshot generate-addressbook >/dev/null

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home"
data="$home/QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/data"
mkdir -p "$data"
build/bench/generate-addressbook "$count" "$data/Family.db" >/dev/null
build/bench/generate-addressbook 120 "$data/Work.db" --seed 7 >/dev/null

if [ "$over" = demo ] || [ "$over" = android ]; then
    export XDG_RUNTIME_DIR="$home/run"
    mkdir -p "$XDG_RUNTIME_DIR"
    . scripts/android-demo-env.sh
    if [ "$over" = demo ]; then
        . scripts/iphone-demo-env.sh
    fi
    xvfb-run -a -s "-screen 0 $screen" \
        build/app/contact-porter-screenshot "$out" --devices --wait 25 --row 2 --size "$size"
    exit
fi
xvfb-run -a -s "-screen 0 $screen" \
    build/app/contact-porter-screenshot "$out" --db Family.db --row 3 --size "$size" ${over:+--over "$over"}
