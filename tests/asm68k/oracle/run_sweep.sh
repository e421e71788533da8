#!/bin/sh
# The full comparison of the disassembler with GNU objdump: every first word
# 0x0000-0xFFFF, with fixed and with random extension words, on the 68000 and
# the 68010; a listing of the benchmark's megabyte of compiler output; and the
# assembler against GNU as on the tables of lines.
# Usage: run_sweep.sh BUILD_DIR [REPORT_DIR]
set -e
build=${1:-build}
reports=${2:-$build/asm68k-oracle}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$reports"
for cpu in 0 1; do
  for ext in fixed random; do
    python3 "$here/objdump_oracle.py" "$build/asm68k/disasm_sweep" --cpu=$cpu --ext=$ext \
      --report="$reports/disasm-cpu$cpu-$ext.txt"
  done
done
python3 "$here/real_code_oracle.py" "$build/asm68k/disasm_sweep" "$here/../../../bench/disasm/code68k.bin"
python3 "$here/gas_oracle.py" "$build/tests/asm68k/asm68k_lines" "$here/gas_lines.txt" | tail -n 1
python3 "$here/gas_oracle.py" "$build/tests/asm68k/asm68k_lines" "$here/gas_lines_68010.txt" --cpu=1 | tail -n 1
echo "disagreements listed in $reports"
