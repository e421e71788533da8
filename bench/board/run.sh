#!/bin/bash
# The board's analysis units: per-cycle cost, and the whole board running the
# CPU benchmark image with every analysis unit on (median of three runs).
set -e
BUILD=${1:-build}
if [ -x "$BUILD/bench/board/analysis_bench" ]; then
  "$BUILD/bench/board/analysis_bench" --benchmark_min_time=0.2
fi
IMAGE=$(dirname "$0")/../cpu/workload.bin
if [ -x "$BUILD/boardbench" ] && [ -f "$IMAGE" ]; then
  for i in 1 2 3; do "$BUILD/boardbench" "$IMAGE"; done | sort -t= -k5 -n | sed -n 2p
fi
