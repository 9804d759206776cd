#!/usr/bin/env bash
# Whole-process figures of the window backend under Xvfb (not a test: prints figures).
# Usage: tests/window/measure.sh BUILD_DIR   (a build with zelto-race and sdl_audio_test)
set -euo pipefail
build=$(realpath "$1")
program=$build/zelto-race
source=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
. "$source/tests/window/lib.sh"
trap stop_all EXIT
require_tools
start_x

echo "start-up to the first presented frame (5 runs):"
for run in 1 2 3 4 5; do
  started=$(date +%s%N)
  ZR_REPORT_FIRST_FRAME=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/start.raw" "$program" --scale "$scale" \
    >/dev/null 2>"$work/start.err" &
  game_pid=$!
  for i in $(seq 200); do grep -q "first frame at" "$work/start.err" && break; sleep 0.01; done
  shown=$(sed -n 's/.*first frame at \([0-9]*\).*/\1/p' "$work/start.err")
  echo "  $(( (shown - started / 1000) / 1000 )) ms"
  kill "$game_pid"; wait "$game_pid" || true; game_pid=""
done

start_game menu
sleep 1
echo "CPU at the title over 10 s: $(cpu_share 10)% of one core"
press space
sleep 1
echo "CPU in the main menu over 10 s: $(cpu_share 10)% of one core"
echo "memory in the main menu: $(grep -E 'VmRSS' /proc/$game_pid/status | tr -s ' ')"
press 2; sleep 0.3; press 1 Return; sleep 0.3; type_text "Ada"; press Return; sleep 0.3
press 2 Return; sleep 0.3; type_text "50"; press Return; sleep 0.5; press space
sleep 5
echo "CPU during the race (frames, hoof tones) over 8 s: $(cpu_share 8)% of one core"
echo "peak memory after the race: $(grep -E 'VmHWM' /proc/$game_pid/status | tr -s ' ')"
kill "$game_pid"; wait "$game_pid" || true; game_pid=""

echo "audio latency (sdl_audio_test through the disk driver, 5 runs):"
for run in 1 2 3 4 5; do
  "$build/sdl_audio_test" --gtest_filter='SdlAudioDevice.*' 2>/dev/null | grep "tone call" | sed 's/^/  /'
done
