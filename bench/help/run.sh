#!/usr/bin/env bash
# Help benchmarks; $1 is the build directory.
set -u
build=${1:-build}
bin="$build/bench/help/help_bench"
if [ ! -x "$bin" ]; then
  echo "help_bench not built (Google Benchmark missing?)"
  exit 0
fi
"$bin" --benchmark_counters_tabular=true
