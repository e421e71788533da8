#!/usr/bin/env bash
# Checks that what README.md and examples/README.md tell a newcomer holds:
#  - the Layout list names only folders that exist;
#  - the recipe of "Running an example" is the one the transcripts
#    run_example_sort_examples (typed in examples/) and run_example_sort (from
#    the repository root, the files named with their folder) run, and the one
#    of "Running an example from its ELF file" is run_example_sort_elf_examples;
#  - the example model file shown in README.md is examples/interrupt.target.
#
#   check_docs.sh SOURCE_DIR
set -u
src=$1
failed=0
fail() { echo "check_docs: $*"; failed=1; }

# The indented lines of the first code block after the line matching $2 in $1.
block_after() {
  awk -v heading="$2" '
    !seen && index($0, heading) == 1 { seen = 1; next }
    seen && /^    / { inblock = 1; sub(/^    /, ""); print; next }
    seen && inblock { exit }
  ' "$1"
}

# The command lines of a session from its first line up to its second REM,
# without the REM lines.
session_recipe() {
  awk '/^REM / { if (++rems == 2) exit; next } { print }' "$1"
}

while read -r line; do
  for word in $line; do
    case $word in
      */) [ -d "$src/$word" ] || fail "README.md lists $word under Layout, but there is no such folder" ;;
      *) break ;;
    esac
  done
done < <(block_after "$src/README.md" "## Layout")

recipe=$(block_after "$src/examples/README.md" "## Running an example")
[ -n "$recipe" ] || fail "examples/README.md has no recipe under \"## Running an example\""
transcripts=$src/tests/transcripts
if [ "$recipe" != "$(session_recipe "$transcripts/run_example_sort_examples.session")" ]; then
  fail "the recipe of examples/README.md differs from run_example_sort_examples.session"
fi
from_root=$(printf '%s\n' "$recipe" | sed -E 's|^LOAD (.*)$|LOAD examples/\1|')
if [ "$from_root" != "$(session_recipe "$transcripts/run_example_sort.session")" ]; then
  fail "the recipe of examples/README.md, named from the repository root, differs from run_example_sort.session"
fi

elf_recipe=$(block_after "$src/examples/README.md" "## Running an example from its ELF file")
[ -n "$elf_recipe" ] || fail "examples/README.md has no recipe under \"## Running an example from its ELF file\""
if [ "$elf_recipe" != "$(session_recipe "$transcripts/run_example_sort_elf_examples.session")" ]; then
  fail "the ELF recipe of examples/README.md differs from run_example_sort_elf_examples.session"
fi

shown=$(block_after "$src/README.md" 'An example, `examples/interrupt.target`')
settings=$(grep -v -e '^#' -e '^[[:space:]]*$' "$src/examples/interrupt.target")
[ "$shown" = "$settings" ] || fail "the example model file in README.md is not examples/interrupt.target"

exit $failed
