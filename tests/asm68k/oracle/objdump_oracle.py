#!/usr/bin/env python3
"""Compares the disassembler with the reference GNU m68k objdump.

For every first word 0x0000-0xFFFF (each in its own 16-byte slot, followed by
four extension words) it compares the instruction length and the decoded
meaning: mnemonic, size and operands, both normalised from their syntax
(Motorola-style text of ours, MIT syntax of objdump) into one canonical form.

usage: objdump_oracle.py SWEEP_PROGRAM [--cpu=0|1] [--ext=fixed|random]
                         [--seed=N] [--first=HEX --last=HEX] [--report=FILE]
                         [--strict]
Prints the agreement figure and a count of disagreements by category; with
--report writes every disagreement. With --strict the exit status is 1 when a
disagreement has no known reason (see docs/decisions.md).
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

OBJDUMP = "m68k-linux-gnu-objdump"
AS = "m68k-linux-gnu-as"


def parse_int(text):
    text = text.strip()
    neg = text.startswith("-")
    if neg:
        text = text[1:]
    if text.startswith("$"):
        v = int(text[1:], 16)
    elif text.startswith("0x"):
        v = int(text, 16)
    else:
        v = int(text, 10)
    return -v if neg else v


def split_operands(text):
    ops, depth, cur = [], 0, ""
    for c in text:
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        if c == "," and depth == 0:
            ops.append(cur)
            cur = ""
        else:
            cur += c
    if cur:
        ops.append(cur)
    return [o.strip() for o in ops]


REGS = {"sp": "a7", "fp": "a6"}


def reg_name(r):
    r = r.lower().lstrip("%")
    return REGS.get(r, r)


def reglist(text, sep_range="-"):
    regs = set()
    for item in text.split("/"):
        if "-" in item:
            a, b = [reg_name(x) for x in item.split("-")]
            order = ["d%d" % i for i in range(8)] + ["a%d" % i for i in range(8)]
            i, j = order.index(a), order.index(b)
            for k in range(min(i, j), max(i, j) + 1):
                regs.add(order[k])
        else:
            regs.add(reg_name(item))
    return "list(" + ",".join(sorted(regs)) + ")"


BITS = {"b": 8, "w": 16, "l": 32}


def imm(v, size):
    bits = BITS.get(size, 16)
    return "#%x" % (v & ((1 << bits) - 1))


# ---- our syntax ---------------------------------------------------------------
def ours_operand(op, size):
    u = op.upper()
    if u.startswith("#"):
        return imm(parse_int(op[1:]), size)
    if re.fullmatch(r"[DA][0-7]", u):
        return u.lower()
    if u in ("SR", "CCR", "USP", "VBR", "SFC", "DFC"):
        return u.lower()
    m = re.fullmatch(r"\((A[0-7])\)", u)
    if m:
        return "(%s)" % m.group(1).lower()
    m = re.fullmatch(r"\((A[0-7])\)\+", u)
    if m:
        return "(%s)+" % m.group(1).lower()
    m = re.fullmatch(r"-\((A[0-7])\)", u)
    if m:
        return "-(%s)" % m.group(1).lower()
    m = re.fullmatch(r"(-?\$[0-9A-F]+)\((A[0-7]|PC)(?:,([DA][0-7]) \.([WL]))?\)", u)
    if m:
        v = parse_int(m.group(1))
        base = m.group(2).lower()
        idx = ",%s.%s" % (m.group(3).lower(), m.group(4).lower()) if m.group(3) else ""
        if base == "pc":
            return "pc(%x%s)" % (v & 0xFFFFFFFF, idx)
        return "(%d,%s%s)" % (v, base, idx)
    m = re.fullmatch(r"\$([0-9A-F]+)\.[WL]", u)
    if m:
        return "abs(%x)" % (int(m.group(1), 16) & 0xFFFFFF)
    m = re.fullmatch(r"\$([0-9A-F]+)", u)
    if m:
        return "addr(%x)" % (int(m.group(1), 16) & 0xFFFFFFFF)
    if re.fullmatch(r"[DA][0-7](/[DA][0-7])+", u):
        return reglist(u.lower())
    return "?" + op


def ours_canon(text):
    if text == "****":
        return None
    parts = text.split(None, 1)
    mnem = parts[0]
    base, _, size = mnem.partition(".")
    base, size = base.lower(), size.lower()
    if base == "dbra":
        base = "dbf"
    if base.startswith("db") or base in ("moveq", "exg", "swap", "lea", "pea", "tas", "nbcd",
                                         "abcd", "sbcd", "movec", "chk", "link") or \
            (base.startswith("s") and size == "b" and base not in ("sub", "suba", "subi", "subq", "subx")):
        if base in ("chk", "link"):
            size = "w"
        else:
            size = ""
    if base.startswith("b") and size == "l":
        size = "w"
    if base in ("btst", "bset", "bclr", "bchg"):
        size = ""
    ops = split_operands(parts[1]) if len(parts) > 1 else []
    isize = size
    if base in ("btst", "bset", "bclr", "bchg", "moveq"):
        isize = "b"
    ops = [ours_operand(o, isize) for o in ops]
    if base == "movem":
        ops = [("list(%s)" % o) if re.fullmatch(r"[da][0-7]", o) else o for o in ops]
    return (base, size, tuple(ops))


# ---- objdump syntax ---------------------------------------------------------------
def od_disp(text, indexed):
    # objdump prints d16(An) displacements in decimal and the displacement of
    # an indexed operand (and negative ones) as a 64-bit hexadecimal number without "0x".
    if not indexed and not re.search(r"[a-f]", text) and len(text) < 16:
        return int(text, 10)
    v = int(text, 16)
    return v - (1 << 64) if v >= 1 << 63 else v


def od_operand(op, size, branch):
    op = re.sub(r"\s*<[^>]*>", "", op).strip()
    if op.startswith("#"):
        return imm(parse_int(op[1:]), size)
    if re.fullmatch(r"%(d[0-7]|a[0-7]|sp|fp)", op):
        return reg_name(op)
    if op in ("%sr", "%ccr", "%usp", "%vbr", "%sfc", "%dfc"):
        return op[1:]
    m = re.fullmatch(r"%(a[0-7]|sp|fp)@", op)
    if m:
        return "(%s)" % reg_name(m.group(1))
    m = re.fullmatch(r"%(a[0-7]|sp|fp)@\+", op)
    if m:
        return "(%s)+" % reg_name(m.group(1))
    m = re.fullmatch(r"%(a[0-7]|sp|fp)@-", op)
    if m:
        return "-(%s)" % reg_name(m.group(1))
    m = re.fullmatch(r"%(a[0-7]|sp|fp)@\((-?[0-9a-f]+)(?:,%(d[0-7]|a[0-7]|sp|fp):([wl]))?\)", op)
    if m:
        idx = ",%s.%s" % (reg_name(m.group(3)), m.group(4)) if m.group(3) else ""
        return "(%d,%s%s)" % (od_disp(m.group(2), bool(idx)), reg_name(m.group(1)), idx)
    m = re.fullmatch(r"%pc@\((?:0x)?([0-9a-f]+)(?:,%(d[0-7]|a[0-7]|sp|fp):([wl]))?\)", op)
    if m:
        idx = ",%s.%s" % (reg_name(m.group(2)), m.group(3)) if m.group(2) else ""
        return "pc(%x%s)" % (int(m.group(1), 16), idx)
    m = re.fullmatch(r"(?:0x)?([0-9a-f]+)", op)
    if m:
        v = int(m.group(1), 16)
        return ("addr(%x)" % v) if branch else ("abs(%x)" % (v & 0xFFFFFF))
    if re.fullmatch(r"(%(d[0-7]|a[0-7]|sp|fp)[-/]?)+", op):
        return reglist(op.replace("%", ""))
    return "?" + op


def od_canon(text, bases):
    parts = text.split(None, 1)
    mnem = parts[0]
    if mnem.startswith(".") or mnem == "illegal":
        return None
    base, size = mnem, ""
    if mnem not in bases and mnem[:-1] in bases and mnem[-1] in "bwls":
        base, size = mnem[:-1], mnem[-1]
    if base.startswith("b") and size == "s":
        size = "s"
    if base in ("moveq", "exg", "swap", "lea", "pea", "tas", "nbcd", "abcd", "sbcd", "movec") \
            or base.startswith("db") or (base.startswith("s") and base in bases and size == ""):
        size = ""
    if base in ("btst", "bset", "bclr", "bchg"):
        size = ""
    branch = base.startswith("b") and base not in ("btst", "bset", "bclr", "bchg") or \
        base.startswith("db") or base in ("bsr", "bra")
    ops = split_operands(parts[1]) if len(parts) > 1 else []
    isize = size if size in BITS else ""
    if base in ("btst", "bset", "bclr", "bchg", "moveq"):
        isize = "b"
    ops = [od_operand(o, isize, branch and i == len(ops) - 1) for i, o in enumerate(ops)]
    if base == "movem":
        ops = [("list(%s)" % o) if re.fullmatch(r"[da][0-7]", o) else o for o in ops]
    return (base, size, tuple(ops))


def run_objdump(slots, cpu, tmp):
    src = os.path.join(tmp, "slots.s")
    obj = os.path.join(tmp, "slots.o")
    with open(src, "w") as f:
        f.write(".text\n")
        for address, words in slots:
            f.write(".org 0x%x\ns%x: .word %s\n" % (address, address,
                                                  ",".join("0x%04x" % w for w in words)))
    subprocess.run([AS, "-m68010" if cpu else "-m68000", src, "-o", obj], check=True)
    out = subprocess.run([OBJDUMP, "-d", "-m", "m68k:68010" if cpu else "m68k:68000", obj],
                         check=True, capture_output=True, text=True).stdout
    result = {}
    current = None
    for line in out.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*(?:\t(.*))?$", line)
        if not m:
            continue
        addr = int(m.group(1), 16)
        nwords = len(m.group(2).split())
        if m.group(3) is None:
            if current is not None:
                result[current][1] += nwords
            continue
        if addr % 16 == 0:
            current = addr
            result[addr] = [m.group(3).strip(), nwords]
        else:
            current = None
    return result


def category(words, ours, od_text, o, d, len_ok):
    if o is None and (words[0] & 0xF000) == 0xF000:
        return "objdump decodes coprocessor (F-line) instructions"
    # The 68000 ignores bits 8-10 of a brief extension word; objdump reads
    # them as the scale and full-format forms of the 68020 (or refuses them).
    if re.search(r"\)@\(|\*[248]|%z|@\(\d*\)@|:[wl]:[248]|@\(0", od_text) or \
            (re.search(r" \.[WL]\)", ours) and any((w >> 8) & 7 for w in words[1:])):
        return "objdump decodes 68020 index extension"
    if o is None and d is not None:
        mnem = od_text.split()[0]
        if mnem == "subqb":
            return "objdump decodes SUBQ.B to an address register (no such 68000 form)"
        if mnem == "bkpt":
            return "objdump decodes BKPT, which the tables do not describe"
        if mnem == "swbegl":
            return "objdump decodes a CPU32 switch-table marker"
        if mnem == "movec":
            return "objdump decodes MOVEC with a control register the 68010 lacks"
        return "objdump-only: " + mnem
    if d is None and o is not None:
        if ours.startswith("MOVES"):
            return "MOVES register word with reserved bits set (tables do not check them)"
        return "ours-only: " + ours.split()[0]
    if not len_ok:
        return "length: " + ours.split()[0]
    if ours.startswith("ULNK") and od_text.startswith("unlk"):
        return "mnemonic spelled ULNK as the tables give it (objdump: unlk)"
    return "meaning: " + ours.split()[0]


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    prog = args[0]
    opts = {}
    for a in args[1:]:
        key, _, value = a[2:].partition("=")
        opts[key] = value
    cpu = int(opts.get("cpu", "0"))
    first = int(opts.get("first", "0"), 16)
    last = int(opts.get("last", "ffff"), 16)
    sweep = [prog, "--cpu=%d" % cpu, "--ext=" + opts.get("ext", "fixed"),
             "--seed=" + opts.get("seed", "1"), "--base=0"]
    lines = subprocess.run(sweep, check=True, capture_output=True, text=True).stdout.splitlines()
    rows = []
    for line in lines:
        f = line.split(None, 7)
        address = int(f[0], 16)
        words = [int(x, 16) for x in f[1:6]]
        if not first <= words[0] <= last:
            continue
        rows.append((address, words, int(f[6]), f[7] if len(f) > 7 else ""))
    with tempfile.TemporaryDirectory() as tmp:
        od = run_objdump([(a, w + [0x4E71, 0x4E71, 0x4E71]) for a, w, _, _ in rows], cpu, tmp)
    bases = set()
    for _, _, _, text in rows:
        c = ours_canon(text)
        if c:
            bases.add(c[0] if c[0] != "dbf" else "dbra")
    bases |= {"dbf", "illegal", "rtd", "movec", "moves"}
    agree = 0
    cats = collections.Counter()
    report = []
    for address, words, length, text in rows:
        od_text, od_len = od.get(address, [".short", 1])
        o = ours_canon(text)
        d = od_canon(od_text, bases)
        if o is None and d is None:
            agree += 1
            continue
        len_ok = length == od_len
        if o == d and len_ok:
            agree += 1
            continue
        c = category(words, text, od_text, o, d, len_ok)
        cats[c] += 1
        report.append("%04X %s | %d %s | %d %s | %s" % (words[0], " ".join("%04X" % w for w in words[1:]),
                                                        length, text, od_len, od_text, c))
    total = len(rows)
    print("cpu %d ext %s: %d of %d first words agree (%.2f%%)" %
          (cpu, opts.get("ext", "fixed"), agree, total, 100.0 * agree / max(total, 1)))
    for c, n in cats.most_common():
        print("  %6d  %s" % (n, c))
    if "report" in opts:
        with open(opts["report"], "w") as f:
            f.write("\n".join(report) + "\n")
    unexplained = sum(n for c, n in cats.items()
                      if c.split(":")[0] in ("meaning", "length", "ours-only", "objdump-only"))
    if "strict" in opts and unexplained:
        print("%d disagreements without a known reason" % unexplained)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
