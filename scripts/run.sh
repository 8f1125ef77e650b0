#!/usr/bin/env bash
# Builds the program (optimised) and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQCP_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ $# -eq 0 ]; then
    set -- --help
fi
exec build/cli/contact-porter-cli "$@"
