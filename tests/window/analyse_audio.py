#!/usr/bin/python3
"""Finds the tones in a recording of the game's speaker and checks the race's sounds.

usage: analyse_audio.py RAW [--tail SECONDS] [--hoof] [--fanfare] [--pause SECONDS] [--list]

RAW holds signed 16-bit mono samples at 48 kHz (SDL's disk audio driver). A tone is a run of
half periods of a square wave of about the same length; its start and end are where the wave
crosses half its full height. --hoof checks for hoof tones of 500 and 200 Hz lasting 11 units
(27.5 ms), each low one straight after its high one without a silent sample; --fanfare finds
the fanfare's thirteen notes and checks that its first G's onset to its last G's end lasts 1863
units (4.6575 s) within 2 ms; --pause checks that the longest silence
between two hoof tones lasts the pause (SECONDS, measured by the caller from the outside) and at
most the 0.4 s from one frame's tones to the next's more, give or take 0.2 s. Exit status 0 when the checks
hold. --tail reads only the last SECONDS of the recording: a cheap look while it still grows.
"""
import array
import sys

RATE = 48000
UNIT = RATE / 400
DEVICE_SAMPLES = 144  # the disk driver's buffer (AudioOutput::kDiskDriverSamples)
FANFARE = [1568, 1568, 1568, 1568, 1319, 1397, 1568, 1319, 1397, 1568, 1319, 1397, 1568]
FANFARE_UNITS = 1863


def half_periods(samples, threshold):
    """Runs of loud samples of one sign: (start, length, sign)."""
    runs = []
    start = None
    sign = 0
    for i, s in enumerate(samples):
        current = 1 if s > threshold else -1 if s < -threshold else 0
        if current != sign:
            if sign != 0:
                runs.append((start, i - start, sign))
            start, sign = i, current
    if sign != 0:
        runs.append((start, len(samples) - start, sign))
    return runs


def tones(samples):
    peak = max((abs(s) for s in samples), default=0)
    if peak == 0:
        return []
    runs = half_periods(samples, peak // 2)
    # Loud stretches: runs that follow each other without silence between them.
    stretches = []
    for run in runs:
        if stretches and stretches[-1][-1][0] + stretches[-1][-1][1] == run[0]:
            stretches[-1].append(run)
        else:
            stretches.append([run])
    result = []
    for number, stretch in enumerate(stretches):
        # Within a stretch a new tone begins where a half period differs from the last one by more
        # than a quarter; the runs cut by the ramps at the stretch's ends belong to their tone.
        groups = [[stretch[0]]]
        for run in stretch[1:]:
            last = groups[-1][-1][1]
            established = len(groups[-1]) >= 3
            if established and not (0.8 * last <= run[1] <= 1.25 * last):
                groups.append([run])
            else:
                groups[-1].append(run)
        # A few short runs at the very end are the ramp down of the tone before them.
        while len(groups) > 1 and len(groups[-1]) < 3:
            groups[-2].extend(groups.pop())
        for index, group in enumerate(groups):
            # The half periods inside the group, without the ones cut at its edges, give the pitch.
            inner = group[1:-1] if len(group) > 4 else group
            if len(inner) < 2:
                continue
            hz = RATE * len(inner) / (2.0 * sum(length for _, length, _ in inner))
            start = group[0][0]
            end = group[-1][0] + group[-1][1]
            # Between two tones without a pause the change lies inside the run that spans it.
            if index > 0:
                start = group[0][0] + group[0][1] // 2
            if index + 1 < len(groups):
                end = group[-1][0] + group[-1][1] // 2
            result.append({"start": start, "end": end, "hz": hz, "stretch": number})
    return result


def queue_ran_dry(samples, a, b):
    """Whether the silence between tones a and b is SDL's own: its queue ran dry while the program
    was late to feed it, and the device filled the rest of its buffer with silence, so the sound
    goes on at the start of a buffer. A silence the program queued ends anywhere in a buffer."""
    end = b["start"]
    while end > a["end"] and samples[end - 1] != 0:
        end -= 1  # back over the ramp up to the silence's end
    return end % DEVICE_SAMPLES == 0


def near(value, target, share):
    return abs(value - target) <= target * share


def main():
    args = sys.argv[1:]
    with open(args[0], "rb") as f:
        if "--tail" in args:
            tail = 2 * int(RATE * float(args[args.index("--tail") + 1]))
            # From the start of a device buffer, so that the samples keep their place in the buffers.
            f.seek(max(f.seek(0, 2) - tail, 0) // (2 * DEVICE_SAMPLES) * (2 * DEVICE_SAMPLES))
        samples = array.array("h")
        samples.frombytes(f.read())
    if sys.byteorder == "big":
        samples.byteswap()
    found = tones(samples)
    ok = True
    if "--list" in args:
        for t in found:
            print(f"{t['start'] / RATE:10.4f} s  {1000 * (t['end'] - t['start']) / RATE:9.2f} ms  {t['hz']:8.1f} Hz")
    if "--hoof" in args:
        for hz in (500, 200):
            lengths = [(t["end"] - t["start"]) / UNIT for t in found if near(t["hz"], hz, 0.02)]
            good = [u for u in lengths if abs(u - 11) <= 1]
            print(f"hoof {hz} Hz: {len(lengths)} tones, {len(good)} of 11 units")
            ok = ok and len(good) > 0
        gaps = []
        dry = 0
        for a, b in zip(found, found[1:]):
            if near(a["hz"], 500, 0.02) and near(b["hz"], 200, 0.02):
                # Tones in one loud stretch follow each other without a silent sample.
                if a["stretch"] != b["stretch"] and queue_ran_dry(samples, a, b):
                    dry += 1
                else:
                    gaps.append(0.0 if a["stretch"] == b["stretch"] else (b["start"] - a["end"]) * 1000 / RATE)
        if gaps:
            print(f"silence from 500 to 200 Hz: {min(gaps):.2f} to {max(gaps):.2f} ms over {len(gaps)} pairs"
                  f" (and {dry} where SDL's queue ran dry)")
            # The low tone is queued with the high one and follows it without a break.
            ok = ok and max(gaps) == 0
    if "--pause" in args:
        pause = float(args[args.index("--pause") + 1])
        hoof = [t for t in found if near(t["hz"], 500, 0.02) or near(t["hz"], 200, 0.02)]
        longest = max(((b["start"] - a["end"]) / RATE for a, b in zip(hoof, hoof[1:])), default=0.0)
        print(f"longest silence between hoof tones: {longest:.3f} s, the pause lasted {pause:.3f} s")
        ok = ok and pause - 0.2 <= longest <= pause + 0.6
    if "--fanfare" in args:
        match = None
        for i in range(len(found) - len(FANFARE) + 1):
            if all(near(found[i + k]["hz"], hz, 0.02) for k, hz in enumerate(FANFARE)):
                match = found[i:i + len(FANFARE)]
        if match is None:
            print("fanfare: not found")
            ok = False
        else:
            length = (match[-1]["end"] - match[0]["start"]) / RATE
            want = FANFARE_UNITS / 400
            print(f"fanfare: first G at {match[0]['start'] / RATE:.4f} s, lasts {length:.5f} s (want {want:.5f} s), "
                  f"G at {match[0]['hz']:.1f} Hz")
            ok = ok and abs(length - want) <= 0.002 and near(match[0]["hz"], 1568, 0.01)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
