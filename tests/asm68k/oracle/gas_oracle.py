#!/usr/bin/env python3
"""Compares the line assembler with the GNU assembler (as -m68000).

Each line of gas_lines.txt (our syntax) is assembled by ASM_LINES_PROGRAM at
0x1000 + 16 * index, converted to GNU Motorola syntax and assembled by
m68k-linux-gnu-as into the same 16-byte slot; the words must agree.

usage: gas_oracle.py ASM_LINES_PROGRAM [LINES_FILE] [--cpu=0|1] [--strict]
(--cpu=1 assembles for the 68010 on both sides)
With --strict the exit status is 1 when a line disagrees for no known reason.
"""
import os
import re
import subprocess
import sys
import tempfile

AS = "m68k-linux-gnu-as"
OBJCOPY = "m68k-linux-gnu-objcopy"
BASE = 0x1000

REG = r"(?<![\w$])(D[0-7]|A[0-7]|SP|PC|SR|CCR|USP|VBR|SFC|DFC)(?![\w$])"
CONDITIONS = {"T", "F", "HI", "LS", "CC", "CS", "NE", "EQ", "VC", "VS", "PL", "MI", "GE", "LT",
              "GT", "LE"}
NO_SIZE = {"EXG", "MOVEQ", "LEA", "PEA", "SWAP", "TAS", "NBCD", "ABCD", "SBCD", "MOVEC",
           "BTST", "BCHG", "BCLR", "BSET"}


def pack_string(m):
    v = 0
    for ch in m.group(1):
        v = (v << 8) | ord(ch)
    return "0x%x" % v


def to_gas(line):
    mnem, _, ops = line.partition(" ")
    base, dot, size = mnem.partition(".")
    if base == "ULNK":
        base = "UNLK"
    if base in NO_SIZE or (base[0] == "S" and base[1:] in CONDITIONS):
        size = ""
    branch = base in ("BRA", "BSR") or (base[0] == "B" and base[1:] in CONDITIONS)
    if branch and size == "L":
        size = "W"
    # gas does not shorten a branch to an absolute expression; ask for the
    # short form where ours chose it (the choice itself is a unit test).
    m = re.fullmatch(r"\*([+-]\$?[0-9A-F]+(?:[+-]\$?[0-9A-F]+)*)?", ops)
    if branch and not size and m:
        disp = eval((m.group(1) or "+0").replace("$", "0x")) - 2
        if -128 <= disp <= 127 and disp != 0:
            size = "S"
    if base.startswith("DB"):
        size = ""
    ops = re.sub(r"'([^']*)'", pack_string, ops)
    # Absolute short addresses at the top of memory are negative to gas.
    def short_abs(m):
        v = int(m.group(1), 16)
        if v >= 0xFF8000:
            v -= 0x1000000
        return "(%d).w" % v
    ops = re.sub(r"\$([0-9A-F]+)\.W", short_abs, ops)
    ops = re.sub(r"\$([0-9A-F]+)\.L", r"(0x\1).l", ops)
    ops = re.sub(r"(-?\$[0-9A-F]+)\(", lambda m: "(" + m.group(1) + ",", ops)
    ops = ops.replace(" .", ".")
    ops = re.sub(r"(^|[,\s#(])\*", r"\1.", ops)
    ops = ops.replace("$", "0x")
    ops = re.sub(REG, lambda m: "%" + m.group(1).lower(), ops)
    ops = ops.replace(",(", ",(").replace("(0x", "(0x")
    return (base + ("." + size if size else "")).lower() + (" " + ops if ops else "")


def known_reason(line, ours, gas):
    mnem = line.split()[0].split(".")[0]
    if "#" in line and mnem in ("ADD", "SUB", "AND", "OR", "CMP", "EOR") and \
            ours and gas and len(ours.split()) == len(gas.split()):
        return "gas turns an immediate source into the ADDI/SUBI/ANDI/ORI/CMPI form"
    if mnem == "MOVE" and line.startswith("MOVE.L #") and len(gas.split()) == 1:
        return "gas turns MOVE.L #small,Dn into MOVEQ"
    if line.startswith("MOVE.B #") and ours.split()[1][2:] == gas.split()[1][2:]:
        return "upper byte of a byte immediate (ignored by the CPU): ours 00, gas sign-extends"
    return None


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    strict = "--strict" in sys.argv
    cpu = 1 if "--cpu=1" in sys.argv else 0
    prog = args[0]
    path = args[1] if len(args) > 1 else os.path.join(os.path.dirname(__file__), "gas_lines.txt")
    lines = [l.rstrip("\n") for l in open(path) if l.strip() and not l.startswith("#")]
    ours = subprocess.run([prog, "%x" % BASE, str(cpu)], input="\n".join(lines) + "\n",
                          capture_output=True, text=True, check=True).stdout.splitlines()
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "lines.s")
        obj = os.path.join(tmp, "lines.o")
        binf = os.path.join(tmp, "lines.bin")
        with open(src, "w") as f:
            f.write(".text\n")
            for i, line in enumerate(lines):
                f.write(".org 0x%x\n%s\n" % (BASE + 16 * i, to_gas(line)))
            f.write(".org 0x%x\n" % (BASE + 16 * len(lines)))
        r = subprocess.run([AS, "-m68010" if cpu else "-m68000", src, "-o", obj],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print(r.stderr)
            return 1
        subprocess.run([OBJCOPY, "-O", "binary", obj, binf], check=True)
        data = open(binf, "rb").read()
    agree, known, unknown = 0, 0, []
    for i, line in enumerate(lines):
        slot = data[BASE + 16 * i: BASE + 16 * (i + 1)]
        words = [slot[k] << 8 | slot[k + 1] for k in range(0, 16, 2)]
        mine = ours[i] if i < len(ours) else "ERROR missing"
        if mine.startswith("ERROR"):
            unknown.append("%-32s ours: %s  gas: %s" % (line, mine, " ".join("%04X" % w for w in words)))
            continue
        n = len(mine.split())
        got = " ".join("%04X" % w for w in words[:n])
        rest_zero = all(w == 0 for w in words[n:])
        if got == mine and rest_zero:
            agree += 1
            continue
        gas_len = 8
        while gas_len > 0 and words[gas_len - 1] == 0:
            gas_len -= 1
        gas_text = " ".join("%04X" % w for w in words[:max(gas_len, 1)])
        reason = known_reason(line, mine, gas_text)
        if reason:
            known += 1
            print("known  %-32s ours %-24s gas %-24s %s" % (line, mine, gas_text, reason))
        else:
            unknown.append("%-32s ours %-24s gas %s   (%s)" % (line, mine, gas_text, to_gas(line)))
    print("%d of %d lines agree with GNU as -m680%d0, %d differ for a known reason, %d unexplained"
          % (agree, len(lines), cpu, known, len(unknown)))
    for u in unknown:
        print("DIFF   " + u)
    return 1 if strict and unknown else 0


if __name__ == "__main__":
    sys.exit(main())
