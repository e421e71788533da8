#!/bin/sh
# Makes the workload of elf_bench in DIR: a 68000 program of 100 000
# symbols (50 000 functions and 50 000 variables in ten source files, built
# with -g), as prog.elf, and the same program as the two files of the other
# path, prog.abs and prog.sym (objcopy, examples/nm2sym.sh and mkload -s).
# The sources are generated, the same every time.
#
# Usage: make_workload.sh DIR MKLOAD
set -eu
dir=$1
mkload=$2
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
CROSS=${CROSS:-m68k-linux-gnu-}
mkdir -p "$dir"
cd "$dir"

python3 - <<'PY'
FILES, FUNCTIONS, VARIABLES = 10, 5000, 5000
DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz"
def base36(n):
    s = ""
    while True:
        s = DIGITS[n % 36] + s
        n //= 36
        if n == 0:
            return s
for f in range(FILES):
    p = "abcdefghij"[f]
    with open("part%d.c" % f, "w") as out:
        for i in range(VARIABLES):
            out.write("int %sv%s = %d;\n" % (p, base36(i), i))
        for i in range(FUNCTIONS):
            out.write("int %sf%s(void) { return %sv%s; }\n" % (p, base36(i), p, base36(i)))
PY
cat > prog.ld <<'LD'
OUTPUT_FORMAT("elf32-m68k")
ENTRY(af0)
SECTIONS
{
    .text 0x400 : { *(.text .text.*) }
    .data : { *(.data .data.*) }
    .bss : { *(.bss .bss.* COMMON) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame) }
}
LD
for f in 0 1 2 3 4 5 6 7 8 9; do
    "${CROSS}gcc" -m68000 -O2 -g -ffreestanding -fno-builtin -fno-pic -c "part$f.c" -o "part$f.o" &
done
wait
"${CROSS}ld" -n -T prog.ld -z noexecstack --no-warn-rwx-segments -o prog.elf part*.o
# The steps the other path needs before its LOAD, timed.
start=$(date +%s%N)
"${CROSS}objcopy" -O srec prog.elf prog.s19
sh "$top/examples/nm2sym.sh" prog.elf > prog.lines
tr -d '\r' < prog.s19 | grep -v '^S[789]' > prog_in.abs
cat prog.lines >> prog_in.abs
tr -d '\r' < prog.s19 | grep '^S[789]' >> prog_in.abs
"$mkload" -s prog_in.abs prog.abs
echo "elf: objcopy, nm2sym.sh and mkload -s took $(( ($(date +%s%N) - start) / 1000000 )) ms"
rm -f part*.c part*.o prog.s19 prog.lines prog_in.abs prog.ld
