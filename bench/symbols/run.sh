#!/usr/bin/env bash
# Symbol table benchmarks; $1 is the build directory. The table's own paths
# and expanded memory (symbols_bench), then LOAD of a symbol file through the
# whole debugger (symbols_load_bench).
set -u
build=${1:-build}
for name in symbols_bench symbols_load_bench; do
  bin="$build/bench/symbols/$name"
  if [ -x "$bin" ]; then
    "$bin" --benchmark_counters_tabular=true
  else
    echo "symbols: $bin not built"
  fi
done
