// Where the picture goes and how large: the largest that fits beside the page's controls, whose
// place (below the picture or beside it) is the one that leaves the larger picture. On a touch
// screen the controls are the on-screen keys, which take the room the picture leaves.
//
// The program's 640 x 400 picture is drawn onto the canvas at whole-number scales across and down
// (nearest neighbour, so every pixel is a block of the same size) and the browser reduces that
// smoothly to the picture's size in device pixels: every pixel shows the same size, with edges as
// sharp as the screen's pixels allow. A whole-number scale, sharp to the last pixel, is taken
// when it is at most 5% smaller than the largest size.
const WIDTH = 640;
const HEIGHT = 400;
const WHOLE_SCALE_SLACK = 0.95;

const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const controls = document.getElementById('controls');
const coarsePointer = window.matchMedia('(pointer: coarse)');
// Square pixels (as the program's --no-aspect) with ?no-aspect in the address; the 4:3 picture
// spreads the 400 rows over 480 otherwise.
let squarePixels = new URLSearchParams(location.search).has('no-aspect');
let view = { across: 1, down: 1 };
let onViewChange = () => {};

// The picture's size in device pixels within `width` x `height` device pixels.
function pictureFit(width, height) {
  const shownRows = squarePixels ? HEIGHT : 480;
  let scale = Math.min(width / WIDTH, height / shownRows);
  const whole = Math.floor(scale);
  if (whole >= 1 && whole >= scale * WHOLE_SCALE_SLACK) scale = whole;
  return { width: Math.max(1, Math.floor(WIDTH * scale)), height: Math.max(1, Math.floor(shownRows * scale)) };
}

// An element's size in whole device pixels. Layout keeps sizes in 64ths of a CSS pixel, so a size
// set in device pixels may come back a 64th short.
function roomOf(element, ratio) {
  const box = element.getBoundingClientRect();
  const slack = ratio / 64;
  return { width: Math.floor(box.width * ratio + slack), height: Math.floor(box.height * ratio + slack) };
}

function setPlace(place) {
  document.body.classList.toggle('beside', place === 'beside');
  document.body.classList.remove('fixed');
  stage.style.flex = '';
}

function layOut() {
  const ratio = window.devicePixelRatio || 1;
  const touch = coarsePointer.matches;
  document.body.classList.toggle('touch', touch);
  let best = null;
  for (const place of ['below', 'beside']) {
    setPlace(place);
    const room = roomOf(stage, ratio);
    const fit = pictureFit(room.width, room.height);
    if (!best || fit.width > best.fit.width) best = { place, room, fit };
  }
  setPlace(best.place);
  const { fit } = best;
  let room = best.room;
  // The keys take what the picture leaves; the picture then fills its part to the edge.
  if (touch && !controls.hidden) {
    document.body.classList.add('fixed');
    stage.style.flex = `0 0 ${(best.place === 'below' ? fit.height : fit.width) / ratio}px`;
    room = roomOf(stage, ratio);
  }
  canvas.style.width = `${fit.width / ratio}px`;
  canvas.style.height = `${fit.height / ratio}px`;
  canvas.style.left = `${Math.floor((room.width - fit.width) / 2) / ratio}px`;
  canvas.style.top = `${Math.floor((room.height - fit.height) / 2) / ratio}px`;
  const across = Math.max(1, Math.ceil(fit.width / WIDTH));
  const down = Math.max(1, Math.ceil(fit.height / HEIGHT));
  canvas.classList.toggle('exact', fit.width === WIDTH * across && fit.height === HEIGHT * down);
  if (across !== view.across || down !== view.down) {
    view = { across, down };
    onViewChange();
  }
}

function setSquarePixels(on) {
  squarePixels = on;
  const address = new URL(location.href);
  if (on) address.searchParams.set('no-aspect', '');
  else address.searchParams.delete('no-aspect');
  history.replaceState(null, '', address.search ? address.href.replace(/=(?=&|$)/g, '') : address.pathname);
  layOut();
}

window.addEventListener('resize', layOut);
coarsePointer.addEventListener('change', layOut);
