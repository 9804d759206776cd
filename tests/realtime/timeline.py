#!/usr/bin/env python3
"""A real-time run against the virtual timeline of the same keys.

A real-time front end (the window, the page) played a game, recorded (--record, or the page's own
recording) and traced (the screens it showed, with their times). From the recording this builds
the headless script of the same keys at the same times, with the title's key placed so that the
title draws as many random numbers as it did in real time, and the clock the run started at; the
headless run then plays the same game on its virtual clock. Every screen change of the headless
run must show in the real-time run within the tolerance of its virtual time, both measured from
the poll that took the title's key.

Usage: timeline.py PROGRAM RECORDING TRACE WORK_DIR [--text-only] [--clock-offset-from KEYS_SENT]
  TRACE      the real run's screens: a frame trace (see platform/shared/picture/frame_trace.h), or
             with --text-only lines of MILLIS<tab>ROW 1<tab>...<tab>ROW 25 (the page's sampler)
  KEYS_SENT  (the page) one line per key sent: the page's clock in ms just before it was sent; the
             recording's clock is then placed on the trace's as the earliest poll after a sending
Prints the figures; exits 1 when a change came later or earlier than the tolerance, or when the
headless run of the keys plays another game.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import read_recording  # noqa: E402

TOLERANCE_US = 150_000
MAX_PROBLEMS_SHOWN = 12
HEADLESS_PASS_US = 2_000  # one pass of the title's wait on the virtual clock: a poll and a reading
SCRIPT_KEY_US = 10_000  # how far each key of a script moves its time on
RANDOM_MULTIPLIER, RANDOM_INCREMENT = 0xFD43FD, 0xC39EC3  # the game's generator, console/random.cpp
BANNER = "Z E L T O               C A S H"
KEY_NAMES = {13: "enter", 27: "esc", 32: "space", 8: "backspace", 9: "tab"}


def key_polls(path):
    """The recording's start clock, its polls that took keys as (the clock reading right after it,
    keys), and its end (status, state)."""
    _, payloads, _ = read_recording.chunks(path)
    start = read_recording.header(payloads[0])[1]
    polls, pending, end = [], None, None
    for tag, value in read_recording.entries(payloads):
        if tag == "clock" and pending is not None:
            polls.append((value, pending))
            pending = None
        elif tag == "keys":
            pending = value
        elif tag == "end":
            end = value
    return start, polls, end


def title_random_state(program, work, options, title=False):
    """The random generator's state once the title has ended: of a replay (`options` name the
    recording), or of a headless run at a start clock whose title takes its key at once."""
    script = ['until "Premi un tasto per iniziare."', "key space"] if title else []
    script += ['until "per le istruzioni"', "state", "quit"]
    path = os.path.join(work, "title.zr")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    out = subprocess.run([program, "--headless", *options, "--script", path], check=True,
                         stdout=subprocess.PIPE).stdout.decode("cp437")
    return int(re.search(r"^rng=(\d+)$", out, re.M).group(1))


def random_steps(state, wanted, limit=1_000_000):
    """How many numbers the generator draws from `state` to `wanted`; None past `limit`."""
    for steps in range(limit):
        if state == wanted:
            return steps
        state = (state * RANDOM_MULTIPLIER + RANDOM_INCREMENT) & 0xFFFFFF
    return None


def key_command(key):
    character, scan, _ = key
    if character in KEY_NAMES:
        return f"key {KEY_NAMES[character]}"
    if 33 <= character < 127:
        return f"key {chr(character)}"
    raise SystemExit(f"timeline: a key the script cannot name: character {character}, scan code {scan}")


def clock_text(micros):
    hundredths = micros // 10_000
    seconds, hundredths = divmod(hundredths, 100)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    return f"{hours:02d}:{minutes:02d}:{seconds:02d}.{hundredths:02d}"


def headless_script(polls, extra_title_passes):
    """The recorded keys at their recorded times, the title's after its first pass and as many
    more. The script's time moves on by 10 ms at each key, so each wait is what is left to the
    next key's time."""
    lines = ['until "Premi un tasto per iniziare."', f"wait {extra_title_passes * HEADLESS_PASS_US / 1e6:.6f}"]
    script_time = polls[0][0]
    for at, keys in polls:
        if at > script_time:
            lines.append(f"wait {(at - script_time) / 1e6:.6f}")
            script_time = at
        lines.extend(key_command(key) for key in keys)
        script_time += SCRIPT_KEY_US * len(keys)
    return "\n".join(lines) + "\n"


def run_headless(program, work, script, clock):
    script_path = os.path.join(work, "headless.zr")
    with open(script_path, "w") as f:
        f.write(script)
    recording = os.path.join(work, "headless.zrr")
    trace = os.path.join(work, "headless.trace")
    env = dict(os.environ, ZR_FRAME_TRACE=trace)
    subprocess.run([program, "--headless", "--script", script_path, "--clock", clock, "--record", recording],
                   env=env, check=False, stdout=subprocess.DEVNULL)
    return recording, trace


def read_trace(path, text_only=False):
    """The screens of a trace as (micros, key, text): the key is the digest, or the text alone."""
    screens, text = [], ""
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if text_only:
                text = "\n".join(fields[1:])
                screens.append((round(float(fields[0]) * 1000), text, text))
                continue
            if len(fields) > 2:
                text = "\n".join(fields[2:])
            screens.append((int(fields[0]), fields[1], text))
    return screens


def changes(screens):
    """The screens where they change, each with the time it first showed."""
    out = []
    for micros, key, text in screens:
        if not out or out[-1][1] != key:
            out.append((micros, key, text))
    return out


def compare(virtual, real, virtual_origin, real_origin):
    """For every change of the virtual run after its origin: the time from its virtual moment to the
    real run's first screen at or past it. Returns (lateness list of (virtual ms, late ms, text)),
    problem lines)."""
    virtual = [(t - virtual_origin, k, x) for t, k, x in changes(virtual) if t >= virtual_origin]
    real = [(t - real_origin, k, x) for t, k, x in changes(real) if t >= real_origin]
    problems, matched, cursor = [], [], 0
    for t, key, text in real:
        index = next((i for i in range(cursor, len(virtual)) if virtual[i][1] == key), None)
        if index is None:
            if any(v[1] == key for v in virtual):
                continue  # a screen shown again later (a wait's screen drawn once more): no change
            problems.append(f"at {t / 1000:.0f} ms the real run showed a screen the headless run never did:\n{text}")
            break
        matched.append((index, t))
        cursor = index
    lateness = []
    for i, (t, _, text) in enumerate(virtual):
        shown = [rt for index, rt in matched if index >= i]
        if not shown:
            problems.append(f"the change at {t / 1000:.0f} ms never showed in the real run:\n{text}")
            break
        late = min(shown) - t
        lateness.append((t / 1000, late / 1000, text))
    for t, late, text in lateness:
        if abs(late) * 1000 > TOLERANCE_US:
            first_row = next((row for row in text.split("\n") if row.strip()), "")
            problems.append(f"the change at {t:.0f} ms showed {late:+.0f} ms off (\"{first_row.strip()}\")")
    return lateness, problems


def banner_after_enter(screens, polls, origin):
    """Milliseconds from the poll that took the Enter before the final table to its banner."""
    for t, _, text in changes(screens):
        if BANNER in text and t >= origin:
            enter = max(at for at, keys in polls if at <= t and any(k[0] == 13 for k in keys))
            return (t - enter) / 1000
    return None


def main(argv):
    program, recording, trace_path, work = argv[1:5]
    text_only = "--text-only" in argv
    start, polls, end = key_polls(recording)
    if not polls:
        raise SystemExit("timeline: the recording holds no key")
    real = read_trace(trace_path, text_only)
    if "--clock-offset-from" in argv:
        # The j-th key sent was taken by the poll of the j-th key, at or after its sending: each
        # pair bounds the offset from the trace's clock to the recording's from above, and the key
        # taken soonest after its sending bounds it closest.
        sent = [float(line) * 1000 for line in open(argv[argv.index("--clock-offset-from") + 1])]
        taken = [at for at, keys in polls for _ in keys]
        offset = min(at - s for at, s in zip(taken, sent))
        real = [(t + offset, k, x) for t, k, x in real]
    # The title draws one random number a pass of its wait, and the real run made as many passes
    # as its clock gave: the headless run takes the title's key after as many passes, found from the
    # generator's state after the title in the replay of the recording. The start clock on the
    # hundredths below the real one, or nearby ones should the seed (from the clock's ticks) differ.
    wanted = title_random_state(program, work, ["--replay", recording])
    tried = []
    for step in (0, 1, -1, 2, -2):
        clock = clock_text(start - start % 10_000 + step * 10_000)
        tried.append(clock)
        passes = random_steps(title_random_state(program, work, ["--clock", clock], title=True), wanted)
        if passes is None:
            continue
        headless_recording, headless_trace = run_headless(program, work, headless_script(polls, passes), clock)
        _, headless_polls, headless_end = key_polls(headless_recording)
        if headless_end == end:
            break
    else:
        print(f"timeline: no headless run of the recorded keys plays the same game (clocks {', '.join(tried)})")
        return 1
    virtual = read_trace(headless_trace)
    if text_only:
        virtual = [(t, x, x) for t, _, x in virtual]
    lateness, problems = compare(virtual, real, headless_polls[0][0], polls[0][0])
    lates = sorted(late for _, late, _ in lateness)
    median = lates[len(lates) // 2] if lates else 0
    print(f"timeline: {len(lateness)} screen changes; off by {lates[0]:+.0f} to {lates[-1]:+.0f} ms, median "
          f"{median:+.0f} ms (tolerance {TOLERANCE_US / 1000:.0f} ms); the headless run started at {clock}")
    banner = banner_after_enter(real, polls, polls[0][0])
    if banner is not None:
        print(f"timeline: the final table's banner {banner:.0f} ms after the Enter")
    for line in problems[:MAX_PROBLEMS_SHOWN]:
        print("timeline: " + line)
    if len(problems) > MAX_PROBLEMS_SHOWN:
        print(f"timeline: and {len(problems) - MAX_PROBLEMS_SHOWN} more")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
