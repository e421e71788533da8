#!/bin/sh
# LOAD of a 100 000-symbol ELF program with its DWARF, against LOAD of the
# same program's .abs and .sym files. The workload is built here with the
# GNU m68k cross tools and mkload. Usage: run.sh BUILD_DIR
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bench/elf/elf_bench"
[ -x "$bench" ] || { echo "elf: $bench not built"; exit 0; }
command -v m68k-linux-gnu-gcc >/dev/null 2>&1 || { echo "elf: no m68k-linux-gnu-gcc to build the workload"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
sh "$here/make_workload.sh" "$work" "$(cd "$build" && pwd)/mkload" || { echo "elf: the workload did not build"; exit 1; }
ls -l "$work"/prog.elf "$work"/prog.abs "$work"/prog.sym | awk '{ printf "elf: %-9s %9d bytes\n", substr($9, length($9) - 7), $5 }'
KEV_ELF_BENCH_DIR="$work" "$bench" --benchmark_min_time=1
