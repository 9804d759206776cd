// What the worklet received, checked for the game's sounds: the hoof beats of a race (a tone of
// 500 Hz for 11 units, 1320 samples at 48 kHz, followed without a gap by one of 200 Hz for 11
// units) and the bell (800 Hz for 0.1 s).
const UNIT = 120;
const TONE = 11 * UNIT;

// Units received, joined into runs of consecutive frames.
export function runs(units) {
  const sorted = [...units].sort((a, b) => a.frame - b.frame);
  const result = [];
  let current = null;
  for (const unit of sorted) {
    if (current && unit.frame === current.end) {
      current.samples.push(...unit.samples);
      current.end += unit.samples.length;
    } else {
      current = { frame: unit.frame, end: unit.frame + unit.samples.length, samples: [...unit.samples] };
      result.push(current);
    }
  }
  return result;
}

// The lengths between sign changes of `samples` from `from` to `to`, the partial ones at the ends left out.
function halfPeriods(samples, from, to) {
  const changes = [];
  for (let i = from + 1; i < to; ++i) if (Math.sign(samples[i]) !== Math.sign(samples[i - 1])) changes.push(i);
  const lengths = [];
  for (let i = 1; i < changes.length; ++i) lengths.push(changes[i] - changes[i - 1]);
  return lengths;
}

// Whether a run starts with the hoof beat pair: every sample sounding for 22 units (no gap), half
// periods of 48 samples in the first 11 units and of 120 in the next 11.
export function isHoofPair(run) {
  const s = run.samples;
  if (s.length < 2 * TONE) return false;
  for (let i = 0; i < 2 * TONE; ++i) if (s[i] === 0) return false;
  const high = halfPeriods(s, 0, TONE);
  const low = halfPeriods(s, TONE + 1, 2 * TONE);
  // The phase runs on in floating point: a half period may come out one sample longer or shorter.
  const near = (n, period) => Math.abs(n - period) <= 1;
  return high.length >= 24 && high.every((n) => near(n, 48)) && low.length >= 9 && low.every((n) => near(n, 120));
}

// Whether a run is the bell: 800 Hz (half periods of 30 samples) for 0.1 s.
export function isBell(run) {
  const halves = halfPeriods(run.samples, 0, run.samples.length);
  return Math.abs(run.samples.length - 4800) <= 240 && halves.length >= 150 && halves.every((n) => Math.abs(n - 30) <= 1);
}
