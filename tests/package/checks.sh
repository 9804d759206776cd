# Shared by the checks of what a user installs (tests/package/check_package.sh and
# tests/scripts/install_tree.sh): a fresh $work removed on exit, passes and failures counted, and the
# example scripts played by the build tree's $program and by another copy. Sourced with $program and
# $source set.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; passed=$((passed + 1)); }

# plays_as_built PROGRAM WHAT: every example script gives PROGRAM (the WHAT program) the same output
# and exit status as the build tree's program.
plays_as_built() {
  local other=$1 what=$2 script name
  for script in "$source"/examples/*.zr; do
    name=$(basename "$script")
    (cd "$work" && "$program" --headless --script "$script" >build.out 2>&1; echo "status $?" >>build.out)
    (cd "$work" && "$other" --headless --script "$script" >other.out 2>&1; echo "status $?" >>other.out)
    if cmp -s "$work/build.out" "$work/other.out"; then pass "$name: same output ($(wc -l <"$work/build.out") lines)"
    else fail "$name: the $what program's output differs"; fi
  done
}
