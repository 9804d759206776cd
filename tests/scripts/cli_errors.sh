#!/usr/bin/env bash
# Exit statuses and messages of the program for bad input to the program itself.
# Usage: cli_errors.sh PROGRAM [SOURCE_DIR]
set -u
program=$1
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
failures=0
passed=0

# check NAME EXPECTED_STATUS STDERR_PATTERN STDIN -- ARGS...
# STDERR_PATTERN "" means stderr must be empty; otherwise it must be one line matching it.
check() {
  local name=$1 expected=$2 pattern=$3 input=$4
  shift 5
  local status
  printf '%s' "$input" | timeout "${limit:-60}" "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  local lines
  lines=$(wc -l <"$work/err")
  local ok=1
  if [[ $status -ne $expected ]]; then
    echo "FAIL $name: status $status, expected $expected"; ok=0
  fi
  if [[ -z $pattern ]]; then
    if [[ -s $work/err ]]; then echo "FAIL $name: unexpected stderr"; ok=0; fi
  elif [[ $lines -ne 1 ]] || ! grep -q -- "$pattern" "$work/err"; then
    echo "FAIL $name: stderr should be one line matching '$pattern'"; ok=0
  fi
  if [[ $expected -ne 0 && $expected -ne 3 && $expected -ne 5 && -s $work/out ]]; then
    echo "FAIL $name: unexpected stdout"; ok=0
  fi
  if [[ $ok -eq 1 ]]; then passed=$((passed + 1)); else
    failures=$((failures + 1)); sed 's/^/  stderr: /' "$work/err" | head -5
  fi
}

mkdir "$work/dir" "$work/shots" "$work/shots/taken"
echo "not a directory" >"$work/file"
printf 'wait 0.1\nscreen\n' >"$work/good.txt"

check help        0  ""                          "" -- --help
grep -q '^usage: zelto-race' "$work/out" || { echo "FAIL help: no usage on stdout"; failures=$((failures + 1)); }
check version     0  ""                          "" -- --version
grep -qx 'zelto-race [0-9][0-9.]*' "$work/out" || { echo "FAIL version: $(cat "$work/out")"; failures=$((failures + 1)); }
check unknown     64 "unknown option --bogus.*try --help" "" -- --bogus
check stray       64 "unexpected argument.*try --help"    "" -- --headless extra
check scale       64 "scale.*try --help"          "" -- --scale big
check no-value    64 "needs a value.*try --help"  "" -- --headless --script
check clock       64 "clock.*try --help"          "" -- --headless --clock 24:00:00.00
check mixed       64 "applies to the window"      "" -- --headless --fullscreen
check volume      64 "volume.*try --help"         "" -- --volume 101
check twice       64 "option --scale given twice.*try --help" "" -- --scale 2 --scale 3
check missing     66 "cannot read script"         "" -- --headless --script "$work/none.txt"
check directory   66 "cannot read script"         "" -- --headless --script "$work/dir"
if [[ $(id -u) -ne 0 ]]; then
  printf 'screen\n' >"$work/locked.txt"; chmod 000 "$work/locked.txt"
  check unreadable 66 "cannot read script"       "" -- --headless --script "$work/locked.txt"
fi
check malformed   2  "script line 3: unknown key" $'screen\n# fine\nkey nokey\n' -- --headless
[[ -s $work/out ]] && { echo "FAIL malformed: something ran"; failures=$((failures + 1)); }
check until       3  "until \"never shown\""      $'until "never shown" 2\n' -- --headless
check png-parent  5  "png"                        "png $work/file/x.png"$'\n' -- --headless
# A picture that cannot be put in place leaves nothing behind.
check png-rename  5  "png"                        "png $work/shots/taken"$'\n' -- --headless
leftovers=$(ls -A "$work/shots")
[[ $leftovers == taken ]] || { echo "FAIL png-rename: left behind: $leftovers"; failures=$((failures + 1)); }
check good-file   0  ""                           "" -- --headless --script "$work/good.txt" --clock 23:59:59.50
grep -q '^screen t=0\.10[0-9][0-9] mode=text width=80' "$work/out" || { echo "FAIL good-file: no screen"; failures=$((failures + 1)); }
check good-stdin  0  ""                           $'screen\n' -- --headless --script -
[[ $(wc -l <"$work/out") -eq 26 ]] || { echo "FAIL good-stdin: $(wc -l <"$work/out") lines"; failures=$((failures + 1)); }
# No display: one line that names --headless, status 1.
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
limit=20 check no-display 1 "--headless" "" --
# An empty DISPLAY names no display either; nothing else speaks up (no Wayland client looking
# for its runtime folder).
DISPLAY= limit=20 check empty-display 1 "--headless" "" --
DISPLAY= XDG_RUNTIME_DIR= limit=20 check empty-runtime-dir 1 "--headless" "" --

echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
