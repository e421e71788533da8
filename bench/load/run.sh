#!/bin/bash
# LOAD throughput in bytes of object file per second.
set -e
BUILD=${1:-build}
if [ -x "$BUILD/bench/load/load_bench" ]; then
  "$BUILD/bench/load/load_bench" --benchmark_min_time=0.5
fi
