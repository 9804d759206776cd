#!/usr/bin/env bash
# --record and --replay on the real program: the bad recordings with their one line and status,
# the options that do not go together, and recordings finished at every way a run ends.
# Usage: recording_files.sh PROGRAM [SOURCE_DIR]
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# check NAME EXPECTED_STATUS STDERR_PATTERN -- ARGS...: stderr one line matching, or empty for "".
check() {
  local name=$1 expected=$2 pattern=$3 status
  shift 4
  timeout 60 "$program" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  if [[ $status -ne $expected ]]; then
    fail "$name: status $status, expected $expected"; sed 's/^/  stderr: /' "$work/err" | head -3; return
  fi
  if [[ -z $pattern ]]; then
    [[ -s $work/err ]] && { fail "$name: unexpected stderr: $(head -1 "$work/err")"; return; }
  elif [[ $(wc -l <"$work/err") -ne 1 ]] || ! grep -q -- "$pattern" "$work/err"; then
    fail "$name: stderr should be one line matching '$pattern'"; sed 's/^/  stderr: /' "$work/err" | head -3; return
  fi
  passed=$((passed + 1))
}

# A short game: registration, a bet, a race, then 0 at the next horse prompt; recorded.
cat >"$work/game.zr" <<'SCRIPT'
key space
until "per le istruzioni"
key 2
until "Quanti giocatori"
type 1
key enter
until "COME TI CHIAMI"
type Ada
key enter
until "su che cavallo"
type 2
key enter
until "quanto punti"
type 50
key enter
until "Premi un tasto per farli partire"
key space
until "su che cavallo" 60
screen
state
type 0
key enter
wait 2
SCRIPT
check record 0 "" -- --headless --script "$work/game.zr" --record "$work/game.zrr"
cp "$work/out" "$work/recorded.out"
[[ -s $work/game.zrr ]] || fail "record: no file"
ls -A "$work" | grep -q '\.tmp-' && fail "record: a temporary file was left behind"
printf 'wait 100000\nscreen\nstate\n' >"$work/end.zr"
check replay 0 "" -- --headless --replay "$work/game.zrr" --script "$work/end.zr"
grep -q '^screen t=' "$work/out" || fail "replay: no screen at the end"
size=$(stat -c %s "$work/game.zrr")
echo "a game of one race recorded in $size bytes"

# The bad files, made from the good one.
: >"$work/empty.zrr"
header=$((9 + 1 + $(od -An -tu1 -j9 -N1 "$work/game.zrr") + 4))
head -c "$header" "$work/game.zrr" >"$work/header-only.zrr"
head -c $((header + 30)) "$work/game.zrr" >"$work/cut.zrr"
cp "$work/game.zrr" "$work/flipped.zrr"
printf '\x55' | dd of="$work/flipped.zrr" bs=1 seek=$((header + 12)) conv=notrunc status=none
cp "$work/game.zrr" "$work/newer.zrr"
printf '\x03' | dd of="$work/newer.zrr" bs=1 seek=8 conv=notrunc status=none
printf 'screen\nstate\n' >"$work/foreign.zrr"
check empty       12 "recording .*empty.zrr: truncated at byte 0: the file is empty" -- --headless --replay "$work/empty.zrr"
check header-only 12 "truncated at byte $header: the recording has no end entry" -- --headless --replay "$work/header-only.zrr"
check cut         12 "truncated at byte $((header + 30)): the chunk at byte $header needs" -- --headless --replay "$work/cut.zrr"
check flipped     13 "corrupted at byte $header: the chunk's checksum does not match" -- --headless --replay "$work/flipped.zrr"
check newer       11 "format version 3 at byte 8 is newer than this program reads (2)" -- --headless --replay "$work/newer.zrr"
check foreign     10 "not a Zelto Race recording: no magic word at byte 0" -- --headless --replay "$work/foreign.zrr"
check missing     66 "cannot read recording" -- --headless --replay "$work/none.zrr"
check directory   66 "cannot read recording" -- --headless --replay "$work"
# Bad files are refused before a window would open, too.
check window-bad  12 "truncated at byte 0" -- --replay "$work/empty.zrr"
[[ -s $work/out ]] && fail "bad files: something ran"

check both        64 "--record and --replay do not go together.*try --help" -- --headless --record a --replay b
check clock       64 "--clock does not go with --replay.*try --help" -- --headless --replay "$work/game.zrr" --clock 10:00:00
check no-name     64 "--record needs a file name" -- --headless --record=
check keys        2  "script line 1: a replay takes its keys from the recording" -- --headless --replay "$work/game.zrr" --script <(printf 'key a\n')
check bad-script  2  "script line 1: unknown key" -- --headless --record "$work/never.zrr" --script <(printf 'key nokey\n')
[[ -e $work/never.zrr ]] && fail "bad-script: a recording of a run that never started"
check unwritable  6  "cannot record to $work/none/x.zrr" -- --headless --record "$work/none/x.zrr" --script /dev/null

# Every way a run ends leaves a finished recording that replays to the same end: Esc in the
# menu, Ctrl+C in a line input, the end of the script, and SIGTERM in the middle of a long run.
printf 'key space\nuntil "per le istruzioni"\nkey esc\nwait 1\nkey a\n' >"$work/esc.zr"
printf 'key space\nuntil "per le istruzioni"\nkey 2\nuntil "Quanti giocatori"\nkey ctrl+c\n' >"$work/ctrlc.zr"
printf 'key space\nwait 0.5\n' >"$work/end-of-script.zr"
for ending in esc ctrlc end-of-script; do
  check "record-$ending" 0 "" -- --headless --script "$work/$ending.zr" --record "$work/$ending.zrr"
  check "replay-$ending" 0 "" -- --headless --replay "$work/$ending.zrr"
done
printf 'key space\nuntil "never on the screen" 100000\n' >"$work/long.zr"
"$program" --headless --script "$work/long.zr" --record "$work/term.zrr" >/dev/null 2>"$work/err" &
pid=$!
sleep 0.5
kill -TERM "$pid"
wait "$pid"
status=$?
if [[ $status -ne 0 || ! -s $work/term.zrr ]]; then
  fail "SIGTERM: status $status, $(ls -A "$work" | grep -c zrr) recordings"
else
  passed=$((passed + 1))
  check replay-term 0 "" -- --headless --replay "$work/term.zrr"
fi
ls -A "$work" | grep -q '\.tmp-' && fail "a temporary file was left behind"

echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
