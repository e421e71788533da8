#!/bin/bash
# Mailbox throughput (bytes per second of 64 KB reads and writes).
set -e
BUILD=${1:-build}
BENCH="$BUILD/bench/mailbox/mailbox_bench"
[ -x "$BENCH" ] || { echo "mailbox: $BENCH not built"; exit 0; }
"$BENCH" --benchmark_min_time=0.2
