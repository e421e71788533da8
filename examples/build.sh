#!/bin/sh
# Builds the example programs with the GNU m68k cross tools.
#
# For each program it writes, beside its source:
#   NAME_in.abs  S-records with the symbol lines added (input of mkload; LOAD
#                reads it too)
#   NAME.abs     the output of mkload -s: joined records, no symbol lines
#   NAME.sym     the symbol file mkload -s sorted by address
#   NAME.elf     the linked program with its debug information (LOAD reads
#                it as it is: code, symbols and line symbols in one step)
#
# Usage: examples/build.sh [mkload]   (default: the mkload of ../build)
# CROSS sets the tool prefix (default m68k-linux-gnu-).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
CROSS=${CROSS:-m68k-linux-gnu-}
mkload=${1:-}
if [ -z "$mkload" ]; then
    for candidate in "$here/../build/mkload" "$here/../build/mkload/mkload"; do
        if [ -f "$candidate" ] && [ -x "$candidate" ]; then mkload=$candidate; break; fi
    done
fi
if [ -z "$mkload" ]; then
    echo "build.sh: mkload not found; build it first or name it as the argument" >&2
    exit 1
fi
mkload=$(cd "$(dirname "$mkload")" && pwd)/$(basename "$mkload")

# -fno-store-merging: GCC 12 merges neighbouring byte stores into
# one word or long write, which takes an address error on a 68000 when the
# address is odd.
# The debug prefix maps keep the build folder out of the ELF files, so that
# they come out the same wherever they are built.
CFLAGS="-m68000 -O2 -g -ffreestanding -fno-builtin -fno-pic -fno-store-merging -Wall -Wextra -fdebug-prefix-map=$here=."
ASFLAGS="-m68000 -g --debug-prefix-map $here=."
LDFLAGS="-T $here/m68k.ld -z noexecstack --no-warn-rwx-segments"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# link NAME OBJECTS...: links, converts and runs mkload for one program.
link() {
    name=$1; shift
    "${CROSS}ld" $LDFLAGS -o "$work/$name.elf" "$@"
    # Relative names, so that the S0 header carries only the program name.
    (cd "$work" && "${CROSS}objcopy" -O srec "$name.elf" "$name.s19")
    sh "$here/nm2sym.sh" "$work/$name.elf" > "$work/$name.lines"
    # objcopy ends its lines with CR LF; the files here use LF alone. The
    # symbol lines go in front of the end record.
    awk -v symbols="$work/$name.lines" '
        { sub(/\r$/, "") }
        /^S[789]/ && !done { while ((getline l < symbols) > 0) print l; done = 1 }
        { print }
        END { if (!done) while ((getline l < symbols) > 0) print l }
    ' "$work/$name.s19" > "$here/${name}_in.abs"
    "$mkload" -s "$here/${name}_in.abs" "$here/$name.abs"
    cp "$work/$name.elf" "$here/$name.elf"
    chmod 644 "$here/$name.elf"
    echo "built $name: ${name}_in.abs $name.abs $name.sym $name.elf"
}

# Paths handed to the tools are relative to this folder, so that the debug
# information (and the line symbols) do not depend on where it was built.
cd "$here"
"${CROSS}as" $ASFLAGS -o "$work/crt0.o" crt0.s
for prog in sort interrupt; do
    "${CROSS}gcc" $CFLAGS -c "$prog.c" -o "$work/$prog.o"
    link "$prog" "$work/crt0.o" "$work/$prog.o"
done
for prog in loop buserror; do
    "${CROSS}as" $ASFLAGS -o "$work/$prog.o" "$prog.s"
    link "$prog" "$work/$prog.o"
done
