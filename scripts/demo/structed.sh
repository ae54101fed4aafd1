#!/usr/bin/env bash
# STRUCTED on the sample group, headless: in the federal structure 400 is inserted under 300
# (Down to 300, F5 its subsidiaries, Down, "400", F3), then Esc Esc. The subsidiary records are
# dumped before and after; the group folder is put back at the end (STRUCTED also drops the
# history files of the entities it moved), so that later steps see the sample's structure.
#   structed.sh ROOT BIN     ROOT the sample, BIN the build's bin folder
set -euo pipefail
root=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
# shellcheck disable=SC1091
source "$root/env.sh"
cd "${KELBRY_WORKDIR:-$root/c/QV/WORK}"
group=$root/f/QVDATA/ABC
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp QVFDSC01 "$tmp/QVFDSC01"
cp -a "$group" "$tmp/group"
# STRUCTED ends by running the current manager's driver program (MP + field 18 + DRVMOD);
# the stand-in notes each run in DRVMOD.LOG.
# the stand-in is installed for the run and taken away after it.
installed=()
for d in HNDRVMOD.EXE JRDRVMOD.EXE; do
  [ -e "$root/c/QV/$d" ] || { cp "$bin/drvmod" "$root/c/QV/$d"; installed+=("$root/c/QV/$d"); }
done
printf '%-10.10s' FD | dd of=QVFDSC01 bs=1 seek=160 conv=notrunc status=none
echo "=== STRUCTED: the federal structure's subsidiary records (DBSUBREC.BTV) before"
"$bin/rmtool" dump "$group/DBSUBREC.BTV" | grep '^FD' || true
printf 'Down\nF5\nDown\n"400"\nF3\nEsc\nEsc\n' > "$tmp/keys"
rm -f DRVMOD.LOG
KELBRY_KEYS=$tmp/keys KELBRY_SCREEN=$tmp/screen "$root/f/QV/STRUCTED.EXE"
echo "=== STRUCTED's screen at its last key"
cat "$tmp/screen"
echo "=== DBSUBREC.BTV after: 300 400 comes before 300 320"
"$bin/rmtool" dump "$group/DBSUBREC.BTV" | grep '^FD' || true
echo "=== the parent records of 300 and 400 (DBPARREC.BTV)"
"$bin/rmtool" dump "$group/DBPARREC.BTV" | grep -E '^FD(300|400)' | cut -c1-24 || true
echo "=== the managers' drivers STRUCTED ran (DRVMOD.LOG)"
tr -d '\r' < DRVMOD.LOG
rm -f DRVMOD.LOG
rm -rf "$group"
mv "$tmp/group" "$group"
cp "$tmp/QVFDSC01" QVFDSC01
[ ${#installed[@]} = 0 ] || rm -f "${installed[@]}"
echo "(the group folder, with its structure files, and the control record put back)"
