// The page on an emulated phone in Chromium (390 x 844 CSS pixels, device scale 3, touch):
//   node phone_test.mjs BUILD_DIR NATIVE_PROGRAM
// - in portrait the picture spans the width at the top, the same to the pixel as the headless
//   png, and the game's keys are below it; in landscape the picture fills the height and the keys
//   are beside it; every key is at least 44 x 44 CSS pixels, Esc far from Enter; the desktop's
//   bar and note are not shown;
// - a whole game by taps alone, with the phone's keyboard for the name (composed, and corrected
//   with its Backspace): sound off and on, the number of players corrected, a race, 0 at the next
//   bet, the final table, Ctrl+Break's beep, Esc out of the menu and "play again".
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from './browsers.mjs';
import { isOneBell } from './worklet_units.mjs';
import { bellsHeard, canvasMatches, check, openPage, recordSound, referencePictures, runTest, screen, sleep, until } from './page_driver.mjs';

const [buildDir, nativeProgram] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zr-phone-'));
const pictures = referencePictures(nativeProgram, work);
const server = await serve(path.join(buildDir, 'site'), 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launch('chromium', { profile: path.join(work, 'profile') });
const PORTRAIT = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const LANDSCAPE = { ...PORTRAIT, width: 844, height: 390, isLandscape: true };

// The picture's box, the on-screen keys' boxes by their text, and what of the desktop bar shows.
function boxes(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const keys = [...document.querySelectorAll('#pad button')].map((button) => ({ name: button.dataset.key || button.id ||
      button.className, ...box(button) }));
    return { picture: box(document.getElementById('screen')), keys, window: [innerWidth, innerHeight],
      desktop: ['bar', 'note'].filter((id) => document.getElementById(id).getClientRects().length > 0) };
  });
}

function distance(a, b) {
  const dx = Math.max(0, a.left - b.right, b.left - a.right);
  const dy = Math.max(0, a.top - b.bottom, b.top - a.bottom);
  return Math.hypot(dx, dy);
}

function keysFit(layout) {
  const small = layout.keys.filter((key) => key.width < 44 || key.height < 44).map((key) => key.name);
  const esc = layout.keys.find((key) => key.name === 'esc');
  const enter = layout.keys.find((key) => key.name === 'enter');
  const outside = layout.keys.filter((key) => key.left < 0 || key.top < 0 || key.right > layout.window[0] ||
    key.bottom > layout.window[1]).map((key) => key.name);
  return { small, outside, escToEnter: distance(esc, enter), count: layout.keys.length };
}

async function tap(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}
const tapKey = (page, key) => tap(page, `#pad [data-key="${key}"]`);
async function tapKeys(page, keys) {
  for (const key of keys) {
    await tapKey(page, key);
    await sleep(30);
  }
}

await runTest('phone test', async () => {
  const page = await openPage(browser, [`${origin}/`, 'blob:', 'data:'], PORTRAIT);
  await page.goto(`${origin}/`);
  await until(page, 'Premi un tasto per iniziare.');

  // --- Portrait, then landscape.
  const upright = await boxes(page);
  const uprightKeys = keysFit(upright);
  check(upright.picture.left <= 1 && upright.picture.top <= 1 && upright.picture.width >= 370 &&
    upright.keys.every((key) => key.top >= upright.picture.bottom - 0.5),
  `in portrait the picture spans the width at the top (${upright.picture.width.toFixed(1)} x ` +
    `${upright.picture.height.toFixed(1)} at ${upright.picture.left}, ${upright.picture.top}) with the keys below it`);
  check(uprightKeys.count === 17 && uprightKeys.small.length === 0 && uprightKeys.outside.length === 0 && uprightKeys.escToEnter >= 150,
    `in portrait all 17 keys are on the screen, none under 44 x 44 (${uprightKeys.small}), Esc ` +
    `${uprightKeys.escToEnter.toFixed(0)} CSS pixels from Enter (outside: ${uprightKeys.outside})`);
  check(upright.desktop.length === 0, `the desktop's bar and note are not shown (${upright.desktop})`);
  await canvasMatches(page, pictures.title, 'on the phone, the title');
  await page.setViewport(LANDSCAPE);
  await sleep(300);
  const lying = await boxes(page);
  const lyingKeys = keysFit(lying);
  check(lying.picture.top <= 1 && lying.picture.height >= 389 && lying.keys.every((key) => key.left >= lying.picture.right - 0.5),
    `in landscape the picture fills the height (${lying.picture.width.toFixed(1)} x ${lying.picture.height.toFixed(1)}) ` +
    'with the keys beside it');
  check(lyingKeys.small.length === 0 && lyingKeys.outside.length === 0 && lyingKeys.escToEnter >= 150,
    `in landscape no key is under 44 x 44 (${lyingKeys.small}) or off the screen (${lyingKeys.outside}), Esc ` +
    `${lyingKeys.escToEnter.toFixed(0)} CSS pixels from Enter`);
  await page.setViewport(PORTRAIT);
  await sleep(300);

  // --- A whole game by taps.
  await tapKey(page, 'enter');
  await until(page, 'per le istruzioni');
  await tapKey(page, 's');
  await until(page, 'Suono   > disattivo.');
  await tapKey(page, 's');
  await until(page, 'Suono   > attivo.');
  await tapKey(page, '2');
  await until(page, 'Quanti giocatori');
  await tapKeys(page, ['2', 'backspace', '1', 'enter']);
  await until(page, 'COME TI CHIAMI');
  check(await page.evaluate(() => document.activeElement.id !== 'keys'), 'the taps have not raised the phone\'s keyboard');
  // The phone's keyboard: raised by its key, it composes the name, and its Backspace takes back a
  // letter as the phone sends it, an edit of the text without a key code.
  await tap(page, '#type');
  const raised = await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]);
  check(raised[0] === 'keys' && raised[1] === 'text', `the keyboard key gives the focus to a text input (${raised})`);
  const session = await page.createCDPSession();
  await session.send('Input.imeSetComposition', { text: 'Nic', selectionStart: 3, selectionEnd: 3 });
  await session.send('Input.insertText', { text: 'Nicolòx' });
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified', windowsVirtualKeyCode: 229,
    commands: ['deleteBackward'] });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229 });
  await session.detach();
  await until(page, 'Nicolò');
  await tap(page, '#type');
  check(await page.evaluate(() => document.activeElement.id !== 'keys'), 'the keyboard key takes the phone\'s keyboard down again');
  await tapKey(page, 'enter');
  await until(page, 'Nicolò,su che cavallo');
  await tapKeys(page, ['3', 'enter']);
  await until(page, 'Nicolò,quanto punti');
  await tapKeys(page, ['1', '0', '0', 'enter']);
  await until(page, 'per farli partire');
  await tapKey(page, 'enter');
  await until(page, 'Ha vinto', 90);
  await until(page, 'Nicolò,su che cavallo', 60);
  await tapKeys(page, ['0', 'enter']);
  await until(page, 'C A S H', 30);
  await sleep(6000);
  await tapKey(page, 'enter');
  await until(page, 'per giocare', 30);
  await recordSound(page);
  await tapKey(page, 'break');
  const bells = await bellsHeard(page);
  await page.evaluate(() => window.zeltoRace.record(false));
  check(isOneBell(bells) && (await screen(page)).includes('per giocare'), `Ctrl+Break beeps once (${bells.toFixed(2)} bells) and the menu stays`);
  await tapKey(page, 'esc');
  await page.waitForFunction(() => window.zeltoRace.exitStatus !== null, { timeout: 10000 });
  check(await page.evaluate(() => window.zeltoRace.exitStatus) === 0, 'Esc leaves the menu and the program');
  await tap(page, '#again');
  if (await until(page, 'Premi un tasto per iniziare.')) check(true, 'a whole game played by taps, back to the start');
  check(await page.evaluate(() => window.zeltoRace.audioContexts()) === 1, 'one audio context for the page\'s life');
  check(page.problems.length === 0, `no console error, no request elsewhere ${page.problems.join('; ')}`);
  await page.close();
}, async () => {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
});
