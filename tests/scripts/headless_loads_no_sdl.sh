#!/usr/bin/env bash
# A headless run, --help and --version load none of SDL's libraries, nor libpng and zlib (the
# dynamic loader's own list, LD_DEBUG=libs); opening a window loads the window part and SDL, the
# first `png` the PNG part and libpng; a program whose window part is missing says so in one line
# and ends with status 1, one whose PNG part is missing fails its `png` with status 5.
# Usage: headless_loads_no_sdl.sh PROGRAM SOURCE_DIR
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

# loaded NAME ARGS...: the libraries the loader brought in for that run (its script on standard
# input, `script` or else a short one), one a line.
script='wait 0.5\nscreen\nquit\n'
loaded() {
  local name=$1
  shift
  printf "$script" | LD_DEBUG=libs "$@" >"$work/$name.out" 2>"$work/$name.libs"
  echo "status $?" >>"$work/$name.out"
  sed -n 's/.*calling init: //p' "$work/$name.libs" | sort -u
}

for run in "headless --headless" "help --help" "version --version"; do
  read -r name option <<<"$run"
  libs=$(loaded "$name" "$program" "$option")
  [[ -n "$libs" ]] || { fail "$name: LD_DEBUG=libs listed nothing"; continue; }
  if grep -qi 'sdl\|zelto-race-window\|png\|libz' <<<"$libs"; then
    fail "$name loads SDL or libpng:"; grep -i 'sdl\|zelto-race-window\|png\|libz' <<<"$libs" | sed 's/^/  /'
  else
    pass "$name: $(wc -l <<<"$libs") libraries, none of SDL's nor libpng's"
  fi
done
grep -q "status 0" "$work/headless.out" || fail "the headless run did not end with status 0"

# The png command: the PNG part and libpng come in, and the file is a PNG.
script="wait 0.5\npng \"$work/title.png\"\nquit\n"
libs=$(loaded png "$program" --headless)
if grep -q 'zelto-race-png.so' <<<"$libs" && grep -q 'libpng' <<<"$libs" && grep -q "status 0" "$work/png.out" &&
   [[ "$(head -c 8 "$work/title.png" | od -An -tx1 | tr -d ' ')" == 89504e470d0a1a0a ]]; then
  pass "png loads its part and libpng"
else
  fail "png: $(tail -1 "$work/png.out"), libraries:"; sed 's/^/  /' <<<"$libs"
fi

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
printf 'wait 0.1\npng "%s"\n' "$work/alone/title.png" | "$work/alone/zelto-race" --headless >/dev/null 2>"$work/alone-png.err"
status=$?
if [[ -n "$installed" && -e "$installed/zelto-race-png.so" ]]; then
  pass "missing PNG part: skipped (one is installed in $installed)"
elif [[ $status -eq 5 && ! -e "$work/alone/title.png" ]] && grep -q 'png .*PNG part is missing' "$work/alone-png.err"; then
  pass "missing PNG part: $(cat "$work/alone-png.err")"
else
  fail "missing PNG part: status $status, stderr:"; sed 's/^/  /' "$work/alone-png.err"
fi

[[ $failures -eq 0 ]] || exit 1
