#!/bin/bash
# Mailbox throughput (bytes per second of 64 KB reads and writes).
set -e
BUILD=${1:-build}
if [ -x "$BUILD/bench/mailbox/mailbox_bench" ]; then
  "$BUILD/bench/mailbox/mailbox_bench" --benchmark_min_time=0.2
fi
