#!/bin/sh
# COVERAGE /DETAIL and COVERAGE of an event over a whole 64 KB page, and the
# line coverage report of the sort example: the time of each and its rate.
# Usage: run.sh BUILD_DIR
build=${1:-build}
bench="$build/bench/coverage/coverage_bench"
[ -x "$bench" ] || { echo "coverage: $bench not built"; exit 0; }
"$bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type", "iteration") != "iteration":
        continue
    if b.get("error_occurred"):
        print("coverage: %-28s skipped: %s" % (b["name"], b.get("error_message", "")))
        continue
    unit = "line symbols" if b["name"] == "BM_LcovExportSort" else "addresses"
    print("coverage: %-28s %8.2f ms, %10.0f %s/s" % (b["name"], b["real_time"], b["items_per_second"], unit))
'
