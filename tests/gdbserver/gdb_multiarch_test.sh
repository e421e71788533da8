#!/usr/bin/env bash
# gdb-multiarch against kev68k --gdb on the simulated board, loopback only.
#
# Builds examples/sort.c with the flags of examples/build.sh (which already
# carry -g) into an ELF file, starts kev68k --gdb=0 (the system picks a free
# port, which kev68k names), and runs gdb in batch mode: load, break at a C
# function, continue, registers, a global array, next, step, finish, a
# watchpoint on a global with its old and new value, x/8xw, monitor REGISTER,
# detach. Then it checks gdb's output and kev68k's exit status.
#
# The watchpoint is a hardware one: a write break on an event channel.
#
# Usage: gdb_multiarch_test.sh KEV68K SOURCE_DIR
set -u
kev68k=$1
src=$2
CROSS=${CROSS:-m68k-linux-gnu-}
work=$(mktemp -d)
kev_pid=""
cleanup() {
  if [ -n "$kev_pid" ] && kill -0 "$kev_pid" 2>/dev/null; then kill "$kev_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "---- gdb said:"; cat "$work/gdb.out" 2>/dev/null
  echo "---- kev68k said:"; cat "$work/kev.out" 2>/dev/null
  exit 1
}

ex="$src/examples"
CFLAGS="-m68000 -O2 -g -ffreestanding -fno-builtin -fno-pic -fno-store-merging -Wall -Wextra"
(cd "$ex" &&
  "${CROSS}as" -m68000 -g -o "$work/crt0.o" crt0.s &&
  "${CROSS}gcc" $CFLAGS -c sort.c -o "$work/sort.o" &&
  "${CROSS}ld" -T m68k.ld -z noexecstack --no-warn-rwx-segments -o "$work/sort.elf" "$work/crt0.o" "$work/sort.o") ||
  fail "could not build sort.elf"

# kev68k serves until gdb detaches; standard input is not a terminal (fast
# pace), and its end does not end the serving.
"$kev68k" --gdb=0 < /dev/null > "$work/kev.out" 2>&1 &
kev_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/kev.out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "kev68k did not start listening"

cat > "$work/session.gdb" <<EOF
set pagination off
set confirm off
set width 0
set architecture m68k
set remotetimeout 10
target remote 127.0.0.1:$port
monitor MAP 0 7FFFF = RW
load
monitor RESET
maintenance flush register-cache
break insertion_sort
continue
info registers
print table
next
next
step
print key
watch passes
continue
delete 2
finish
x/8xw &table
monitor REGISTER
detach
EOF
timeout 60 gdb-multiarch -batch -nx -x "$work/session.gdb" "$work/sort.elf" > "$work/gdb.out" 2>&1 ||
  fail "gdb-multiarch failed (status $?)"

wait "$kev_pid"
status=$?
kev_pid=""
[ "$status" -eq 0 ] || fail "kev68k ended with status $status"

# What gdb must have shown, in order.
expect=(
  "Start address 0x00000400"
  "Breakpoint 1, insertion_sort (a=0x4d8 <table>, n=16) at sort.c:13"
  "sp             0x7fff0"
  "pc             0x458               0x458 <insertion_sort>"
  "= {503, 87, 512, 61, 908, 170, 897, 275, 653, 426, 154, 509, 612, 677, 765, 703}"
  "14	    for (int i = 1; i < n; i++) {"
  "15	        short key = a[i];"
  "17	        while (j >= 0 && a[j] > key) {"
  "= 87"
  "Hardware watchpoint 2: passes"
  "Old value = 0"
  "New value = 1"
  "main () at sort.c:37"
  "0x4d8 <table>:	0x003d0057	0x009a00aa	0x011301aa	0x01f701fd"
  "D0-7 0000000F "
  "PC = 00000432 "
  "[Inferior 1 (Remote target) detached]"
)
line=0
for e in "${expect[@]}"; do
  n=$(tail -n +"$((line + 1))" "$work/gdb.out" | grep -n -F -m1 -- "$e" | cut -d: -f1)
  [ -n "$n" ] || fail "gdb did not show (after line $line): $e"
  line=$((line + n))
done
grep -q "GDB server ended: gdb detached" "$work/kev.out" || fail "kev68k did not report the detach"
echo "gdb-multiarch session: ${#expect[@]} checks passed"
