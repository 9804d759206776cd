// The sound: one audio context for the page's whole life, started at the first click, tap or key
// (browsers allow sound only from then on) and never made again; it is suspended after a second
// of silence and resumed by the next sound. A context that cannot start is said once, on the page.
//
// Until the audio runs, and when it cannot, the units are timed by the game's clock and dropped.
// The program's frames are those of the audio context moved by `frameOffset`; while the context
// is suspended they run on the game's clock from where the context stopped.
const RATE = 48000;
// A running audio context costs a few per cent of a core even when it plays silence.
const QUIET_BEFORE_SUSPEND_MS = 1000;
// A browser without a working audio device may never start the context: said after this long.
const AUDIO_START_MS = 3000;

let audio = null;          // { context, node } once it runs
let audioContext = null;   // the one context, from the first click, tap or key on
let audioStarting = false;
let frameOffset = 0;       // our frames minus the audio context's
let fallbackShift = 0;     // our frames minus the game clock's, while the context does not run
let suspended = false;     // suspended by us after a second of silence
let resuming = false;
let pending = [];          // units posted while the context was suspended
let lastPostMs = 0;
let audioContexts = 0;     // made by this page, for its tests

function running() {
  return audio !== null && !suspended && audio.context.state === 'running';
}

function fallbackFrame() {
  return Math.round((nowMs() * RATE) / 1000) + fallbackShift;
}

function audioFrame() {
  if (running()) return Math.round(audio.context.currentTime * RATE) + frameOffset;
  return fallbackFrame();
}

function send(frame, samples) {
  audio.node.port.postMessage({ frame: frame - frameOffset, samples }, [samples.buffer]);
}

function audioPost(frame, samples) {
  if (!audio) return;
  const copy = new Int16Array(samples);
  lastPostMs = performance.now();
  if (running()) {
    send(frame, copy);
    return;
  }
  pending.push({ frame, samples: copy, clock: audioFrame() });
  if (suspended && !resuming) {
    resuming = true;
    audio.context.resume().then(() => {
      // The clock goes on from where it was when the first unit held back was posted, so that every
      // unit is as far ahead of it as when it was rendered: the program renders the unit after a
      // tone only once the tone is over, and in time only with that lead.
      frameOffset = pending[0].clock - Math.round(audio.context.currentTime * RATE);
      suspended = false;
      resuming = false;
      for (const unit of pending) send(unit.frame, unit.samples);
      pending = [];
    });
  }
}

function suspendWhenQuiet() {
  if (!running() || performance.now() - lastPostMs < QUIET_BEFORE_SUSPEND_MS) return;
  fallbackShift = audioFrame() - Math.round((nowMs() * RATE) / 1000);
  suspended = true;
  audio.context.suspend();
}

function workletUrl() {
  const inline = document.getElementById('zelto-race-worklet');
  if (!inline) return 'audio_worklet.js';
  // A page opened from disk can load a worklet from a data: address, not from a blob: one.
  return 'data:text/javascript,' + encodeURIComponent(inline.textContent);
}

// Called at every click, tap and key: the first makes the context; while it has not started, a
// later one asks it again (a browser lets it start only in the handler of such an event).
function startAudio() {
  if (audioContext) {
    if (audioStarting && audioContext.state !== 'running') audioContext.resume();
    return;
  }
  if (audioStarting) return;
  audioStarting = true;
  setUpAudio().finally(() => {
    audioStarting = false;
  });
}

async function setUpAudio() {
  let context = null;
  try {
    if (!window.AudioContext || !window.AudioWorkletNode) throw new Error('Web Audio');
    context = audioContext = new AudioContext({ sampleRate: RATE, latencyHint: 'interactive' });
    ++audioContexts;
    // At any other rate a unit of 1/400 s is not a whole number of samples.
    if (context.sampleRate !== RATE) throw new Error(words.wrongRate(context.sampleRate));
    await context.audioWorklet.addModule(workletUrl());
    const node = new AudioWorkletNode(context, 'zelto-race-speaker', { numberOfInputs: 0, outputChannelCount: [1] });
    node.connect(context.destination);
    if (context.state !== 'running') {
      const stalled = setTimeout(() => showNotice(words.noSound(words.audioStalled)), AUDIO_START_MS);
      await context.resume();
      clearTimeout(stalled);
      showNotice('');
    }
    frameOffset = fallbackFrame() - Math.round(context.currentTime * RATE);
    audio = { context, node };
    lastPostMs = performance.now();
  } catch (error) {
    if (context) context.close();
    showNotice(words.noSound(error.message));
  }
}
