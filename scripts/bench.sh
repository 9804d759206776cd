#!/usr/bin/env bash
# The performance record in one command: builds a Release tree in build/bench, runs every
# measurement several times and prints the median of each figure with the command behind it.
#
#   scripts/bench.sh [--runs N] [--before COMMIT] [--no-window] [--profile]
#
#   --runs N      repetitions of each measurement (default 5); medians are quoted
#   --before C    also build commit C (Release, in its worktree build/commits/C) and measure its
#                 headless program and benchmarks beside this tree's, figure by figure in the same run
#   --no-window   skip the window figures (they need Xvfb, xdotool, imagemagick, python3-xlib)
#   --profile     also run one headless game under callgrind and list where the instructions go
#
# Figures are CPU time where the figure is "per CPU second", wall time for start-up. Shared
# machines are noisy: compare the spread (min..max) before reading much into a difference.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/bench  # the bench preset's
# shellcheck source=scripts/lib/build_commit.sh
. "$root/scripts/lib/build_commit.sh"
stats=$root/scripts/lib/stats.py
runs=5
window=1
profile=0
before=""
usage="usage: scripts/bench.sh [--runs N] [--before COMMIT] [--no-window] [--profile]"
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --before) before=$(git -C "$root" rev-parse --short --verify "${2:-}^{commit}" 2>/dev/null) || { echo "$usage" >&2; exit 64; }; shift 2 ;;
    --no-window) window=0; shift ;;
    --profile) profile=1; shift ;;
    *) echo "$usage" >&2; exit 64 ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "--runs takes a positive whole number" >&2; exit 64; }

echo "== building (the bench preset) in $build"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build --preset bench -j "${ZR_BUILD_JOBS:-6}" --target zelto-race game_bench picture_bench race_bench sdl_audio_test | tail -1

# The window driver (scripts/lib/window_driver.sh) reads these.
# shellcheck disable=SC2034
{
  program=$build/zelto-race
  source=$root
  work=$(mktemp -d)
  python=/usr/bin/python3
  game_pid=""
  xvfb_pid=""
}
trap 'rm -rf "$work"' EXIT
rows=()
# row FIGURE MEDIAN SPREAD COMMAND
row() { rows+=("| $1 | $2 | $3 | \`$4\` |"); echo "  $1: $2 ($3)"; }

# Whole processes measured from Python: CPU time and peak RSS of each child from wait4, start-up
# from the launch to the first line of the first screen dump on the pipe.
cat >"$work/measure.py" <<'PY'
import os, subprocess, sys, time

from stats import spread

def run_child(argv, stdin=b""):
    # The game reports its own peak (VmHWM) at its end: a child's ru_maxrss would hold the peak of
    # the Python process it was forked from.
    env = dict(os.environ, ZR_REPORT_PEAK_MEMORY="1")
    child = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    child.stdin.write(stdin)
    child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    err = child.stderr.read().decode()
    if child.returncode != 0:
        sys.exit(f"{' '.join(argv)}: exit status {child.returncode}: {err}")
    vmhwm = next((int(line.split()[2]) for line in err.splitlines() if "VmHWM:" in line), 0)
    return usage, vmhwm

what, program, script, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
argv = [program, "--headless", "--script", script]
if what == "cpu":
    # CPU milliseconds of one short run: the program with the arguments after RUNS, `script` as
    # its standard input.
    times = []
    for _ in range(runs):
        usage, _ = run_child([program] + sys.argv[5:], script.encode().decode("unicode_escape").encode())
        times.append((usage.ru_utime + usage.ru_stime) * 1000)
    print(*spread(times, 2), sep="\t")
elif what == "games":
    # Each run plays `games` whole games one after another; games per CPU second of the children.
    games = int(sys.argv[5])
    rates, walls, peaks = [], [], []
    for _ in range(runs):
        cpu = 0.0
        start = time.perf_counter()
        for _ in range(games):
            usage, vmhwm = run_child(argv)
            cpu += usage.ru_utime + usage.ru_stime
            peaks.append(vmhwm)
        walls.append((time.perf_counter() - start) / games * 1000)
        rates.append(games / cpu)
    print(*spread(rates, 0), *spread(walls, 1), *spread(peaks, 0), sep="\t")
elif what == "startup":
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=subprocess.PIPE)
        first = child.stdout.readline()
        times.append((time.perf_counter() - start) * 1000)
        child.stdout.read()
        if child.wait() != 0 or not first.startswith(b"screen "):
            sys.exit(f"{' '.join(argv)}: no screen dump (status {child.returncode})")
    print(*spread(times, 1), sep="\t")
PY

ten_races=$root/bench/scripts/ten_races.zr
first_screen=$root/bench/scripts/first_screen.zr
rel() { echo "${1#"$root"/}"; }

builds=("$build")
labels=("")
if [[ -n "$before" ]]; then
  # Its own tree under build/, kept for the next run like this tree's.
  echo "== building $before (Release) in build/commits/$before"
  other=$(build_commit "$before" bench zelto-race game_bench sdl_audio_test)
  builds+=("$other")
  labels+=(" [before: $before]")
fi

echo "== headless, whole process ($runs runs)"
for i in "${!builds[@]}"; do
  exe=${builds[$i]}/zelto-race
  label=${labels[$i]}
  IFS=$'\t' read -r rate rate_spread wall wall_spread rss rss_spread \
    < <(PYTHONPATH="$root/scripts/lib" "$python" "$work/measure.py" games "$exe" "$ten_races" "$runs" 20)
  cmd="zelto-race --headless --script $(rel "$ten_races")"
  row "headless games of ten races per CPU second, whole process (20 games a run)$label" "$rate" "$rate_spread" "$cmd"
  row "wall time of one such game, whole process (ms)$label" "$wall" "$wall_spread" "$cmd"
  row "peak resident memory, headless game (KiB, the game's own VmHWM)$label" "$rss" "$rss_spread" "ZR_REPORT_PEAK_MEMORY=1 $cmd"
  IFS=$'\t' read -r cpu cpu_spread < <(PYTHONPATH="$root/scripts/lib" "$python" "$work/measure.py" cpu "$exe" "" "$((runs * 20))" --version)
  row "\`--version\`, CPU (ms, $((runs * 20)) runs)$label" "$cpu" "$cpu_spread" "zelto-race --version"
  IFS=$'\t' read -r cpu cpu_spread < <(PYTHONPATH="$root/scripts/lib" "$python" "$work/measure.py" cpu "$exe" 'quit\n' "$((runs * 20))" --headless)
  row "headless \`quit\` script, CPU (ms, $((runs * 20)) runs)$label" "$cpu" "$cpu_spread" "echo quit | zelto-race --headless"
  IFS=$'\t' read -r startup startup_spread < <(PYTHONPATH="$root/scripts/lib" "$python" "$work/measure.py" startup "$exe" "$first_screen" "$runs")
  row "headless start-up: launch to the title's screen dump (ms, wall)$label" "$startup" "$startup_spread" \
    "zelto-race --headless --script $(rel "$first_screen")"
done

# Google Benchmark programs: the median of the repetitions, and its coefficient of variation.
benchmark() {
  local name=$1 filter=$2 dir=${3:-$build}
  "$dir/$name" --benchmark_filter="$filter" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/$name.json" --benchmark_out_format=json >/dev/null 2>"$work/$name.log"
  "$python" - "$work/$name.json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    # One repetition has no aggregates: its run is the median.
    rows.setdefault(b["run_name"], {})[b.get("aggregate_name", "median")] = b
for name, agg in rows.items():
    median, cv = agg["median"], agg.get("cv", {"cpu_time": 0})
    rate = median.get("items_per_second", 0)
    micros = median["cpu_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[median["time_unit"]]
    print(f"{name}\t{rate:.0f}\t{micros:.1f} µs\tcv {100 * cv['cpu_time']:.1f}%")
PY
}

echo "== in-process benchmarks ($runs repetitions)"
for i in "${!builds[@]}"; do
  while IFS=$'\t' read -r name rate cpu cv; do
    row "headless games of ten races per CPU second, in-process ($name)${labels[$i]}" "$rate" "$cpu CPU a game, $cv" \
      "game_bench --benchmark_repetitions=$runs"
  done < <(benchmark game_bench . "${builds[$i]}")
done
while IFS=$'\t' read -r name rate cpu cv; do
  row "frames composed per second ($name)" "$rate" "$cpu CPU a frame, $cv" \
    "$(rel "$build")/picture_bench --benchmark_filter=Compose --benchmark_repetitions=$runs"
done < <(benchmark picture_bench Compose)
while IFS=$'\t' read -r name rate cpu cv; do
  row "race drawing ($name)" "-" "$cpu CPU, $cv" "$(rel "$build")/race_bench --benchmark_repetitions=$runs"
done < <(benchmark race_bench .)

if ((window)); then
  echo "== window under Xvfb ($runs runs)"
  # shellcheck source=scripts/lib/window_driver.sh
  . "$root/scripts/lib/window_driver.sh"
  if ! tools_report=$(require_tools 2>&1); then
    echo "  window figures skipped: $tools_report"
  else
    trap 'stop_all' EXIT
    start_x
    # The menu as the headless mode draws it, to know the window has got there.
    printf 'until "Premi un tasto per iniziare."\nkey space\nuntil "per giocare"\npng %s\nquit\n' "$work/menu.png" >"$work/menu.zr"
    "$program" --headless --script "$work/menu.zr" >/dev/null
    starts=() shares=() peaks=()
    for i in $(seq "$runs"); do
      launched=$(date +%s%6N)
      ZR_REPORT_FIRST_FRAME=1 start_game "w$i"
      frame=""
      for _ in $(seq 100); do
        frame=$(sed -n 's/^zelto-race: first frame at \([0-9]*\)$/\1/p' "$work/w$i.err")
        [[ -n "$frame" ]] && break
        sleep 0.05
      done
      [[ -n "$frame" ]] || { echo "run $i: no first frame reported" >&2; exit 1; }
      starts+=("$(((frame - launched) / 100))")  # tenths of a millisecond
      press space
      screen_matches "$work/menu.png" >/dev/null || exit 1
      sleep 1
      shares+=("$(cpu_share 10)")
      peaks+=("$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")")
      close_window 2000 >/dev/null
    done
    IFS=$'\t' read -r m s < <("$stats" --scale 10 --digits 1 "${starts[@]}")
    row "window start-up: launch to the first presented frame (ms, wall)" "$m" "$s" \
      "ZR_REPORT_FIRST_FRAME=1 SDL_AUDIODRIVER=disk $(rel "$program") --scale 2"
    IFS=$'\t' read -r m s < <("$stats" --digits 2 "${shares[@]}")
    row "window idle in the main menu: CPU share of one core over 10 s (%)" "$m" "$s" \
      "utime+stime from /proc/PID/stat, 10 s apart (cpu_share in scripts/lib/window_driver.sh)"
    IFS=$'\t' read -r m s < <("$stats" --digits 0 "${peaks[@]}")
    row "peak resident memory, window in the menu (KiB, VmHWM)" "$m" "$s" \
      "VmHWM from /proc/PID/status after 11 s in the menu"
    stop_all  # which also removes $work: the figures below need it again
    mkdir -p "$work"
    trap 'rm -rf "$work"' EXIT
    echo "== the window at each screen where it waits ($runs runs of each build, run by run)"
    "$root/scripts/window_figures.sh" --runs "$runs" "${builds[@]/%//zelto-race}" | sed -n '/^| screen/,$p'
  fi
fi

echo "== audio latency through SDL's disk driver ($runs runs)"
for i in "${!builds[@]}"; do
  latencies=()
  for _ in $(seq "$runs"); do
    # The test's line for scripts: "zr-audio-latency render_ms=A queued_ms=B device_ms=C total_ms=T".
    total=$("${builds[$i]}/sdl_audio_test" --gtest_filter='SdlAudioDevice.*' 2>/dev/null |
      sed -n 's/^zr-audio-latency .*total_ms=\([0-9.]*\).*/\1/p' || true)
    [[ -n "$total" ]] || { echo "  no latency reported${labels[$i]}" >&2; continue; }
    latencies+=("$total")
  done
  if ((${#latencies[@]})); then
    IFS=$'\t' read -r m s < <("$stats" --digits 1 "${latencies[@]}")
    row "audio latency: Sound::tone call to its first sample heard (ms)${labels[$i]}" "$m" "$s" \
      "sdl_audio_test --gtest_filter='SdlAudioDevice.*'"
  fi
done

if ((profile)); then
  echo "== profile: one headless game of ten races under callgrind (instructions, self and inclusive)"
  if command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$program" --headless \
      --script "$ten_races" >/dev/null 2>"$work/callgrind.log"
    grep -m1 'Collected' "$work/callgrind.log" | sed 's/^==[0-9]*== /  instructions /'
    callgrind_annotate "$work/callgrind.out" 2>/dev/null | sed -n '/file:function/,$p' | sed -n '3,16p'
    echo "  -- inclusive"
    callgrind_annotate --inclusive=yes "$work/callgrind.out" 2>/dev/null | sed -n '/file:function/,$p' | sed -n '3,30p'
  else
    echo "  skipped: valgrind is not installed"
  fi
fi

echo
echo "| figure | median | spread over $runs runs | command |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
