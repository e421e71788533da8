#!/bin/bash
# LOAD throughput in bytes of object file per second: the benchmark program
# (the LOAD command in-process, and parsing alone), then LOAD end to end
# beside objcopy (compare.sh).
set -e
BUILD=${1:-build}
BENCH="$BUILD/bench/load/load_bench"
if [ -x "$BENCH" ]; then
  "$BENCH" --benchmark_min_time=0.5 < /dev/null
else
  echo "load: $BENCH not built"
fi
bash "$(dirname "$0")/compare.sh" "$BUILD"
