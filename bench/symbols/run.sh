#!/usr/bin/env bash
# Symbol table benchmarks; $1 is the build directory.
set -u
build=${1:-build}
bin="$build/bench/symbols/symbols_bench"
if [ ! -x "$bin" ]; then
  echo "symbols_bench not built (Google Benchmark missing?)"
  exit 0
fi
"$bin" --benchmark_counters_tabular=true
