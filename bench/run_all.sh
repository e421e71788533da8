#!/usr/bin/env bash
# Runs every benchmark program and comparison script that the build produced.
set -u
build=${1:-build}
status=0
for s in bench/*/run.sh; do
  [ -f "$s" ] || continue
  echo "== $s"
  bash "$s" "$build" || status=1
done
exit $status
