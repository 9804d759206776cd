// The page around the program: the canvas at a whole-number scale, the keyboard and the text
// input, the audio worklet, full screen, the page's own keys, "play again" and the game's
// recording to download once the program has ended, and a recording to open and watch. The
// program itself is the WebAssembly module (zelto-race.js).
'use strict';

(function () {
  const WIDTH = 640;
  const HEIGHT = 400;
  const RATE = 48000;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const keys = document.getElementById('keys');
  const ended = document.getElementById('ended');
  // A desynchronized context hands its frames to the browser's compositor by itself, as a surface
  // of its own: a change of the picture costs no style, layout, paint or commit of the page, which
  // in a browser that composites in software is most of what a blink or cursor phase costs.
  // Browsers that do not know the option ignore it.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const image = context.createImageData(WIDTH, HEIGHT);

  // --- Clock and waits. The game's clock stands still while the page is hidden.
  // It stands still as well while paused by the Pause key, until the next key.
  let paused = false;
  let stoppedSince = document.hidden ? performance.now() : null;
  let stoppedTotal = 0;
  let waiter = null;
  let module = null;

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
  // The picture's rows `top` to `bottom` - 1 changed (none: only the border colour did).
  let shownBorder = -1;
  function show(rgba, borderRgb, top, bottom) {
    if (bottom > top) {
      image.data.set(rgba.subarray(top * WIDTH * 4, bottom * WIDTH * 4), top * WIDTH * 4);
      context.putImageData(image, 0, 0, 0, top, WIDTH, bottom - top);
    }
    if (borderRgb !== shownBorder) {
      shownBorder = borderRgb;
      document.body.style.backgroundColor = '#' + borderRgb.toString(16).padStart(6, '0');
    }
    if (firstFrame) {
      firstFrame = false;
      performance.mark('zelto-race-first-frame');
    }
  }

  // The largest whole-number scale at which the 4:3 picture (400 rows over 480) fits, in device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio;
    const height = stage.clientHeight * ratio;
    const scale = Math.max(1, Math.floor(Math.min(width / WIDTH, height / 480)));
    canvas.style.width = (WIDTH * scale) / ratio + 'px';
    canvas.style.height = (480 * scale) / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  // --- Sound. Until the audio runs (browsers allow it only after a click or a key), and when it
  // cannot, the units are timed by the game's clock and dropped. The program's frames are those of
  // the audio context moved by `frameOffset`; while the context is suspended they run on the
  // game's clock from where the context stopped.
  let audio = null;
  let audioStarting = false;
  let frameOffset = 0;      // our frames minus the audio context's
  let fallbackShift = 0;    // our frames minus the game clock's, while the context does not run
  let suspended = false;    // suspended by us after a second of silence
  let resuming = false;
  let pending = [];         // units posted while the context was suspended
  let lastPostMs = 0;

  // A running audio context costs a few per cent of a core even when it plays silence: after a
  // second without sound it is suspended, and the next unit posted resumes it.
  const QUIET_BEFORE_SUSPEND_MS = 1000;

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
    pending.push({ frame, samples: copy });
    if (suspended && !resuming) {
      resuming = true;
      audio.context.resume().then(() => {
        // The units held back start two render quanta from now, one after another as rendered.
        frameOffset = pending[0].frame - (Math.round(audio.context.currentTime * RATE) + 256);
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

  async function startAudio() {
    if (audio || audioStarting || !window.AudioContext || !window.AudioWorkletNode) return;
    audioStarting = true;
    try {
      const ac = new AudioContext({ sampleRate: RATE, latencyHint: 'interactive' });
      // At any other rate a unit of 1/400 s is not a whole number of samples: stay silent.
      if (ac.sampleRate !== RATE) {
        ac.close();
        return;
      }
      await ac.audioWorklet.addModule(workletUrl());
      const node = new AudioWorkletNode(ac, 'zelto-race-speaker', { numberOfInputs: 0, outputChannelCount: [1] });
      node.connect(ac.destination);
      if (ac.state !== 'running') await ac.resume();
      frameOffset = fallbackFrame() - Math.round(ac.currentTime * RATE);
      audio = { context: ac, node };
      lastPostMs = performance.now();
    } catch (error) {
      audio = null;
    } finally {
      audioStarting = false;
    }
  }

  // --- Keys. Keys that type leave their character to the text input, which also takes what dead
  // keys, input methods and on-screen keyboards compose.
  function flags(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState('AltGraph') ? 8 : 0) | (event.getModifierState('NumLock') ? 16 : 0) |
      (event.getModifierState('CapsLock') ? 32 : 0) | (event.repeat ? 64 : 0);
  }

  // Calls into the program while it waits go straight to its exports: ccall would take them for
  // a part of the wait in progress.
  function withText(text, call) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    try {
      return call(pointer);
    } finally {
      module._free(pointer);
    }
  }

  const MODIFIERS = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'ScrollLock'];

  function setPaused(on) {
    paused = on;
    document.title = on ? 'Zelto Race (in pausa)' : 'Zelto Race';
    stopOrGo();
  }

  // Alt+S: the picture on the canvas as a PNG file, named after the local time.
  function savePicture() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const name = `zelto-race-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.png`;
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  function onKeyDown(event) {
    startAudio();
    if (paused) {
      // The key that ends a pause goes no further; modifiers alone do not end it.
      event.preventDefault();
      if (!MODIFIERS.includes(event.key)) setPaused(false);
      return;
    }
    if (!module || event.isComposing || event.keyCode === 229) return;
    const action = withText(event.code, (code) => withText(event.key, (key) => module._zr_key_down(code, key, flags(event))));
    if (action === 1) {
      event.preventDefault();
      resume(true);
    } else if (action === 2) {
      event.preventDefault();
      toggleFullscreen();
    } else if (action === 4) {
      event.preventDefault();
      savePicture();
    } else if (action === 5) {
      event.preventDefault();
      setPaused(true);
    }
  }

  // The text input holds one zero-width space, selected: with a range selected it has no caret,
  // whose blinking (invisible as it is) would make the browser paint the page twice a second.
  // Typing replaces the selection; the space is taken out of what comes.
  const FILLER = '\u200b';
  function hideCaret() {
    if (keys.value !== FILLER) keys.value = FILLER;
    if (keys.selectionStart !== 0 || keys.selectionEnd !== 1) keys.setSelectionRange(0, 1);
  }

  function takeText() {
    const text = keys.value.split(FILLER).join('');
    hideCaret();
    if (text && module) {
      withText(text, (pointer) => module._zr_text(pointer));
      resume(true);
    }
  }

  document.addEventListener('keydown', onKeyDown, true);
  keys.addEventListener('input', (event) => {
    if (!event.isComposing) takeText();
  });
  keys.addEventListener('compositionend', takeText);
  // A click or a tap on the input, or the focus coming back, may leave a caret.
  keys.addEventListener('focus', hideCaret);
  keys.addEventListener('pointerup', hideCaret);
  keys.addEventListener('click', hideCaret);
  hideCaret();

  // The text input holds the focus; a tap on the picture focuses it, which raises an on-screen keyboard.
  function focusKeys() {
    keys.focus({ preventScroll: true });
  }
  stage.addEventListener('pointerdown', (event) => {
    startAudio();
    if (event.target !== keys) event.preventDefault();
    focusKeys();
  });

  // The page's own keys: they must not take the focus from the text input.
  function pageKey(id, character, scanCode, shift) {
    const button = document.getElementById(id);
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      startAudio();
      if (module) module._zr_press(character, scanCode, shift);
      resume(true);
      focusKeys();
    });
  }
  pageKey('key-enter', 13, 28, 0);
  pageKey('key-esc', 27, 1, 0);
  pageKey('key-break', 0, 70, 2);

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
    fit();
  });
  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.addEventListener('pointerdown', (event) => event.preventDefault());
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    focusKeys();
  });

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
      message.textContent = module.UTF8ToString(module._zr_message());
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

  const settings = {
    page: { nowMs, wait, show, audioFrame, audioPost },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  const embedded = document.getElementById('zelto-race-wasm');
  if (embedded) {
    const text = atob(embedded.textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    settings.wasmBinary = bytes;
  }

  // For the page's tests: the exit status once the program ends, and what the worklet received.
  window.zeltoRace = {
    exitStatus: null,
    gameClockMs: nowMs,
    message: () => message.textContent,
    screenText: () => (module ? module.UTF8ToString(module._zr_screen_text()) : ''),
    audioRunning: () => audio !== null && (running() || suspended),
    record: (on) => audio && audio.node.port.postMessage({ record: on }),
    recorded: () => new Promise((resolve) => {
      if (!audio) return resolve([]);
      audio.node.port.onmessage = (event) => resolve(event.data.recorded);
      audio.node.port.postMessage({ report: true });
    }),
  };

  ZeltoRace(settings).then((instance) => {
    module = instance;
    run();
  });

  // Served over http(s), the page keeps its files for offline play; opened from disk it needs none.
  if (!embedded && 'serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => navigator.serviceWorker.register('service_worker.js')
      .catch((error) => console.warn(`zelto-race: no offline play: ${error.message}`)));
  }
})();
