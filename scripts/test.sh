#!/usr/bin/env bash
# Builds and runs every test in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd "${KELBRY_BUILD:-build}"
ctest -j "$(nproc)" --output-on-failure --timeout 300
