#!/bin/bash
# LOAD throughput in bytes of object file per second.
set -e
BUILD=${1:-build}
BENCH="$BUILD/bench/load/load_bench"
[ -x "$BENCH" ] || { echo "load: $BENCH not built"; exit 0; }
"$BENCH" --benchmark_min_time=0.5
