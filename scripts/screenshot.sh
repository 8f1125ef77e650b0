#!/usr/bin/env bash
# Takes a real screenshot of the main window under Xvfb, with a generated address book selected
# and one contact shown. Usage: scripts/screenshot.sh [OUT.png] [CONTACTS] [MODE]
# MODE, a window over the main one: progress, error, dbsel (the database chooser of a backup),
# dbsel-refused (it refusing a name), group (the group chooser), about, android-chooser (the
# phone chooser of a transfer), wifi, wifi-error (the WiFi dialog after a refused connection),
# tips (the iPhone connection tips). QCP_SCREEN=WxH sets the virtual screen (default 1280x800);
# the window fills it.
# "demo" attaches the simulated iPhone and Android phone of scripts/run.sh --demo; "android" only
# the Android phone, which is then the one selected.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshot.png}")
count=${2:-500}
over=${3:-}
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
    xvfb-run -a -s "-screen 0 1280x800x24" \
        build/app/contact-porter-screenshot "$out" --devices --wait 25 --row 2 --size 1280x800
    exit
fi
screen=${QCP_SCREEN:-1280x800}
xvfb-run -a -s "-screen 0 ${screen}x24" \
    build/app/contact-porter-screenshot "$out" --db Family.db --row 3 --size "$screen" ${over:+--over "$over"}
