#!/bin/bash
# DISASSEMBLE end to end beside objdump: kev68k loads the megabyte of 68000
# code (code68k.bin, as S-records made here by objcopy) into the target's RAM
# and lists all of it with DISASSEMBLE into a file; objdump -D lists the same
# bytes into a file. Our time is that of the session less that of the same
# session without the DISASSEMBLE line (start-up, LOAD and exit), so it is
# the listing alone; the whole session is shown too. objdump's time includes
# its start-up. Medians of RUNS (default 5) runs taken in turn.
# Usage: compare.sh BUILD_DIR [RUNS]
set -e
BUILD=${1:-build}
RUNS=${2:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
KEV="$BUILD/kev68k"
OBJDUMP=m68k-linux-gnu-objdump
[ -x "$KEV" ] || { echo "disasm: $KEV not built"; exit 0; }
command -v $OBJDUMP >/dev/null 2>&1 && command -v objcopy >/dev/null 2>&1 ||
  { echo "disasm: $OBJDUMP or objcopy not installed"; exit 0; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kevdis.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
objcopy -I binary -O srec "$HERE/code68k.bin" "$WORK/code.abs"
printf 'LOAD "%s"\nDISASSEMBLE 0 0FFFFF\nQ\n' "$WORK/code.abs" > "$WORK/listing.txt"
printf 'LOAD "%s"\nQ\n' "$WORK/code.abs" > "$WORK/load.txt"
"$KEV" < "$WORK/listing.txt" > "$WORK/listing.out" 2>&1
grep -q 'EMU :\|KEV :' "$WORK/listing.out" && { echo "disasm: the session failed"; head "$WORK/listing.out"; exit 1; }
python3 - "$HERE/../common" "$KEV" "$WORK" "$RUNS" "$HERE/code68k.bin" $OBJDUMP <<'PY'
import os, re, sys
sys.path.insert(0, sys.argv[1])
from timing import paired_medians, wall_time
kev, work, runs, image, objdump = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6]
line = re.compile(r"^SP:[0-9A-F]{6} ")
with open(os.path.join(work, "listing.out")) as f:
    ours_count = sum(1 for l in f if line.match(l))
od_out = os.path.join(work, "objdump.out")
m = paired_medians(runs, {
    "objdump": lambda: wall_time([objdump, "-D", "-b", "binary", "-m", "m68k", image], stdout_path=od_out),
    "session": lambda: wall_time([kev], os.path.join(work, "listing.txt"), os.path.join(work, "listing.out")),
    "load": lambda: wall_time([kev], os.path.join(work, "load.txt"), os.path.join(work, "load.out")),
})
with open(od_out) as f:
    od_count = sum(1 for l in f if l.count("\t") >= 2)
listing = m["session"] - m["load"]
od_rate = od_count / m["objdump"]
print("disasm: 1 MB of code, medians of %d runs" % runs)
print("disasm: objdump           %5.2f M instructions/s (%d in %.1f ms)" % (od_rate / 1e6, od_count, m["objdump"] * 1e3))
print("disasm: kev68k listing    %5.2f M instructions/s (%d in %.1f ms), ratio to objdump %.2f" %
      (ours_count / listing / 1e6, ours_count, listing * 1e3, ours_count / listing / od_rate))
print("disasm: kev68k session    %5.2f M instructions/s (%.1f ms with start-up and LOAD), ratio %.2f" %
      (ours_count / m["session"] / 1e6, m["session"] * 1e3, ours_count / m["session"] / od_rate))
PY
