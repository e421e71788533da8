#!/bin/sh
# Rebuilds code68k.bin, the committed input of the disassembly benchmark:
# ordinary compiler output for the 68000 (about 6600 generated functions),
# cut (or padded with copies of itself) to exactly one megabyte.
set -e
here=$(dirname "$0")
tmp=$(mktemp -d)
python3 "$here/gen_code.py" 6600 > "$tmp/code.c"
m68k-linux-gnu-gcc -m68000 -O2 -fno-pic -c "$tmp/code.c" -o "$tmp/code.o"
m68k-linux-gnu-objcopy -O binary -j .text "$tmp/code.o" "$tmp/text.bin"
python3 - "$tmp/text.bin" "$here/code68k.bin" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
size = 1 << 20
image = (data * (size // len(data) + 1))[:size]
open(sys.argv[2], "wb").write(image)
print("text %d bytes, image %d bytes" % (len(data), len(image)))
PY
rm -rf "$tmp"
