#!/usr/bin/env bash
# Symbol table benchmarks; $1 is the build directory.
set -u
build=${1:-build}
bin="$build/bench/symbols/symbols_bench"
[ -x "$bin" ] || { echo "symbols: $bin not built"; exit 0; }
"$bin" --benchmark_counters_tabular=true
