#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build one after another, each for SECONDS
# seconds, and prints one line per target with its executions. Stops at the
# first target that finds something (a crash, a sanitizer report, a leak, a
# timeout, running out of memory): its log is shown and the input is left
# in BUILD/findings/NAME/.
#
#   tests/fuzz/run_fuzz.sh BUILD SECONDS [NAME ...]
#
# NAME is the part of tests/fuzz/fuzz_NAME.cpp after "fuzz_"; without names
# every target runs. Each run starts from a scratch copy of the committed
# seed corpus (BUILD/corpus/NAME), so the corpus in the tree never grows.
# FUZZ_TIMEOUT (default 10) is the seconds one input may take.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD SECONDS [NAME ...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
timeout_s=${FUZZ_TIMEOUT:-10}

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in "$here"/fuzz_*.cpp; do
    base=$(basename "$source" .cpp)
    names+=("${base#fuzz_}")
  done
fi

passed=0
for name in "${names[@]}"; do
  program="$build/fuzz/fuzz_$name"
  if [ ! -x "$program" ]; then
    echo "fuzz_$name: not built (no $program)" >&2
    echo "fuzz: $passed passed, 1 failed"
    exit 1
  fi
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  log="$build/logs/$name.log"
  rm -rf "$corpus" "$findings"
  mkdir -p "$corpus" "$findings" "$build/logs"
  if [ -d "$here/corpus/$name" ]; then cp -R "$here/corpus/$name/." "$corpus/"; fi
  started=$(date +%s)
  "$program" -max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
  status=$?
  took=$(($(date +%s) - started))
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  saved=$(find "$findings" -type f ! -name 'slow-unit-*' | head -n 1)
  if [ $status -ne 0 ] || [ -n "$saved" ]; then
    tail -n 60 "$log"
    printf 'fuzz_%s: FAILED after %s executions (exit status %d); input saved as %s; log %s\n' \
      "$name" "${runs:-?}" "$status" "${saved:-(none)}" "$log"
    echo "fuzz: $passed passed, 1 failed"
    exit 1
  fi
  printf 'fuzz_%-16s %10s executions in %3d s, no finding\n' "$name" "${runs:-?}" "$took"
  passed=$((passed + 1))
done
echo "fuzz: $passed passed, 0 failed"
