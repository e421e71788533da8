#!/usr/bin/env python3
"""Writes the LOAD benchmark's object file: S2 records of 240 data bytes from a
fixed-seed generator, cycling through the first 512 KB (the emulation memory
and the start of the target's RAM), until the file holds 4 MB, then an S8 end
record. Usage: make_srecords.py OUT [BYTES]"""
import random
import sys

out = sys.argv[1]
size = int(sys.argv[2]) if len(sys.argv) > 2 else 4 << 20
SPAN = 0x80000
COUNT = 240
rng = random.Random(2024)
lines = []
written = 0
address = 0
while written < size:
    data = rng.randbytes(COUNT)
    body = bytes([COUNT + 4, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF]) + data
    line = "S2" + body.hex().upper() + "%02X" % (~sum(body) & 0xFF) + "\n"
    lines.append(line)
    written += len(line)
    address = (address + COUNT) % (SPAN - COUNT)
lines.append("S804000000FB\n")
with open(out, "w") as f:
    f.writelines(lines)
