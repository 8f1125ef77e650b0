#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQCP_SANITIZE=ON >/dev/null
cmake --build build-test
cd build-test
exec ctest --output-on-failure -j "$(nproc)" "$@"
