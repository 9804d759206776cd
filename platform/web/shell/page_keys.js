// The keys: the keyboard's, the text input's, and the page's own buttons and on-screen keys.
// Keys that type leave their character to the text input, which also takes what dead keys,
// input methods and a phone's keyboard compose. Wherever the player clicks, typing goes on
// reaching the game; a focused button of the page takes Enter and Space, as buttons do.
const keys = document.getElementById('keys');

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

function typeText(text) {
  if (!module) return;
  withText(text, (pointer) => module._zr_text(pointer));
  resume(true);
}

function press(character, scanCode, shift) {
  if (!module) return;
  module._zr_press(character, scanCode, shift);
  resume(true);
}

const MODIFIERS = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'ScrollLock'];

// On a touch screen the focused input raises the phone's keyboard, so there only the keyboard
// key and a key typed on a keyboard give it the focus.
function focusKeys(always = !coarsePointer.matches) {
  if (always) keys.focus({ preventScroll: true });
}

function onKeyDown(event) {
  startAudio();
  if (paused) {
    // The key that ends a pause goes no further; modifiers alone do not end it.
    event.preventDefault();
    if (!MODIFIERS.includes(event.key)) setPaused(false);
    return;
  }
  const focused = document.activeElement;
  const onControl = focused !== keys && focused && focused.matches('button, a[href]');
  if (onControl && (event.key === 'Enter' || event.key === ' ') && !(event.ctrlKey || event.altKey || event.metaKey)) return;
  if (!module || event.isComposing || event.keyCode === 229) return;
  const action = withText(event.code, (code) => withText(event.key, (key) => module._zr_key_down(code, key, flags(event))));
  if (action === 0 && focused !== keys) {
    // A character typed while the text input does not have the focus goes to the game all the
    // same, and the input takes the focus back for the keys after it.
    if ([...event.key].length === 1) {
      event.preventDefault();
      typeText(event.key);
    }
    focusKeys(true);
  } else if (action === 1) {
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
  if (text) typeText(text);
}

document.addEventListener('keydown', onKeyDown, true);
keys.addEventListener('input', (event) => {
  if (event.isComposing) return;
  // A phone's keyboard sends its Backspace and Enter as edits of the text, without a key code.
  if (event.inputType === 'deleteContentBackward') {
    hideCaret();
    press(8, 14, 0);
  } else if (event.inputType === 'insertLineBreak') {
    hideCaret();
    press(13, 28, 0);
  } else {
    takeText();
  }
});
keys.addEventListener('compositionend', takeText);
// A click or a tap on the input, or the focus coming back, may leave a caret.
keys.addEventListener('focus', hideCaret);
// The keyboard key shows whether the phone's keyboard is up.
const typeKey = document.getElementById('type');
keys.addEventListener('focus', () => typeKey.setAttribute('aria-pressed', 'true'));
keys.addEventListener('blur', () => typeKey.setAttribute('aria-pressed', 'false'));
keys.addEventListener('pointerup', hideCaret);
keys.addEventListener('click', hideCaret);
hideCaret();

// A click anywhere leaves the focus with the text input (buttons still take their clicks; the
// label of the file input is left alone, as holding its press back keeps the file chooser shut).
// A tap does not: on a touch screen the focused input raises the phone's keyboard, which only the
// keyboard key asks for.
document.addEventListener('pointerup', startAudio);
document.addEventListener('pointerdown', (event) => {
  if (event.pointerType === 'touch') {
    if (event.target.closest('button')) event.preventDefault();
    return;
  }
  if (event.target.closest('label')) return;
  if (event.target !== keys) event.preventDefault();
  focusKeys();
});

// The page's own keys, named by data-key: a character, or a key without one.
const PRESSES = { enter: [13, 28, 0], esc: [27, 1, 0], backspace: [8, 14, 0], break: [0, 70, 2] };
for (const button of document.querySelectorAll('[data-key]')) {
  const key = button.dataset.key;
  button.addEventListener('click', () => {
    startAudio();
    if (PRESSES[key]) press(...PRESSES[key]);
    else typeText(key);
  });
}

// The keyboard key raises the phone's keyboard for a name, and takes it down again.
typeKey.addEventListener('click', () => {
  if (document.activeElement === keys) keys.blur();
  else focusKeys(true);
});

// Pause holds the whole program until the next key.
function setPaused(on) {
  paused = on;
  document.title = on ? 'Zelto Race (in pausa)' : 'Zelto Race';
  stopOrGo();
}
