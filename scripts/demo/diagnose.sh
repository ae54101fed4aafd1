#!/usr/bin/env bash
# DIAGNOSE checks the installed managers' files against the lists the installation log names
# (through SUMCHECK); its screen and its results file F:\QV\DIAG01 are printed. Then SETUPMOD
# registers California for the HN manager as the installer would, and the manager's DC list is
# shown; the managers' folders are put back afterwards so later steps see the sample as built.
#   diagnose.sh ROOT BIN     ROOT the sample, BIN the build's bin folder
set -euo pipefail
root=$(cd "$1" && pwd)
# BIN is taken as by the other demo scripts; the installed programs of F:\QV\ are run.
[ -d "$2" ]
# shellcheck disable=SC1091
source "$root/env.sh"
cd "${KELBRY_WORKDIR:-$root/c/QV/WORK}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: > "$tmp/keys"
had_results=0
[ -e "$root/f/QV/DIAG01" ] && had_results=1
echo "=== DIAGNOSE: every file of the installed managers checked"
KELBRY_KEYS=$tmp/keys KELBRY_SCREEN=$tmp/screen "$root/f/QV/DIAGNOSE.EXE"
cat "$tmp/screen"
echo "--- the results file F:\\QV\\DIAG01"
tr -d '\r' < "$root/f/QV/DIAG01"
[ "$had_results" = 1 ] || rm -f "$root/f/QV/DIAG01"

echo
echo "=== SETUPMOD 'I,C:\\VORNEX\\HN,HN,CA,R,P': California registered for the HN manager"
cp -a "$root/c/VORNEX" "$tmp/VORNEX"
# Every message box is answered with Enter (Esc closes the help of an exception screen).
for _ in 1 2 3 4 5; do printf 'Esc\nEnter\n'; done > "$tmp/keys"
rc=0
KELBRY_KEYS=$tmp/keys KELBRY_SCREEN=$tmp/screen "$root/f/QV/SETUPMOD.EXE" 'I,C:\VORNEX\HN,HN,CA,R,P' || rc=$?
echo "SETUPMOD ended with exit code $rc"
if [ -f "$root/c/VORNEX/HN/HNFDDC94" ]; then
  echo "--- its DC list C:\\VORNEX\\HN\\HNFDDC94 (state codes from column 7, names from 127)"
  tr -s ' ' < "$root/c/VORNEX/HN/HNFDDC94"; echo
fi
rm -rf "$root/c/VORNEX"
mv "$tmp/VORNEX" "$root/c/VORNEX"
echo "(the managers' folders put back)"
[ "$rc" = 0 ]
