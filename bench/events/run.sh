#!/bin/sh
# The event commands at 1 000 and 10 000 events: the rate of each step at
# both sizes and how the time per event grows (n log n would be 1.33 from
# 1 000 to 10 000, linear 1.00). Usage: run.sh BUILD_DIR
build=${1:-build}
bench="$build/bench/events/events_bench"
[ -x "$bench" ] || { echo "events: $bench not built"; exit 0; }
"$bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name, n = b["name"].split("/")[:2]
    runs.setdefault(name, {})[int(n)] = b
for name, by_n in runs.items():
    small, large = by_n.get(1000), by_n.get(10000)
    if not small or not large:
        continue
    per_small = 1.0 / small["items_per_second"]
    per_large = 1.0 / large["items_per_second"]
    print("events: %-18s %9.0f events/s at 1000, %9.0f at 10000, time per event x%.2f"
          % (name, small["items_per_second"], large["items_per_second"], per_large / per_small))
'
