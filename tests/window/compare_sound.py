#!/usr/bin/python3
"""Compares two recordings of the game's speaker made by SDL's disk audio driver during a race.

usage: compare_sound.py FIRST.raw SECOND.raw

The races themselves may differ (each run draws its own horses' moves), but not how their sound is
laid out: in both, every hoof pair (500 then 200 Hz) sounds as one stretch without a gap, every
stretch of hoof tones starts at the same sample of the device buffer, and the fanfare's thirteen
notes come at the same distances from its first one and at the same samples of the buffer.
Exit status 0 when they agree.
"""
import array
import sys

import analyse_audio

DEVICE_SAMPLES = analyse_audio.DEVICE_SAMPLES
SLACK_SAMPLES = 4  # where the analysis puts a tone's edge may move by a sample or two with its phase


def read(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder == "big":
        samples.byteswap()
    return samples, analyse_audio.tones(samples)


def layout(samples, found):
    """The hoof pairs (count, how many in one stretch), the device-buffer samples that hoof
    stretches start at, and the fanfare's notes as (Hz, distance from its first note, buffer sample)."""
    near = analyse_audio.near
    pairs = [(a, b) for a, b in zip(found, found[1:]) if near(a["hz"], 500, 0.02) and near(b["hz"], 200, 0.02)]
    # A pair that SDL's queue ran dry in (the program came late to feed it) was queued as one stretch.
    joined = sum(1 for a, b in pairs if a["stretch"] == b["stretch"] or analyse_audio.queue_ran_dry(samples, a, b))
    onsets = sorted({a["start"] % DEVICE_SAMPLES for a, _ in pairs})
    fanfare = None
    notes = analyse_audio.FANFARE
    for i in range(len(found) - len(notes) + 1):
        if all(near(found[i + k]["hz"], hz, 0.02) for k, hz in enumerate(notes)):
            run = found[i:i + len(notes)]
            fanfare = [(hz, t["start"] - run[0]["start"], t["start"] % DEVICE_SAMPLES) for hz, t in zip(notes, run)]
    return len(pairs), joined, onsets, fanfare


def main(argv):
    first, second = (layout(*read(path)) for path in argv[1:3])
    ok = True
    for name, (pairs, joined, onsets, fanfare) in zip(argv[1:3], (first, second)):
        print(f"{name}: {pairs} hoof pairs, {joined} without a gap, starting at sample(s) {onsets} of "
              f"the {DEVICE_SAMPLES}-sample buffer; fanfare {'found' if fanfare else 'not found'}")
        if pairs == 0 or joined != pairs or fanfare is None:
            ok = False
    if first[2] != second[2]:
        print(f"the hoof stretches start at other samples of the buffer: {first[2]} and {second[2]}")
        ok = False
    if first[3] and second[3]:
        for (hz, at_a, in_a), (_, at_b, in_b) in zip(first[3], second[3]):
            if abs(at_a - at_b) > SLACK_SAMPLES or min(abs(in_a - in_b), DEVICE_SAMPLES - abs(in_a - in_b)) > SLACK_SAMPLES:
                print(f"the fanfare's {hz} Hz note: {at_a} samples after its first note at buffer sample {in_a}, "
                      f"and {at_b} at {in_b}")
                ok = False
    print("the two races sound alike" if ok else "the two races do not sound alike")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
