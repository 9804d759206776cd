#!/usr/bin/env bash
# The race as sixel graphics in a real terminal: xterm as a VT340 under Xvfb replays a recorded
# game; its screenshots, cut to the picture and reduced to 320 x 200, match the headless `png` of
# the same moments (each colour within the rounding of sixel's percent values): the countdown,
# sent whole, and a frame of the race, sent as the bands of cell rows that changed.
# xterm runs as it comes, its window operations not allowed.
# Usage: terminal_sixel.sh PROGRAM SOURCE_DIR
set -uo pipefail
program=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  # The last started first: xterm before the X server it draws on.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
for tool in Xvfb xterm xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "FAIL $tool is not installed"; exit 1; }
done

# The headless run of a game up to its countdown, recorded; the picture 1 s into the countdown,
# and five frames of the race, 0.4 s apart: a screenshot on a loaded machine may come too late for
# one frame, and any whole frame of the race shows the bands at work.
race_frames=(race0 race1 race2 race3 race4)
{ cat "$source/tests/terminal/to_the_countdown.zr"
  printf 'wait 1\npng "%s"\nwait 4.7\n' "$work/countdown.png"
  for frame in "${race_frames[@]}"; do printf 'png "%s"\nwait 0.4\n' "$work/$frame.png"; done
  printf 'wait 1\nquit\n'; } >"$work/race.zr"
"$program" --headless --script "$work/race.zr" --record "$work/race.rec" >/dev/null ||
  { echo "FAIL the headless run"; exit 1; }
for moment in countdown "${race_frames[@]}"; do
  convert "$work/$moment.png" -sample 320x200 "$work/$moment-320.png"
done
for frame in "${race_frames[@]}"; do
  [[ $(compare -metric AE "$work/countdown-320.png" "$work/$frame-320.png" null: 2>&1) != 0 ]] ||
    { echo "FAIL the race's $frame shows the countdown's picture"; exit 1; }
done

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for i in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
# xterm as it comes: it answers no question for its cell size (CSI 16 t is among the window
# operations it leaves unanswered unless they are allowed), so the program measures the cells by
# the size in pixels that xterm gives with the size in cells.
COLORTERM=truecolor xterm -ti vt340 -tn xterm-256color -geometry 80x25 \
  -e sh -c "exec '$program' --terminal --replay '$work/race.rec' 2>'$work/err'" &
xterm_pid=$!
pids+=($xterm_pid)
window=$(xdotool search --sync --class xterm | head -1)
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p;s/^HEIGHT=//p' | xargs)
# Where the program puts the picture: whole cells, centred, each pixel a square of whole pixels
# (xterm's inner border is 2 pixels).
cell_w=$(((width - 4) / 80)); cell_h=$(((height - 4) / 25))
scale=$((80 * cell_w / 320)); ((24 * cell_h / 200 < scale)) && scale=$((24 * cell_h / 200)); ((scale < 1)) && scale=1
left=$((2 + (80 * cell_w - 320 * scale) / 2 / cell_w * cell_w))
top=$((2 + (25 * cell_h - 200 * scale) / 2 / cell_h * cell_h))
echo "xterm ${width}x${height}: cells ${cell_w}x${cell_h}, the picture at scale $scale from ($left, $top)"

# Screenshots until each moment's picture showed (the countdown holds still for 4 s of the replay,
# each frame of the race for 0.4 s; the race passes when a screenshot is any one of its frames).
failures=0
for moment in countdown race; do
  best=""
  differ=""
  for i in $(seq 150); do
    # The replay ended: xterm is gone, or a zombie not yet waited for (kill -0 still reaches it).
    [[ $(ps -o stat= -p "$xterm_pid" 2>/dev/null) == [^Z]* ]] || break
    # import waits for ever on a window that went away meanwhile.
    timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null || continue
    convert "$work/shot.png" -crop "$((320 * scale))x$((200 * scale))+$left+$top" +repage -sample 320x200 "$work/shot-320.png"
    differ=""
    for reference in $([[ $moment == race ]] && echo "${race_frames[@]}" || echo "$moment"); do
      this=$(compare -metric AE -fuzz 2% "$work/shot-320.png" "$work/$reference-320.png" null: 2>&1)
      [[ -z $differ || ${this%%.*} -lt ${differ%%.*} ]] && differ=$this
    done
    [[ -z $best || ${differ%%.*} -lt ${best%%.*} ]] && best=$differ && cp "$work/shot.png" "$work/best.png"
    [[ $differ == 0 ]] && break
  done
  if [[ $differ == 0 ]]; then
    echo "ok   $moment: the sixel picture matches the headless png (0 of 64000 pixels differ)"
  else
    cp "$work/best.png" "/tmp/terminal-sixel-$moment.png" 2>/dev/null
    echo "FAIL $moment: at best ${best:-no} pixels of 64000 differ (screenshot kept in /tmp/terminal-sixel-$moment.png)"
    failures=$((failures + 1))
  fi
done
((failures)) && sed 's/^/  stderr: /' "$work/err"
echo "$((2 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
