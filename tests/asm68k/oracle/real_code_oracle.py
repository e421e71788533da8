#!/usr/bin/env python3
"""Compares the disassembler with GNU objdump on real compiler output: both
list the same image from its first word on, one instruction after another;
an instruction counts as agreeing when both start one at that address with
the same length and meaning (normalised as in objdump_oracle.py).

usage: real_code_oracle.py SWEEP_PROGRAM IMAGE [--bytes=N] [--strict]
(--bytes=N compares only the first N bytes of the image)
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import objdump_oracle as oracle  # noqa: E402


def main():
    prog, image = sys.argv[1], sys.argv[2]
    strict = "--strict" in sys.argv
    limit = [int(a[8:]) for a in sys.argv[3:] if a.startswith("--bytes=")]
    if limit:
        data = open(image, "rb").read()[:limit[0]]
        tmp = tempfile.NamedTemporaryFile(suffix=".bin", delete=False)
        tmp.write(data)
        tmp.close()
        image = tmp.name
    try:
        return compare(prog, image, strict)
    finally:
        if limit:
            os.unlink(image)


def compare(prog, image, strict):
    ours = {}
    for line in subprocess.run([prog, "--image=" + image, "--base=0"], capture_output=True,
                               text=True, check=True).stdout.splitlines():
        f = line.split(None, 7)
        ours[int(f[0], 16)] = (int(f[6]), f[7] if len(f) > 7 else "", [int(x, 16) for x in f[1:6]])
    od = {}
    current = None
    out = subprocess.run([oracle.OBJDUMP, "-D", "-b", "binary", "-m", "m68k:68000", image],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*(?:\t(.*))?$", line)
        if not m:
            continue
        n = len(m.group(2).split())
        if m.group(3) is None:
            if current is not None:
                od[current][0] += n
            continue
        current = int(m.group(1), 16)
        od[current] = [n, m.group(3).strip()]
    bases = {"dbf", "illegal"}
    for _, text, _ in ours.values():
        c = oracle.ours_canon(text)
        if c:
            bases.add(c[0])
    agree, reasons, unexplained = 0, {}, []
    for address, (length, text, words) in sorted(ours.items()):
        if address not in od:
            continue  # objdump did not start an instruction here (after a disagreement)
        od_len, od_text = od[address]
        o, d = oracle.ours_canon(text), oracle.od_canon(od_text, bases)
        if (o is None and d is None) or (o == d and length == od_len):
            agree += 1
            continue
        c = oracle.category(words, text, od_text, o, d, length == od_len)
        reasons[c] = reasons.get(c, 0) + 1
        if c.split(":")[0] in ("meaning", "length", "ours-only", "objdump-only"):
            unexplained.append("%06X %s | %s" % (address, text, od_text))
    total = sum(1 for a in ours if a in od)
    print("real code: %d of %d instructions agree with objdump (%.3f%%)" %
          (agree, total, 100.0 * agree / max(total, 1)))
    for c, n in sorted(reasons.items(), key=lambda x: -x[1]):
        print("  %6d  %s" % (n, c))
    for u in unexplained[:20]:
        print("DIFF " + u)
    return 1 if strict and unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
