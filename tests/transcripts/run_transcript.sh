#!/usr/bin/env bash
# Feeds NAME.session to kev68k on standard input and compares everything it
# prints (standard output and standard error, in order) byte for byte with
# NAME.expected. Extra command-line arguments come from NAME.args when present.
# The session runs in a fresh scratch directory holding links to the fixtures
# and examples folders, so files it writes never land in the source tree.
# NAME.cwd, when present, names the folder of the scratch directory to start
# in instead ("examples": as a user who went there; such a session must write
# no files, since that folder is the source tree's).
#
#   run_transcript.sh KEV68K NAME.session [--update]
#
# The exit status must be 0, or the number in NAME.status when that file exists.
#
# --update rewrites NAME.expected from this run: review the diff before committing.
set -u
kev=$(readlink -f "$1")
session=$(readlink -f "$2")
mode=${3:-check}
dir=$(dirname "$session")
base=${session%.session}
name=$(basename "$base")
top=$(cd "$dir/../.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/kevtx.XXXXXX")
trap 'rm -rf "$work"' EXIT
[ -d "$dir/fixtures" ] && ln -s "$dir/fixtures" "$work/fixtures"
[ -d "$top/examples" ] && ln -s "$top/examples" "$work/examples"

args=()
if [ -f "$base.args" ]; then
  read -r -a args < "$base.args"
fi

start="$work"
[ -f "$base.cwd" ] && start="$work/$(tr -d '\n' < "$base.cwd")"

actual="$work/$name.actual"
(cd "$start" && env -u KEV_BOARD HOME="$work" TERM=dumb \
   timeout 120 "$kev" "${args[@]}" < "$session" > "$actual" 2>&1)
rc=$?
if [ $rc -eq 124 ]; then
  echo "transcript $name: kev68k did not finish within 120 s" >&2
  exit 1
fi

want_rc=0
[ -f "$base.status" ] && want_rc=$(tr -d ' \n' < "$base.status")

if [ "$mode" = "--update" ]; then
  cp "$actual" "$base.expected"
  echo "rewrote $base.expected (exit status $rc, expected $want_rc); review it with git diff"
  exit 0
fi

if [ "$rc" != "$want_rc" ]; then
  echo "transcript $name: kev68k exited with status $rc, expected $want_rc"
  status_bad=1
fi

if [ ! -f "$base.expected" ]; then
  echo "transcript $name: no $base.expected (make regen T=$name writes one)" >&2
  exit 1
fi
if cmp -s "$base.expected" "$actual"; then
  exit ${status_bad:-0}
fi
echo "transcript $name differs from $name.expected (- expected, + actual):"
diff -u --label expected --label actual "$base.expected" "$actual" | cat -A | sed 's/\$$//' | head -200
exit 1
