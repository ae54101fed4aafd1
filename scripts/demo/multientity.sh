#!/usr/bin/env bash
# The multi-entity transfers through the flow driver, headless. FEDSHIFT (5110/2): F6 marks
# every entity with a fedmove source file, F5 accepts; the driver runs each entity's steps, and
# at FEDSHIFT's last start its audit log is shown in the report viewer, F7 prints it (to
# KELBRY_LPT1). BULKEXPO (5120/2): the current entity 100 and 200 exported into
# one file; BULKIMPO (5130/2) imports that file again. The sample's data and control record are
# put back at the end, so later steps see the sample as built.
#   multientity.sh ROOT BIN     ROOT the sample, BIN the build's bin folder
set -euo pipefail
root=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
# shellcheck disable=SC1091
source "$root/env.sh"
cd "${KELBRY_WORKDIR:-$root/c/QV/WORK}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the transfers change: the entities' tax data on F and the workstation's files.
# (Copied, not archived: the sample's programs are links to the build's, whose change times move
# whenever another sample links them, which tar reports as a file changed while read.)
cp -a "$root/f" "$tmp/f"
cp -a "$root/c/QV/WORK" "$tmp/WORK"
restore() {
  rm -rf "$root/f" "$root/c/QV/WORK"
  cp -a "$tmp/f" "$root/f"
  cp -a "$tmp/WORK" "$root/c/QV/WORK"
  cd "${KELBRY_WORKDIR:-$root/c/QV/WORK}"
}
set_field() {
  printf '%-10.10s' "$2" | dd of=QVFDSC01 bs=1 seek=$(( ($1 - 1) * 10 )) conv=notrunc status=none
}
file_name() {  # fields 163-167 := the transfer file's name
  local n; for n in 163 164 165 166 167; do set_field $n ""; done
  set_field 163 "$1"
}

echo "=== FEDSHIFT over the entities with a fedmove source file (flowdriver 5110/2)"
set_field 18 JR
printf 'F6\nF5\n' > "$tmp/keys"
# At FEDSHIFT's last start the viewer shows the log: F7 prints it, Home; the script then runs
# out in the viewer, so that the screen dump shows it and the driver stops there (exit 1).
printf 'F7\nHome\n' > "$tmp/keys.5110"
rc=0
KELBRY_KEYS=$tmp/keys KELBRY_KEYS_5110=$tmp/keys.5110 KELBRY_SCREEN=$tmp/screen \
  KELBRY_LPT1=$tmp/audit.txt "$bin/flowdriver" 5110/2 || rc=$?
[ "$rc" = 1 ] || { echo "flowdriver ended with $rc, not stopped in the viewer" >&2; exit 1; }
echo "--- the report viewer showing the audit log"
cat "$tmp/screen"
echo "--- the audit log as F7 printed it (the printer's set-up as ^[)"
tr -d '\r\f' < "$tmp/audit.txt" | cat -v
echo "--- the driver goes on with the stored list: FEDSHIFT shows the log again, Esc ends the run"
printf 'Esc\n' > "$tmp/keys"
KELBRY_KEYS=$tmp/keys "$bin/flowdriver"
restore

echo
echo "=== BULKEXPO: entities 100 (current) and 200 into one file ALL.TXT (flowdriver 5120/2)"
set_field 17 FD
file_name ALL.TXT
printf '"200"\nEnter\nF5\n' > "$tmp/keys"
KELBRY_KEYS=$tmp/keys "$bin/flowdriver" 5120/2
echo "--- ALL.TXT: $(wc -l < ALL.TXT) lines, each entity's export prefixed with its id; the first:"
tr -d '\r' < ALL.TXT | head -n 12
echo "..."
tr -d '\r' < ALL.TXT | grep '^200' | head -n 5
cp ALL.TXT "$tmp/ALL.TXT"

echo
echo "=== BULKIMPO: ALL.TXT imported entity by entity (flowdriver 5130/2)"
file_name ALL.TXT
: > "$tmp/keys"
KELBRY_KEYS=$tmp/keys "$bin/flowdriver" 5130/2
echo "BULKIMPO ended with field 106 = '$(cut -c1051-1060 QVFDSC01 | tr -d ' ')'"
for f in "$root"/f/QVDATA/ABC/*XA_.QVP; do
  [ -f "$f" ] || continue
  echo "--- $(basename "$f")"
  tr -d '\r' < "$f" | head -n 10
done
restore
cp "$tmp/ALL.TXT" ALL.TXT
echo "(the sample's data and control record put back; ALL.TXT left in the work directory)"
