#!/bin/bash
# LOAD end to end beside objcopy: a 4 MB S-record file (made here with a
# fixed seed) loaded by kev68k from a scripted session, once into the
# target's RAM and once into emulation memory (MAP ... = RW first), each with
# the monitor's verify, and converted by `objcopy -I srec -O binary`. Both
# figures include the program's start-up and exit; a session that only
# starts and quits shows their share. Medians of RUNS (default 5) runs taken
# in turn. Usage: compare.sh BUILD_DIR [RUNS]
set -e
BUILD=${1:-build}
RUNS=${2:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
KEV="$BUILD/kev68k"
[ -x "$KEV" ] || { echo "load: $KEV not built"; exit 0; }
command -v objcopy >/dev/null 2>&1 || { echo "load: objcopy not installed"; exit 0; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kevload.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
python3 "$HERE/make_srecords.py" "$WORK/image.abs"
printf 'LOAD "%s"\nQ\n' "$WORK/image.abs" > "$WORK/target.txt"
printf 'MAP 0 7FFFF = RW\nLOAD "%s"\nQ\n' "$WORK/image.abs" > "$WORK/emulation.txt"
printf 'Q\n' > "$WORK/quit.txt"
# The sessions must load the whole file (no error on the way).
for s in target emulation; do
  "$KEV" < "$WORK/$s.txt" > "$WORK/$s.out" 2>&1
  grep -q 'Completed Loading' "$WORK/$s.out" && ! grep -q 'EMU :\|KEV :' "$WORK/$s.out" ||
    { echo "load: the $s session failed:"; cat "$WORK/$s.out"; exit 1; }
done
python3 - "$HERE/../common" "$KEV" "$WORK" "$RUNS" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
from timing import paired_medians, wall_time
kev, work, runs = sys.argv[2], sys.argv[3], int(sys.argv[4])
image = os.path.join(work, "image.abs")
size = os.path.getsize(image)
m = paired_medians(runs, {
    "objcopy": lambda: wall_time(["objcopy", "-I", "srec", "-O", "binary", image, os.path.join(work, "image.bin")]),
    "target": lambda: wall_time([kev], os.path.join(work, "target.txt")),
    "emulation": lambda: wall_time([kev], os.path.join(work, "emulation.txt")),
    "quit": lambda: wall_time([kev], os.path.join(work, "quit.txt")),
})
mb = size / 1e6
print("load: %.1f MB S-record file, medians of %d runs" % (mb, runs))
print("load: objcopy                  %7.1f MB/s (%.1f ms)" % (mb / m["objcopy"], m["objcopy"] * 1e3))
for name, label in (("target", "into target RAM"), ("emulation", "into emulation memory")):
    print("load: kev68k %-21s %7.1f MB/s (%.1f ms), ratio to objcopy %.2f" %
          (label, mb / m[name], m[name] * 1e3, m["objcopy"] / m[name]))
print("load: kev68k start-up and quit alone  %.1f ms" % (m["quit"] * 1e3))
PY
