#!/usr/bin/env bash
# SAFEKEEP backs up the sample group to the fixed drive C (drive table of env.sh): the form
# takes drive C and the group's data alone, F5 starts, Enter Enter answer the boxes. The set in
# C:\VORNEX\BACKUP\ and its file list are printed. Then RECOVERY restores the set, when the
# product directory holds it. The group's profile files, which travel in the set, are put back.
#   backup.sh ROOT BIN     ROOT the sample, BIN the build's bin folder
set -euo pipefail
root=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
# shellcheck disable=SC1091
source "$root/env.sh"
cd "${KELBRY_WORKDIR:-$root/c/QV/WORK}"
group=$root/f/QVDATA/ABC
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -a "$group" "$tmp/group"
cp QVFDSC01 "$tmp/QVFDSC01"
# SAFEKEEP ends by running the current manager's driver program (MP + field 18 + DRVMOD);
# the stand-in is installed for the run and taken away after it.
installed=()
for d in HNDRVMOD.EXE JRDRVMOD.EXE; do
  [ -e "$root/c/QV/$d" ] || { cp "$bin/drvmod" "$root/c/QV/$d"; installed+=("$root/c/QV/$d"); }
done
echo "=== SAFEKEEP: group ABC's data backed up to drive C"
# Drive, then the classes in field order (Enter keeps the default): group data alone.
printf '"C"\nEnter\nEnter\n"N"\nEnter\n"N"\nEnter\n"N"\nEnter\n"N"\nEnter\n"N"\nEnter\nF5\nEnter\nEnter\n' > "$tmp/keys"
KELBRY_KEYS=$tmp/keys KELBRY_SCREEN=$tmp/screen "$bin/safekeep"
echo "--- SAFEKEEP's screen at its last key"
cat "$tmp/screen"
set_dir=$root/c/VORNEX/BACKUP
echo "--- the set in C:\\VORNEX\\BACKUP\\"
for f in "$set_dir"/*; do printf '%8d  %s\n' "$(wc -c < "$f")" "$(basename "$f")"; done
echo "--- its file list PNBCKABC.LST"
tr -d '\r' < "$set_dir/PNBCKABC.LST"
if [ -e "$root/f/QV/RECOVERY.EXE" ]; then
  echo
  echo "=== RECOVERY: the set restored from drive C"
  printf '"C"\nEnter\nF5\nEnter\nEnter\n' > "$tmp/keys"
  rc=0
  KELBRY_KEYS=$tmp/keys KELBRY_SCREEN=$tmp/screen "$root/f/QV/RECOVERY.EXE" || rc=$?
  echo "RECOVERY ended with exit code $rc"
  cat "$tmp/screen"
else
  echo
  echo "=== RECOVERY: skipped (F:\\QV\\RECOVERY.EXE is not installed in this build)"
fi
# The group as it was: its profile files, which travelled in the set, are back.
rm -rf "$group"
mv "$tmp/group" "$group"
cp "$tmp/QVFDSC01" QVFDSC01
[ ${#installed[@]} = 0 ] || rm -f "${installed[@]}"
rm -f DRVMOD.LOG
echo "(the group's files and the control record put back)"
