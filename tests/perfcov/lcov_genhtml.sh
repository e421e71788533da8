#!/usr/bin/env bash
# The line coverage report of the sort example drawn by the real genhtml:
#  1. a whole run: the tracefile names sort.c and crt0.s, every line of
#     sort.c is hit, and genhtml's page of sort.c shows them hit;
#  2. a run stopped in the middle of the sort: the lines of check_order and
#     the rest of main are not hit, and the page shows them so.
#
#   lcov_genhtml.sh KEV68K SOURCE_DIR
set -u
kev=$(readlink -f "$1")
src=$(readlink -f "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/kevlcov.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "lcov_genhtml: $*"; failed=1; }

ln -s "$src/examples" "$work/examples"
cd "$work" || exit 1

# run NAME GO-LINE [BREAK-LINE]: the session, its tracefile NAME.info and
# genhtml's pages in NAME/.
run() {
  {
    echo "MAP 0 7FFFF = RW"
    echo "LOAD examples/sort"
    echo "LOAD examples/sort.sym"
    echo "RESET"
    echo "EVENT CODE ADDRESS = 400 4D7 STATUS = MR"
    echo "COVERAGE CODE = ON"
    [ -n "${3:-}" ] && echo "$3"
    echo "$2"
    echo "COVERAGE /LCOV $1 examples"
  } > "$1.session"
  env -u KEV_BOARD HOME="$work" TERM=dumb timeout 60 "$kev" < "$1.session" > "$1.out" 2>&1 ||
    fail "$1: kev68k failed: $(cat "$1.out")"
  [ -f "$1.info" ] || { fail "$1: no tracefile; kev68k said: $(cat "$1.out")"; return; }
  genhtml -q -o "$1" "$1.info" > "$1.genhtml" 2>&1 || fail "$1: genhtml failed: $(cat "$1.genhtml")"
}

# The lines genhtml marks as hit (lineCov) or not hit (lineNoCov) on a page.
marked() { sed -n "s/.*name=\"\([0-9]*\)\".*class=\"$2\".*/\1/p" "$1" | tr '\n' ' '; }

run whole "GO /WAIT ,crt0.program_done"
grep -q "^SF:$src/examples/sort.c$" whole.info || fail "whole: no SF: for examples/sort.c in whole.info"
grep -q "^SF:$src/examples/crt0.s$" whole.info || fail "whole: no SF: for examples/crt0.s in whole.info"
page=whole/examples/sort.c.gcov.html
if [ -f "$page" ]; then
  hit=$(marked "$page" lineCov)
  [ "$hit" = "13 14 15 16 18 19 21 22 27 28 29 35 37 38 " ] || fail "whole: sort.c lines shown hit: $hit"
  [ -z "$(marked "$page" lineNoCov)" ] || fail "whole: sort.c lines shown not hit: $(marked "$page" lineNoCov)"
  grep -q 'sort.c' whole/index.html whole/examples/index.html || fail "whole: the index does not name sort.c"
else
  fail "whole: genhtml wrote no page for sort.c"
fi

# The third write to sort.passes (the first clears it at start-up) is the
# end of the sort's second pass.
run partial "GO /WAIT" "BREAK 4F8 MW 3"
page=partial/examples/sort.c.gcov.html
if [ -f "$page" ]; then
  hit=$(marked "$page" lineCov)
  missed=$(marked "$page" lineNoCov)
  [ "$hit" = "13 14 15 16 18 19 21 22 35 " ] || fail "partial: sort.c lines shown hit: $hit"
  [ "$missed" = "27 28 29 37 38 " ] || fail "partial: sort.c lines shown not hit: $missed"
else
  fail "partial: genhtml wrote no page for sort.c"
fi

[ $failed -eq 0 ] && echo "lcov_genhtml: the report of the sort example is drawn as measured"
exit $failed
