#!/bin/bash
# The board's analysis units: per-cycle cost, and the whole board running the
# CPU benchmark image with every analysis unit on (median of three runs).
set -e
BUILD=${1:-build}
BENCH="$BUILD/bench/board/analysis_bench"
if [ -x "$BENCH" ]; then
  "$BENCH" --benchmark_min_time=0.2
else
  echo "board: $BENCH not built"
fi
IMAGE=$(dirname "$0")/../cpu/workload.bin
if [ -x "$BUILD/boardbench" ]; then
  for i in 1 2 3; do "$BUILD/boardbench" "$IMAGE"; done | sort -t= -k5 -n | sed -n 2p
else
  echo "board: $BUILD/boardbench not built"
fi
