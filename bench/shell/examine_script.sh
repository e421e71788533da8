#!/bin/bash
# Scripted input: EXAMINE by name from a script of LINES (default 100 000)
# lines fed to kev68k on standard input, beside the same session without
# those lines (start-up, the LOAD of the sort example with its symbols, and
# exit). The difference over LINES is the time one scripted command takes
# end to end: reading the line, the prompt, the command itself.
# Medians of RUNS (default 5) runs taken in turn.
# Usage: examine_script.sh BUILD_DIR [RUNS] [LINES]
set -e
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-5}
LINES=${3:-100000}
HERE=$(cd "$(dirname "$0")" && pwd)
KEV="$BUILD/kev68k"
[ -x "$KEV" ] || { echo "shell: $KEV not built"; exit 0; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kevsh.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
EXAMPLES="$HERE/../../examples"
printf 'LOAD "%s/sort"\nLOAD "%s/sort.sym"\n' "$EXAMPLES" "$EXAMPLES" > "$WORK/base.txt"
cp "$WORK/base.txt" "$WORK/examine.txt"
python3 -c 'import sys; sys.stdout.write("EXAMINE /WORD sort.main = 4E71\n" * int(sys.argv[1]))' "$LINES" >> "$WORK/examine.txt"
echo Q >> "$WORK/base.txt"
echo Q >> "$WORK/examine.txt"
"$KEV" < "$WORK/examine.txt" > "$WORK/examine.out" 2>&1
if grep -q 'EMU :\|KEV :' "$WORK/examine.out"; then
  echo "shell: the EXAMINE session failed"; grep -m3 'EMU :\|KEV :' "$WORK/examine.out"; exit 1
fi
python3 - "$HERE/../common" "$KEV" "$WORK" "$RUNS" "$LINES" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
from timing import paired_medians, wall_time
kev, work, runs, lines = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
m = paired_medians(runs, {
    "base": lambda: wall_time([kev], os.path.join(work, "base.txt")),
    "examine": lambda: wall_time([kev], os.path.join(work, "examine.txt")),
})
per = (m["examine"] - m["base"]) / lines
print("shell: EXAMINE by name from a script: %.2f us per command end to end (%d lines, %.1f ms, session without them %.1f ms; medians of %d)" %
      (per * 1e6, lines, m["examine"] * 1e3, m["base"] * 1e3, runs))
PY
