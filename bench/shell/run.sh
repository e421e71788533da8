#!/usr/bin/env bash
# Shell benchmarks and the start-up time of kev68k; $1 is the build directory.
set -u
build=${1:-build}
bin="$build/bench/shell/shell_bench"
if [ -x "$bin" ]; then
  "$bin"
else
  echo "shell: $bin not built"
fi
if [ ! -x "$build/kev68k" ]; then
  echo "shell: $build/kev68k not built"
else
  runs=20
  start=$(date +%s%N)
  for _ in $(seq $runs); do printf 'Q\n' | "$build/kev68k" --pace=fast > /dev/null; done
  end=$(date +%s%N)
  echo "kev68k start-up and quit: $(( (end - start) / runs / 1000 )) us per run (mean of $runs)"
fi
# Scripted input: EXAMINE by name from a script of 100 000 lines.
bash "$(dirname "$0")/examine_script.sh" "$build"
