#!/bin/sh
# HISTORY /DISASSEMBLE of a full trace memory (8191 frames of the sort
# example), in the benchmark program and end to end: kev68k with a session
# that fills the trace and lists it, its output redirected to a file, timed
# against the same session without the listing. Beside it the plain
# disassembly rate of bench/disasm. Usage: run.sh BUILD_DIR
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
bench="$build/bench/trace/trace_bench"
[ -x "$bench" ] || { echo "trace: $bench not built"; exit 0; }
json=$("$bench" --benchmark_format=json 2>/dev/null)
field() {
  echo "$json" | python3 -c 'import json,sys; b=[x for x in json.load(sys.stdin)["benchmarks"] if x["name"]==sys.argv[1]][0]; print("%.1f" % (b["real_time"]) if sys.argv[2]=="ms" else "%.0f" % b["items_per_second"])' "$1" "$2"
}
for name in BM_HistoryDisassemble BM_HistoryDisassembleWithSources BM_HistoryMachine BM_HistoryView; do
  echo "trace: $name $(field $name ms) ms per full buffer ($(field $name rate) frames/s)"
done

kev=$(readlink -f "$build/kev68k")
if [ -x "$kev" ]; then
  python3 - "$kev" "$top" <<'PY'
import os, subprocess, sys, tempfile, time
kev, top = sys.argv[1], sys.argv[2]
setup = ('MAP 0 7FFFF = RW\nLOAD "examples/sort"\nLOAD "examples/sort.sym"\nRESET\n'
         'HISTORY Freeze = ON Break = ON\nGO /WAIT\nREM stopped\n')
def best(session):
    out = tempfile.NamedTemporaryFile(delete=False)
    t_best = None
    for _ in range(5):
        t = time.perf_counter()
        subprocess.run([kev], input=session.encode(), stdout=out, stderr=subprocess.STDOUT, cwd=top, check=True)
        dt = time.perf_counter() - t
        t_best = dt if t_best is None or dt < t_best else t_best
        out.seek(0)
    size = os.path.getsize(out.name)
    os.unlink(out.name)
    return t_best, size
base, _ = best(setup)
for label, lines in (("", ""), (" with source lines", "VIEW /PATH examples\n")):
    listed, size = best(setup + lines + "HISTORY /DISASSEMBLE\n")
    print("trace: kev68k HISTORY /DISASSEMBLE of 8191 frames%s to a file: %.1f ms (%d bytes; session %.1f ms, without the listing %.1f ms)"
          % (label, (listed - base) * 1000, size, listed * 1000, base * 1000))
PY
fi
disasm="$build/bench/disasm/disasm_bench"
if [ -x "$disasm" ]; then
  rate=$("$disasm" --benchmark_filter=BM_DisassembleImage --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print("%.0f" % json.load(sys.stdin)["benchmarks"][0]["items_per_second"])')
  echo "trace: plain disassembly (bench/disasm) $rate instructions/s"
else
  echo "trace: bench/disasm not built"
fi
