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

// Whether `samples` sound for 11 units from `from` on, without a gap, as a tone of half periods
// `half` (at least `least` of them whole). The phase runs on in floating point: a half period
// may come out one sample longer or shorter.
function isTone(samples, from, half, least) {
  if (samples.length < from + TONE) return false;
  for (let i = from; i < from + TONE; ++i) if (samples[i] === 0) return false;
  const halves = halfPeriods(samples, from + 1, from + TONE);
  return halves.length >= least && halves.every((n) => Math.abs(n - half) <= 1);
}

const isHigh = (samples, from) => isTone(samples, from, 48, 24);
const isLow = (samples, from) => isTone(samples, from, 120, 9);

// Whether a run starts with the hoof beat pair: 500 Hz for 11 units, then at once 200 Hz for 11.
export function isHoofPair(run) {
  return isHigh(run.samples, 0) && isLow(run.samples, TONE);
}

// The hoof beat pairs among `list` (from runs()): those back to back, and those whose 200 Hz tone
// came apart, as the next run. A page that wakes later than the second tone's follow-on time
// (12.5 ms) starts that tone a few units after the audio clock, as sound that fell behind does.
export function hoofPairs(list) {
  const pairs = { together: 0, apart: 0 };
  list.forEach((run, i) => {
    if (isHoofPair(run)) ++pairs.together;
    else if (run.samples.length === TONE && isHigh(run.samples, 0) && i + 1 < list.length && isLow(list[i + 1].samples, 0)) ++pairs.apart;
  });
  return pairs;
}

// How many bells (800 Hz, half periods of 30 samples, for 0.1 s) the runs make together. A bell
// may come in pieces: a page that falls behind the audio clock places the rest of it a few units
// ahead. Runs of any other pitch count for nothing, so a bell cut short or out of pitch falls
// short of 1, and two bells make 2.
export function bells(list) {
  let samples = 0;
  for (const run of list) {
    const halves = halfPeriods(run.samples, 0, run.samples.length);
    if (halves.length >= 2 && halves.every((n) => Math.abs(n - 30) <= 1)) samples += run.samples.length;
  }
  return samples / 4800;
}

// Whether `count` (from bells()) is one bell, its length within 5%.
export const isOneBell = (count) => Math.abs(count - 1) <= 0.05;

// The places where a tone breaks off, in the units as received: a unit that ends still sounding
// (its last sample not 0: the tone has not ramped down) whose next unit does not start where it
// ends, and a unit that came after its first frame had played. The last unit received is left
// out: the recording may end in the middle of a tone.
export function toneGaps(units) {
  const sorted = [...units].sort((a, b) => a.frame - b.frame);
  let gaps = sorted.filter((unit) => unit.frame < unit.at).length;
  for (let i = 0; i + 1 < sorted.length; ++i) {
    const unit = sorted[i];
    if (unit.samples[unit.samples.length - 1] !== 0 && sorted[i + 1].frame !== unit.frame + unit.samples.length) ++gaps;
  }
  return gaps;
}
