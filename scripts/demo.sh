#!/usr/bin/env bash
# Builds what the demo runs, lays out a sample installation in ./sample (or $1) and runs the
# system on its workstation: uidemo (start-up screen, Alt+E the entity list), dialogdemo (F1 the
# help viewer, F2 a message box, F3 the program-exception screen), then TREEWALK, the calculation
# control, on the workstation's current entity as the multi-calc runner would start it; then the
# multi-calc road: MCDEFINE defines a group from a key script and presses Calc, the flow driver
# runs MCRUNNER, TREEWALK and the calculation and print stand-ins to the end of the run, and the
# audit trail the run left is printed. Last, headless: IMPASCII imports entity 100's sample file,
# EXPASCII exports it again, ROLLDIVS rolls up entity 300's divisions and PRINTQUE prints a
# sample report to a file; the first lines of what each left are printed. Then the scripts of
# scripts/demo/: STRUCTED edits the federal structure, SAFEKEEP backs up the group (and RECOVERY
# restores it), DIAGNOSE checks the installed managers and SETUPMOD registers a state, and the
# multi-entity runs FEDSHIFT, BULKEXPO and BULKIMPO go through the flow driver; each puts the
# sample back as it found it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
b=${KELBRY_BUILD:-build}
case $b in /*) bin=$b/bin ;; *) bin=$top/$b/bin ;; esac
# The demo's programs, the sample's builder with the programs it installs, and the tools the
# README offers for looking at the sample; tests and benchmarks are left to scripts/test.sh.
bash scripts/build.sh mksample uidemo dialogdemo treewalk sumcheck rmstop rmtool showscreen \
  mcdefine mcrunner mclister flowdriver calcstep impascii expascii rolldivs printque \
  structed drvmod safekeep recovery mgrsetup diagnose setupmod fedshift bulkexpo bulkimpo xferstep \
  lwulcmpr lwfsload lwulrest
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

# The multi-calc road. MCDEFINE runs headless from a key script: a new federal group DEM with
# four requests (white-paper reports with divisions for 100, which has none; a consolidated
# return of 200, which has no members; 300 twice), then F3, Calc. Its screen at the last key
# (the group's requests) is shown; then the flow driver goes on with the list Calc left.
cat > "$keys" <<'KEYS'
"DEM"
Enter
"DEMO FEDERAL RETURNS"
F5
"1"
Enter
"100"
F5
Down
Down
Down
Down
"Y"
Enter
F5
Down
F5
"2"
Enter
"200"
F5
Enter
"Y"
Enter
F5
"3"
Enter
"300"
F5
F5
"4"
Enter
"300"
F5
F5
F3
KEYS
screen=$(mktemp)
trap 'rm -f "$keys" "$screen"' EXIT
echo
echo "=== MCDEFINE from a key script: group DEM, then Calc"
NOMATH=1 KELBRY_KEYS=$keys KELBRY_SCREEN=$screen "$bin/mcdefine"
cat "$screen"
echo "=== the flow driver runs the list to the end (headless: no step waits for a key)"
: > "$keys"
KELBRY_KEYS=$keys "$bin/flowdriver"
echo "=== the audit trail ${GID}DEMHNAT_.QVP"
tr -d '\r' < "$root/f/QVDATA/ABC/DEMHNAT_.QVP"

# Import, export, rollup and printing, each on the workstation control record as the road left
# it: the fields a step sets (and those its program writes) are put back after it.
fields=$(mktemp)
trap 'rm -f "$keys" "$screen" "$fields"' EXIT
cp QVFDSC01 "$fields"
# Field N of the workstation control record := VALUE (10 characters at offset (N-1)*10).
set_field() {
  printf '%-10.10s' "$2" | dd of=QVFDSC01 bs=1 seek=$(( ($1 - 1) * 10 )) conv=notrunc status=none
}
field() { cut -c"$(( ($1 - 1) * 10 + 1 ))-$(( $1 * 10 ))" QVFDSC01 | tr -d ' '; }
first_lines() {
  echo "--- $1"
  tr -d '\r' < "$1" | head -n "${2:-20}"
}
# The printer's set-up strings shown as text (^[ for Esc) rather than sent to the terminal.
first_printed_lines() {
  echo "--- $1"
  tr -d '\r' < "$1" | head -n "${2:-20}" | cat -v
}
: > "$keys"

echo
echo "=== IMPASCII: the ASCII records of the sample file IMP100.TXT into entity 100's tax data"
# Its exit code is the transfer's status: 1 when the log holds warnings.
KELBRY_KEYS=$keys "$root/f/QV/IMPASCII.EXE" 1 || [ $? = 1 ]
echo "IMPASCII ended with field 106 = $(field 106) (1: imported, with warnings in the log)"
first_lines "$root/f/QVDATA/ABC/100CAXA_.QVP"
echo "..."
tr -d '\r' < "$root/f/QVDATA/ABC/100CAXA_.QVP" | tail -n 3
first_lines HNHSTLST.01
cp "$fields" QVFDSC01

echo
echo "=== EXPASCII: entity 100's federal tax data out to EXP100.TXT"
set_field 17 FD
set_field 163 EXP100.TXT
KELBRY_KEYS=$keys "$root/f/QV/EXPASCII.EXE" 100
echo "EXPASCII ended with field 106 = $(field 106)"
first_lines EXP100.TXT
cp "$fields" QVFDSC01

echo
echo "=== ROLLDIVS: the divisions of entity 300 rolled up into its federal tax data"
set_field 3 314159265
set_field 8 300
set_field 17 FD
YY=94 KELBRY_KEYS=$keys "$root/f/QV/ROLLDIVS.EXE"
echo "ROLLDIVS ended with field 106 = $(field 106)"
first_lines HNQ_D01.DIS
first_lines "$root/f/QVDATA/ABC/300FDDR_.QVP"
cp "$fields" QVFDSC01

echo
echo "=== PRINTQUE: the print files of entity 100; F2 marks the first for the printer, F5 prints"
printf '100\r\n' > HNETP01
printf 'F2\nF5\n' > "$keys"
rm -f printed.txt
KELBRY_LPT1=$PWD/printed.txt KELBRY_KEYS=$keys "$bin/printque"
echo "PRINTQUE printed $(wc -c < printed.txt) bytes on LPT1 (KELBRY_LPT1=$PWD/printed.txt)"
first_printed_lines printed.txt
cp "$fields" QVFDSC01

# The other programs, one script each (each cds to the workstation and restores what it changes).
for step in structed backup diagnose multientity; do
  bash "$top/scripts/demo/$step.sh" "$root" "$bin"
done
