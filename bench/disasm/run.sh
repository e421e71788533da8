#!/bin/sh
# Disassembly rate of the debugger's disassembler beside GNU objdump on the
# same megabyte of 68000 code. Usage: run.sh BUILD_DIR
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bench/disasm/disasm_bench"
[ -x "$bench" ] || { echo "disasm: $bench not built"; exit 0; }
json=$("$bench" --benchmark_format=json 2>/dev/null)
rate() {
  echo "$json" | python3 -c 'import json,sys; b=[x for x in json.load(sys.stdin)["benchmarks"] if x["name"] == sys.argv[1]][0]; print("%.0f" % b["items_per_second"])' "$1"
}
ours=$(rate BM_DisassembleImage)
echo "disasm: ours    $ours instructions/s (a first listing; listed again: $(rate BM_DisassembleImageAgain))"
echo "asm:    ours    $(rate BM_AssembleListing) lines/s (texts of the same code)"
if command -v m68k-linux-gnu-objdump >/dev/null 2>&1; then
  python3 - "$here/code68k.bin" "$ours" <<'PY'
import subprocess, sys, time
image, ours = sys.argv[1], float(sys.argv[2])
best = None
for _ in range(3):
    t = time.perf_counter()
    out = subprocess.run(["m68k-linux-gnu-objdump", "-D", "-b", "binary", "-m", "m68k:68000", image],
                         capture_output=True, text=True, check=True).stdout
    dt = time.perf_counter() - t
    best = dt if best is None or dt < best else best
count = sum(1 for line in out.splitlines() if line.count("\t") >= 2)
rate = count / best
print("disasm: objdump %.0f instructions/s (%d instructions in %.3f s)" % (rate, count, best))
print("disasm: ratio ours/objdump %.2f" % (ours / rate))
PY
fi
# End to end: the DISASSEMBLE command of kev68k into a file beside objdump.
bash "$here/compare.sh" "$build"
