#!/usr/bin/env bash
# A headless run, --help and --version load none of SDL's libraries (the dynamic loader's own
# list, LD_DEBUG=libs); opening a window loads the window part and SDL; a program whose window
# part is missing says so in one line and ends with status 1.
# Usage: headless_loads_no_sdl.sh PROGRAM SOURCE_DIR
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

# loaded NAME ARGS...: the libraries the loader brought in for that run, one a line.
loaded() {
  local name=$1
  shift
  printf 'wait 0.5\nscreen\nquit\n' | LD_DEBUG=libs "$@" >"$work/$name.out" 2>"$work/$name.libs"
  echo "status $?" >>"$work/$name.out"
  sed -n 's/.*calling init: //p' "$work/$name.libs" | sort -u
}

for run in "headless --headless" "help --help" "version --version"; do
  read -r name option <<<"$run"
  libs=$(loaded "$name" "$program" "$option")
  [[ -n "$libs" ]] || { fail "$name: LD_DEBUG=libs listed nothing"; continue; }
  if grep -qi 'sdl\|zelto-race-window' <<<"$libs"; then
    fail "$name loads SDL:"; grep -i 'sdl\|zelto-race-window' <<<"$libs" | sed 's/^/  /'
  else
    pass "$name: $(wc -l <<<"$libs") libraries, none of SDL's"
  fi
done
grep -q "status 0" "$work/headless.out" || fail "the headless run did not end with status 0"

# The window, on SDL's offscreen driver: the window part and SDL come in when it opens.
libs=$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LD_DEBUG=libs timeout -s TERM 2 "$program" \
       2>&1 >/dev/null | sed -n 's/.*calling init: //p' | sort -u)
if grep -q 'zelto-race-window.so' <<<"$libs" && grep -q 'libSDL2' <<<"$libs"; then
  pass "the window loads its part and SDL"
else
  fail "the window did not load zelto-race-window.so and SDL:"; sed 's/^/  /' <<<"$libs"
fi

# A copy of the program without its window part.
mkdir "$work/alone"
cp "$program" "$work/alone/zelto-race"
SDL_VIDEODRIVER=offscreen timeout 10 "$work/alone/zelto-race" >"$work/alone.out" 2>"$work/alone.err"
status=$?
installed=$(strings "$program" | grep -m1 '/zelto-race$' || true)
if [[ -n "$installed" && -e "$installed/zelto-race-window.so" ]]; then
  pass "missing window part: skipped (one is installed in $installed)"
elif [[ $status -eq 1 && $(wc -l <"$work/alone.err") -eq 1 ]] && grep -q 'window part is missing.*--headless' "$work/alone.err"; then
  pass "missing window part: $(cat "$work/alone.err")"
else
  fail "missing window part: status $status, stderr:"; sed 's/^/  /' "$work/alone.err"
fi
printf 'wait 0.1\nscreen\n' | "$work/alone/zelto-race" --headless >/dev/null 2>&1 || fail "the copy alone does not run headless"

[[ $failures -eq 0 ]] || exit 1
