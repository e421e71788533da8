#!/usr/bin/env bash
# mkload -s on a generated object file of about 4 MB with 100 000 symbols,
# beside srec_cat joining the same S-records into 240-byte records.
# Usage: bench/mkload/run.sh BUILD_DIR
set -eu
build=${1:-build}
mkload=
for candidate in "$build/mkload" "$build/mkload/mkload"; do
    if [ -f "$candidate" ] && [ -x "$candidate" ]; then mkload=$(cd "$(dirname "$candidate")" && pwd)/$(basename "$candidate"); break; fi
done
[ -n "$mkload" ] || { echo "mkload: $build/mkload not built"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# The input: 16-byte S2 records (as a linker's converter writes them) from
# 10000H on, each followed by a symbol line while symbols remain, about 4 MB
# in all. The checksum is the one's complement of the low
# byte of the sum, i.e. 255 - sum % 256.
awk 'BEGIN {
    symbols = 100000; target = 4 * 1024 * 1024
    address = 65536; size = 0; s = 0; seed = 1
    while (size + (symbols - s) * 21 < target) {
        line = sprintf("S214%06X", address)
        sum = 20 + int(address / 65536) % 256 + int(address / 256) % 256 + address % 256
        for (i = 0; i < 16; i++) {
            seed = (seed * 1103515245 + 12345) % 2147483648
            b = int(seed / 65536) % 256
            sum += b
            line = line sprintf("%02X", b)
        }
        line = line sprintf("%02X", 255 - sum % 256)
        print line
        size += length(line) + 1
        if (s < symbols) {
            # Values out of order, so that the sort has work to do.
            sym = sprintf(" sym%06d $%08X", s, (s * 7919) % 1048576 * 4)
            print sym
            size += length(sym) + 1
            s++
        }
        address += 16
    }
    while (s < symbols) { printf(" sym%06d $%08X\n", s, (s * 7919) % 1048576 * 4); s++ }
    print "S804010000FA"
}' > input.abs
grep '^S' input.abs > records.srec

best_time() {  # best of five wall-clock runs, in seconds
    local best=
    for _ in 1 2 3 4 5; do
        local t0 t1
        # Every run writes fresh files: rewriting an existing file makes the
        # file system flush it early, which would time the disk, not the tool.
        rm -f out.abs out.sym join.abs srec_out.srec
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1
        t1=$(date +%s%N)
        local t=$(( t1 - t0 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

size=$(wc -c < input.abs)
nsym=$(grep -c '^ ' input.abs)
"$mkload" -s input.abs out.abs
echo "input: $size bytes, $(grep -c '^S' input.abs) records, $nsym symbols"
echo "mkload output: $(wc -l < out.abs) records, $(grep -c '^ ' out.sym) sorted symbols"

t_mkload=$(best_time "$mkload" -s input.abs out.abs)
echo "mkload -s (join + symbol sort): ${t_mkload} s"
t_join=$(best_time "$mkload" input.abs join.abs)
echo "mkload (join, symbols kept):    ${t_join} s"

if command -v srec_cat >/dev/null 2>&1; then
    t_srec=$(best_time srec_cat records.srec -o srec_out.srec -Output_Block_Size 240)
    echo "srec_cat (join to 240 bytes):   ${t_srec} s"
    awk -v a="$t_mkload" -v j="$t_join" -v b="$t_srec" 'BEGIN {
        if (a > 0) printf "ratio srec_cat / mkload -s: %.2f (above 1: mkload faster)\n", b / a
        if (j > 0) printf "ratio srec_cat / mkload (join only): %.2f\n", b / j }'
else
    echo "srec_cat not installed: no comparison"
fi
