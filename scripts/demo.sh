#!/usr/bin/env bash
# Builds what the demo runs, lays out a sample installation in ./sample (or $1) and runs the
# system on its workstation: uidemo (start-up screen, Alt+E the entity list), dialogdemo (F1 the
# help viewer, F2 a message box, F3 the program-exception screen), then TREEWALK, the calculation
# control, on the workstation's current entity as the multi-calc runner would start it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
b=${KELBRY_BUILD:-build}
case $b in /*) bin=$b/bin ;; *) bin=$top/$b/bin ;; esac
# The demo's programs, the sample's builder with the programs it installs, and the tools the
# README offers for looking at the sample; tests and benchmarks are left to scripts/test.sh.
bash scripts/build.sh mksample uidemo dialogdemo treewalk sumcheck rmstop rmtool showscreen
root=${1:-$top/sample}
rm -rf "$root"
"$bin/mksample" "$root"
# shellcheck disable=SC1091
source "$root/env.sh"
cd "${KELBRY_WORKDIR:-$root/c/QV/WORK}"
"$bin/uidemo"
"$bin/dialogdemo"

# The calculation control file holds the request's options in its first line (a state
# consolidation of California, printed to the printer); TREEWALK appends what to calculate and
# writes the entity-print control file.
printf 'SYNNACANN0XSNNN10\r\n' > HNCLC01
keys=$(mktemp)
trap 'rm -f "$keys"' EXIT
KELBRY_KEYS=$keys "$bin/treewalk"
clear 2>/dev/null || true
echo "TREEWALK on the sample group ended with field 106 = $(cut -c1051-1060 QVFDSC01 | tr -d ' ')"
for f in HNCLC01 HNETP01 HN851* VZRPT*; do
  [ -f "$f" ] || continue
  echo "--- $f"
  tr -d '\r' < "$f"
done
