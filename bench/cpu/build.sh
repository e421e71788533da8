#!/bin/sh
# Builds workload.bin, the flat 68000 image the CPU benchmark runs, with
# Debian's m68k cross compiler. The built image is kept in the tree so the
# benchmark does not need the compiler. PASSES=1 OUT=../../tests/sim_cpu/data/workload_1pass.bin
# builds the short image the unit tests run.
set -e
cd "$(dirname "$0")"
CC=${CC:-m68k-linux-gnu-gcc}
OBJCOPY=${OBJCOPY:-m68k-linux-gnu-objcopy}
PASSES=${PASSES:-150}
OUT=${OUT:-workload.bin}
FLAGS="-m68000 -O2 -ffreestanding -fno-builtin -fno-pic -nostdlib -fomit-frame-pointer"
$CC $FLAGS -c start.S -o start.o
$CC $FLAGS -DPASSES=$PASSES -c workload.c -o workload.o
$CC $FLAGS -T link.ld -Wl,--build-id=none -Wl,--no-warn-rwx-segments start.o workload.o -lgcc -o workload.elf
$OBJCOPY -O binary workload.elf "$OUT"
rm -f start.o workload.o workload.elf
echo "built $OUT ($(wc -c < "$OUT") bytes, $PASSES passes)"
