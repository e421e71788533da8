#!/usr/bin/env bash
# Command language benchmarks: batch lines per second in a LET/IF loop and
# macro calls per second. Usage: run.sh BUILD_DIR
set -u
build=${1:-build}
bench="$build/bench/language/language_bench"
[ -x "$bench" ] || { echo "language: $bench not built"; exit 0; }
json=$("$bench" --benchmark_format=json 2>/dev/null)
rate() {
  echo "$json" | python3 -c 'import json,sys; b=[x for x in json.load(sys.stdin)["benchmarks"] if x["name"].startswith(sys.argv[1])][0]; print("%.0f" % b["items_per_second"])' "$1"
}
echo "language: batch loop of LET and IF  $(rate BM_BatchLoopLetIf) lines/s"
echo "language: macro called from a loop  $(rate BM_MacroCalls) calls/s"
