// The page around the program: its clock and waits, the picture, full screen, the loading line,
// "play again" and the game's recording to download once the program has ended, a recording to
// open and watch, and offline play. The program itself is the WebAssembly module (zelto-race.js);
// the page's words, layout, sound and keys are in page_words.js, page_layout.js, page_audio.js
// and page_keys.js, put before this file into one script.
const ended = document.getElementById('ended');
const loading = document.getElementById('loading');
const notice = document.getElementById('notice');
// A desynchronized context hands its frames to the browser's compositor by itself, as a surface
// of its own: a change of the picture costs no style, layout, paint or commit of the page, which
// in a browser that composites in software is most of what a blink or cursor phase costs.
// Browsers that do not know the option ignore it.
const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
// The program's picture as it came, and on a canvas of its own once it is drawn larger.
const image = new ImageData(WIDTH, HEIGHT);
const source = document.createElement('canvas');
source.width = WIDTH;
source.height = HEIGHT;
const sourceContext = source.getContext('2d', { alpha: false });
let module = null;

// --- Clock and waits. The game's clock stands still while the page is hidden.
// It stands still as well while paused by the Pause key, until the next key.
let paused = false;
let stoppedSince = document.hidden ? performance.now() : null;
let stoppedTotal = 0;
let waiter = null;

function stopped() {
  return document.hidden || paused;
}

function nowMs() {
  return (stoppedSince === null ? performance.now() : stoppedSince) - stoppedTotal;
}

function stopOrGo() {
  if (stopped()) {
    if (stoppedSince === null) stoppedSince = performance.now();
  } else if (stoppedSince !== null) {
    stoppedTotal += performance.now() - stoppedSince;
    stoppedSince = null;
    resume(true);
  }
}

// The program goes on in a task of its own, a message rather than a timer: browsers stretch a
// timer set from within timers to 4 ms at least, and waits of a millisecond or two must hold.
const wakeChannel = new MessageChannel();
let wakeUpNext = null;
wakeChannel.port1.onmessage = () => {
  const wakeUp = wakeUpNext;
  wakeUpNext = null;
  if (wakeUp) wakeUp();
};

function resume(byEvent) {
  const w = waiter;
  if (!w || stopped() || (!byEvent && !w.due)) return;
  waiter = null;
  clearTimeout(w.timer);
  wakeUpNext = w.wakeUp;
  wakeChannel.port2.postMessage(0);
}

function wait(timeoutMs, wakeUp) {
  suspendWhenQuiet();
  const w = { wakeUp, due: false, timer: 0 };
  w.timer = setTimeout(() => {
    w.due = true;
    resume(false);
  }, timeoutMs);
  waiter = w;
}

document.addEventListener('visibilitychange', stopOrGo);

// --- Picture.
let firstFrame = true;
let shownBorder = -1;

// Rows `top` to `bottom` - 1 of the program's picture onto the canvas, each pixel a block of
// view.across x view.down.
function draw(top, bottom) {
  if (view.across === 1 && view.down === 1) {
    context.putImageData(image, 0, 0, 0, top, WIDTH, bottom - top);
    return;
  }
  sourceContext.putImageData(image, 0, 0, 0, top, WIDTH, bottom - top);
  context.drawImage(source, 0, top, WIDTH, bottom - top,
    0, top * view.down, WIDTH * view.across, (bottom - top) * view.down);
}

onViewChange = () => {
  canvas.width = WIDTH * view.across;
  canvas.height = HEIGHT * view.down;
  context.imageSmoothingEnabled = false;
  if (!firstFrame) draw(0, HEIGHT);
};

// The picture's rows `top` to `bottom` - 1 changed (none: only the border colour did).
function show(rgba, borderRgb, top, bottom) {
  if (bottom > top) {
    image.data.set(rgba.subarray(top * WIDTH * 4, bottom * WIDTH * 4), top * WIDTH * 4);
    draw(top, bottom);
  }
  if (borderRgb !== shownBorder) {
    shownBorder = borderRgb;
    document.body.style.backgroundColor = '#' + borderRgb.toString(16).padStart(6, '0');
  }
  if (firstFrame) {
    firstFrame = false;
    loading.hidden = true;
    performance.mark('zelto-race-first-frame');
  }
}

// A line of the page's about the page itself (the sound), shown until it changes.
function showNotice(text) {
  if (notice.textContent === text && notice.hidden === !text) return;
  notice.textContent = text;
  notice.hidden = !text;
  layOut();
}

// Alt+S: the picture as the program made it, as a PNG file named after the local time.
function savePicture() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const name = `zelto-race-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
    `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.png`;
  sourceContext.putImageData(image, 0, 0);
  source.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, 'image/png');
}

// --- Full screen: there the keyboard is locked where the browser allows it, so that Esc,
// Ctrl+T and Ctrl+W reach the game.
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  const request = document.documentElement.requestFullscreen;
  if (!request) return;
  request.call(document.documentElement).then(() => {
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
  }).catch(() => {});
}
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  layOut();
});
for (const button of document.querySelectorAll('.fullscreen')) button.addEventListener('click', toggleFullscreen);
document.getElementById('aspect').addEventListener('click', () => setSquarePixels(!squarePixels));

// --- The program: a game, recorded, or the replay of a recording; one at a time.
const download = document.getElementById('download');
const message = document.getElementById('message');
const opener = document.getElementById('open');
let current = null;  // the run in progress: a promise of its exit status

function start(call) {
  ended.hidden = true;
  window.zeltoRace.exitStatus = null;
  focusKeys();
  current = Promise.resolve(call()).then((status) => {
    current = null;
    window.zeltoRace.exitStatus = status;
    const line = module.UTF8ToString(module._zr_message());
    message.textContent = words.ended[status] && line ? `${words.ended[status]} (${line})` : words.ended[status] || line;
    message.hidden = message.textContent === '';
    offerRecording();
    ended.hidden = false;
    document.getElementById('again').focus({ preventScroll: true });
    return status;
  });
  return current;
}

function run() {
  return start(() => module.ccall('zr_run', 'number', [], [], { async: true }));
}

// The last game's recording, as a file of the program's --replay format.
function offerRecording() {
  const size = module._zr_recording_size();
  if (download.href) URL.revokeObjectURL(download.href);
  download.hidden = size === 0;
  if (size === 0) return;
  const pointer = module._zr_recording_data();
  download.href = URL.createObjectURL(new Blob([module.HEAPU8.slice(pointer, pointer + size)],
    { type: 'application/octet-stream' }));
}

async function replay(bytes) {
  if (current) {
    module._zr_stop();
    resume(true);
    await current;
  }
  const pointer = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, pointer);
  return start(() => Promise.resolve(module.ccall('zr_replay', 'number', ['number', 'number'], [pointer, bytes.length],
    { async: true })).finally(() => module._free(pointer)));
}

document.getElementById('again').addEventListener('click', run);
opener.addEventListener('change', async () => {
  const file = opener.files[0];
  opener.value = '';
  if (file && module) replay(new Uint8Array(await file.arrayBuffer()));
});

// --- Loading: the WebAssembly streams in and compiles as it comes, with its progress on the
// loading line; the single file holds it inline.
const embedded = document.getElementById('zelto-race-wasm');
const wasmBytes = Number(document.querySelector('meta[name="zelto-race-wasm-bytes"]').content);

function loadFailed(error) {
  loading.textContent = words.loadFailed(error.message);
  loading.classList.add('failed');
  loading.hidden = false;
}

// The program's WebAssembly, compiled as it streams in, while the page sets itself up.
async function compileWasm() {
  const response = await fetch('zelto-race.wasm', { credentials: 'same-origin' });
  if (!response.ok) throw new Error(`zelto-race.wasm: ${response.status} ${response.statusText}`);
  let received = 0;
  let shown = -1;
  const counted = response.body.pipeThrough(new TransformStream({
    transform(chunk, controller) {
      received += chunk.byteLength;
      const percent = Math.min(100, Math.floor((100 * received) / wasmBytes));
      if (percent !== shown) loading.textContent = words.loading((shown = percent));
      controller.enqueue(chunk);
    },
  }));
  return WebAssembly.compileStreaming(new Response(counted, { headers: { 'content-type': 'application/wasm' } }));
}

const settings = {
  page: { nowMs, wait, show, audioFrame, audioPost },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
if (embedded) {
  const text = atob(embedded.textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  settings.wasmBinary = bytes;
} else {
  const compiled = compileWasm();
  settings.instantiateWasm = (imports, receive) => {
    compiled.then((wasm) => WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm)))
      .catch(loadFailed);
    return {};
  };
}

// For the page's tests and tools: the exit status once the program ends, the program's last
// message, the screen's characters, and what the audio did.
window.zeltoRace = {
  exitStatus: null,
  gameClockMs: nowMs,
  message: () => (module ? module.UTF8ToString(module._zr_message()) : ''),
  screenText: () => (module ? module.UTF8ToString(module._zr_screen_text()) : ''),
  audioRunning: () => audio !== null && (running() || suspended),
  audioContexts: () => audioContexts,
  record: (on) => audio && audio.node.port.postMessage({ record: on }),
  recorded: () => new Promise((resolve) => {
    if (!audio) return resolve([]);
    audio.node.port.onmessage = (event) => resolve(event.data.recorded);
    audio.node.port.postMessage({ report: true });
  }),
};

// The game's keys wait for the game.
const gameControls = document.querySelectorAll('[data-key], #open');
function enableGameControls(on) {
  for (const control of gameControls) control.disabled = !on;
}

applyWords();
enableGameControls(false);
controls.hidden = false;
loading.textContent = words.loading(0);
loading.hidden = false;
layOut();
focusKeys();
// This script comes before the program's, so that the loading line shows while that loads too.
function startProgram() {
  ZeltoRace(settings).then((instance) => {
    module = instance;
    enableGameControls(true);
    run();
  }, loadFailed);
}
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startProgram);
else startProgram();

// Served over http(s), the page keeps its files for offline play; opened from disk it needs none.
if (!embedded && 'serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => navigator.serviceWorker.register('service_worker.js')
    .catch((error) => console.warn(`zelto-race: no offline play: ${error.message}`)));
}
