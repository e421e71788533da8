#!/bin/sh
# The gdb server beside the debugger's own commands: memory reads (bytes/s)
# and single steps (steps/s). Usage: run.sh BUILD_DIR
build=${1:-build}
bench="$build/bench/gdb/gdb_bench"
[ -x "$bench" ] || { echo "gdb: $bench not built"; exit 0; }
"$bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
b = {x["name"]: x for x in json.load(sys.stdin)["benchmarks"]}
def rate(name, key):
    return b[name][key] if name in b and key in b[name] else 0.0
m, d = rate("BM_GdbReadMemory64K", "bytes_per_second"), rate("BM_DumpCommand64K", "bytes_per_second")
s, t = rate("BM_GdbStep", "items_per_second"), rate("BM_StepCommand", "items_per_second")
print("gdb: m packets %.0f bytes/s, DUMP %.0f bytes/s, ratio %.2f" % (m, d, m / d if d else 0))
print("gdb: s packets %.0f steps/s, STEP %.0f steps/s, ratio %.2f" % (s, t, s / t if t else 0))
'
