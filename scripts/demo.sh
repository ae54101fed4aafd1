#!/usr/bin/env bash
# Builds everything, lays out a sample installation in ./sample (or $1) and runs a program of
# the sample workstation in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bash scripts/build.sh
root=${1:-$top/sample}
rm -rf "$root"
"${KELBRY_BUILD:-build}/bin/mksample" "$root"
# shellcheck disable=SC1091
source "$root/env.sh"
cd "${KELBRY_WORKDIR:-$root/c/QV/WORK}"
"$top/${KELBRY_BUILD:-build}/bin/uidemo"
# Then the dialogs: F1 the help viewer, F2 a message box, F3 the program-exception screen.
exec "$top/${KELBRY_BUILD:-build}/bin/dialogdemo"
