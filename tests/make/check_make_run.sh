#!/usr/bin/env bash
# `make run` builds only what it runs (kev68k and mkload), while `make test`
# still builds everything. Reads the commands make would run (make -n), so
# nothing is built or installed.
#
#   check_make_run.sh SOURCE_DIR
set -u
src=$1
failed=0
# The cmake --build lines of `make -n TARGET`, in a build folder that does not exist.
build_lines() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -n -C "$src" "$1" \
    BUILD=/nonexistent/kev-build JOBS=1 | grep -e 'cmake --build'
}

run_lines=$(build_lines run)
if [ -z "$run_lines" ]; then
  echo "check_make_run: make run builds nothing"; failed=1
fi
while read -r line; do
  case $line in
    *"--target kev68k mkload"*) ;;
    *) echo "check_make_run: make run builds more than kev68k and mkload: $line"; failed=1 ;;
  esac
done <<< "$run_lines"

test_lines=$(build_lines test)
case $test_lines in
  *--target*|"") echo "check_make_run: make test does not build everything: $test_lines"; failed=1 ;;
esac
exit $failed
