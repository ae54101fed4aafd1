#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KELBRY_BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
b=${KELBRY_BUILD:-build}
cmake -S . -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$b" -j "$(nproc)"
