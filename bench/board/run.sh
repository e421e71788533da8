#!/bin/bash
# The board's analysis units: per-cycle cost (analysis_bench), then the whole
# board running the CPU benchmark image with every analysis unit on
# (boardbench) beside the bare core (cpurun) and Unicorn with a code and a
# memory hook (unicorn_bench, when built), all taken in turn, medians of RUNS
# (default 5) runs. The board runs three times a round: with its break events
# far from the program, with one on the code's own page, and with one a
# data-compare event over the whole code. Usage: run.sh BUILD_DIR [RUNS]
set -e
BUILD=${1:-build}
RUNS=${2:-5}
BENCH="$BUILD/bench/board/analysis_bench"
if [ -x "$BENCH" ]; then
  "$BENCH" --benchmark_min_time=0.2
else
  echo "board: $BENCH not built"
fi
IMAGE=$(dirname "$0")/../cpu/workload.bin
[ -x "$BUILD/boardbench" ] || { echo "board: $BUILD/boardbench not built"; exit 0; }
[ -x "$BUILD/unicorn_bench" ] || echo "board: $BUILD/unicorn_bench not built (libunicorn-dev not installed)"
python3 - "$BUILD" "$IMAGE" "$RUNS" <<'PY'
import os, re, statistics, subprocess, sys
build, image, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
programs = {"board": [os.path.join(build, "boardbench"), image],
            "board, code page": [os.path.join(build, "boardbench"), image, "code-page"],
            "board, code data": [os.path.join(build, "boardbench"), image, "code-data"],
            "bare core": [os.path.join(build, "cpurun"), image]}
if os.access(os.path.join(build, "unicorn_bench"), os.X_OK):
    programs["unicorn"] = [os.path.join(build, "unicorn_bench"), image]
mips = {name: [] for name in programs}
d0 = {}
for _ in range(runs):
    for name, command in programs.items():
        out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
        mips[name].append(float(re.search(r"mips=([0-9.]+)", out).group(1)))
        d0[name] = re.search(r"D0=([0-9A-F]+)", out).group(1)
if len(set(d0.values())) != 1:
    sys.exit("board: the programs disagree on D0: %s" % d0)
m = {name: statistics.median(v) for name, v in mips.items()}
print("board: workload.bin, medians of %d runs (million instructions/s)" % runs)
rows = [("whole board, every analysis unit on", "board"), ("bare core", "bare core"),
        ("a break on the code's own 4 KB page", "board, code page"),
        ("a data-compare event over the code", "board, code data")]
for label, name in rows:
    ratio = "" if name == "bare core" else "   board/bare %.2f" % (m[name] / m["bare core"])
    print("board: %-38s %6.1f%s" % (label, m[name], ratio))
if "unicorn" in m:
    print("board: %-38s %6.1f   board/unicorn %.2f" % ("unicorn, code and memory hooks", m["unicorn"], m["board"] / m["unicorn"]))
PY
