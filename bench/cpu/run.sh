#!/bin/sh
# CPU speed: runs the workload image through cpurun bare and with the board's
# per-cycle observers, several times each, and prints the medians.
#   bench/cpu/run.sh BUILD_DIR [RUNS]
set -e
BUILD=${1:-build}
RUNS=${2:-5}
HERE=$(dirname "$0")
CPURUN="$BUILD/cpurun"
IMAGE="$HERE/workload.bin"
[ -x "$CPURUN" ] || { echo "cpu: $CPURUN not built"; exit 0; }
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
for mode in bare observers; do
  flag=""
  [ "$mode" = observers ] && flag="--observers"
  i=0
  : > /tmp/cpurun.$$
  while [ $i -lt "$RUNS" ]; do
    "$CPURUN" "$IMAGE" $flag | tee -a /tmp/cpurun.$$.log | sed 's/.*mips=//' >> /tmp/cpurun.$$
    i=$((i + 1))
  done
  echo "cpu $mode: median $(median < /tmp/cpurun.$$) million instructions/s over $RUNS runs"
done
tail -1 /tmp/cpurun.$$.log
rm -f /tmp/cpurun.$$ /tmp/cpurun.$$.log
