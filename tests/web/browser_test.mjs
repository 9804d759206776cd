// The browser page in Debian's Chromium, headless, driven by puppeteer-core:
//   node browser_test.mjs BUILD_DIR NATIVE_PROGRAM SOURCE_DIR
// - no console error and no request to another origin, on every page;
// - Pause holds the game until the next key; Alt+Enter switches full screen on and off (the
//   keyboard locked for the page in full screen) and Alt+S saves the picture, neither reaching
//   the game;
// - the title, menu and instructions canvases equal the headless `png` of the same screens;
// - a whole game typed through the page: two players with accented names (one of them composed
//   from a dead key), a refused answer, a race, 0 at a stake prompt, the final table, back to the menu;
// - during the race the worklet receives the hoof beats: 500 and 200 Hz, 11 units each, back to back;
// - while the page is hidden the game's clock stands still, and goes on once it is shown;
// - Ctrl+C in a line input shows "*Break*" on the last screen, and "play again" starts over;
// - the game's recording, downloaded from the page, replays in the native program to the same end;
//   a recording made by the native program, opened in the page, plays to its end there, and a bad
//   one is refused with its message;
// - the touch path: a tap raises the keyboard, its typing and the page's Enter key make a name.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from './browsers.mjs';
import { isHoofPair, runs } from './hoof_tones.mjs';
import { canvasMatches, check, openPage, outcome, referencePictures, screen, sleep, until } from './page_driver.mjs';

const [buildDir, nativeProgram, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zr-browser-'));
const pictures = referencePictures(nativeProgram, work);

const server = await serve(path.join(buildDir, 'site'), 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launch('chromium', { profile: path.join(work, 'profile') });

async function typeLine(page, text) {
  await page.keyboard.type(text, { delay: 20 });
  await page.keyboard.press('Enter');
}

// A dead key and the letter after it, as the browser gets them from the system's input method:
// the dead key goes down as a key of the composition (229), its mark is composed, then the
// letter commits the composed character.
async function typeComposed(page, mark, letter, composed) {
  const session = await page.createCDPSession();
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Dead', code: 'BracketLeft', windowsVirtualKeyCode: 229 });
  await session.send('Input.imeSetComposition', { text: mark, selectionStart: 1, selectionEnd: 1 });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Dead', code: 'BracketLeft', windowsVirtualKeyCode: 229 });
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: letter, code: `Key${letter.toUpperCase()}`, windowsVirtualKeyCode: 229 });
  await session.send('Input.insertText', { text: composed });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: letter, code: `Key${letter.toUpperCase()}`, windowsVirtualKeyCode: 229 });
  await session.detach();
}

try {
  // --- The site, from the local server.
  const page = await openPage(browser, [`${origin}/`, 'blob:', 'data:']);
  await page.goto(`${origin}/`);
  check(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content.startsWith("default-src 'none'")),
    'the page carries its Content-Security-Policy');
  await until(page, 'Premi un tasto per iniziare.');
  await canvasMatches(page, pictures.title, 'the title canvas');
  const fit = await page.$eval('#screen', (c) => [c.clientWidth, c.clientHeight, getComputedStyle(c).imageRendering]);
  check(fit[0] === 640 && fit[1] === 480 && fit[2] === 'pixelated', `the canvas at scale 1 in 4:3, pixelated (${fit})`);
  // Pause holds the game (its clock stands still) until the next key, which goes no further.
  await page.keyboard.press('Pause');
  const pausedAt = await page.evaluate(() => [document.title, window.zeltoRace.gameClockMs()]);
  await sleep(1000);
  const pausedStill = await page.evaluate(() => window.zeltoRace.gameClockMs());
  await page.keyboard.press('Space');
  await sleep(300);
  check(pausedAt[0] === 'Zelto Race (in pausa)' && pausedStill - pausedAt[1] < 50 &&
    (await page.title()) === 'Zelto Race' && (await screen(page)).includes('Premi un tasto per iniziare.'),
    `Pause holds the game until the next key, which goes no further (${(pausedStill - pausedAt[1]).toFixed(0)} ms in 1 s)`);

  // Alt+Enter switches full screen both ways and never reaches the game.
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await sleep(400);
    return page.evaluate(() => document.fullscreenElement !== null);
  };
  // In full screen the page asks for the keyboard lock (so that Esc, Ctrl+W and the like reach
  // the game); the browser's answer is kept.
  await page.evaluate(() => {
    const keyboard = navigator.keyboard;
    const lock = keyboard.lock.bind(keyboard);
    window.keyboardLocks = [];
    keyboard.lock = (...keys) => lock(...keys).then(
      () => { window.keyboardLocks.push(document.fullscreenElement !== null ? 'locked in full screen' : 'locked'); },
      (error) => { window.keyboardLocks.push(`refused: ${error.name}`); throw error; });
  });
  const into = await altEnter();
  const outOf = !(await altEnter());
  check(into && outOf && (await screen(page)).includes('Premi un tasto per iniziare.'),
    'Alt+Enter switches full screen on and off, and the game does not see it');
  const locks = await page.evaluate(() => window.keyboardLocks);
  check(locks.length === 1 && locks[0] === 'locked in full screen',
    `the browser locks the keyboard for the page in full screen (${JSON.stringify(locks)})`);
  await page.keyboard.press('Space');
  await until(page, 'per le istruzioni');
  await canvasMatches(page, pictures.menu, 'the menu canvas');
  check(await page.evaluate(() => window.zeltoRace.audioRunning()), 'the audio runs after the first key');
  // Alt+S saves the picture; the game does not get the S (which would switch the sound off).
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyS');
  await page.keyboard.up('Alt');
  await sleep(300);
  check((await screen(page)).includes('Suono   > attivo'), 'Alt+S does not reach the game');
  await page.keyboard.press('1');
  await until(page, 'I S T R U Z I O N I');
  await canvasMatches(page, pictures.instructions, 'the instructions canvas');
  await page.keyboard.press('Enter');
  await until(page, 'per le istruzioni');

  // Hidden behind another tab for 2 s, the game stands still.
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(200);
  const hiddenAt = await page.evaluate(() => [document.visibilityState, window.zeltoRace.gameClockMs()]);
  await sleep(2000);
  const stillAt = await page.evaluate(() => window.zeltoRace.gameClockMs());
  await page.bringToFront();
  await other.close();
  await sleep(500);
  const shownAt = await page.evaluate(() => [document.visibilityState, window.zeltoRace.gameClockMs()]);
  check(hiddenAt[0] === 'hidden' && stillAt - hiddenAt[1] < 100 && shownAt[0] === 'visible' && shownAt[1] - stillAt > 300,
    `the game's clock stands still while the page is hidden (moved ${(stillAt - hiddenAt[1]).toFixed(0)} ms in 2 s hidden, ` +
    `${(shownAt[1] - stillAt).toFixed(0)} ms in the 0.5 s shown after)`);
  await page.keyboard.press('1');
  await until(page, 'I S T R U Z I O N I');
  await page.keyboard.press('Enter');
  await until(page, 'per le istruzioni');

  // A whole game.
  await page.keyboard.press('2');
  await until(page, 'Quanti giocatori');
  await typeLine(page, '2');
  await until(page, 'GIOC.  1');
  await typeLine(page, 'Lùca');
  await until(page, 'GIOC.  2');
  // The second name's ê comes from a dead key (^ then e), composed.
  await page.keyboard.type('Zo', { delay: 20 });
  await typeComposed(page, '^', 'e', 'ê');
  await page.keyboard.press('Enter');
  await until(page, 'Lùca,su che cavallo');
  await typeLine(page, '7');  // no such horse: refused and asked again
  await sleep(600);
  check((await screen(page)).includes('Lùca,su che cavallo') && !(await screen(page)).includes('Zoê,su che cavallo'),
    'horse 7 is refused and asked again');
  await typeLine(page, '1');
  await until(page, 'Zoê,su che cavallo');
  await typeLine(page, '3');
  await until(page, 'Lùca,quanto punti');
  await typeLine(page, '100');
  await until(page, 'Zoê,quanto punti');
  await typeLine(page, '50');
  await until(page, 'per farli partire');
  await page.evaluate(() => window.zeltoRace.record(true));
  await page.keyboard.press('Space');
  await until(page, 'Ha vinto', 90);
  const received = await page.evaluate(() => window.zeltoRace.recorded());
  if (process.env.ZR_DUMP_AUDIO) fs.writeFileSync(process.env.ZR_DUMP_AUDIO, JSON.stringify(received));
  const pairs = runs(received).filter(isHoofPair).length;
  check(pairs >= 20, `the worklet received ${pairs} hoof beat pairs (500 then 200 Hz, 11 units each, back to back)`);
  await page.evaluate(() => window.zeltoRace.record(false));
  await until(page, 'LISTA CAVALLI', 60);
  await until(page, 'Lùca,su che cavallo', 60);
  await typeLine(page, '2');
  await until(page, 'Zoê,su che cavallo');
  await typeLine(page, '4');
  await until(page, 'Lùca,quanto punti');
  await typeLine(page, '0');
  await until(page, 'C A S H', 30);
  await sleep(6000);
  await page.keyboard.press('Space');
  await until(page, 'per giocare', 30);
  check(true, 'a whole game typed through the page, back to the menu');

  // Ctrl+C in a line input ends the program; the last screen stays, with "play again".
  await page.keyboard.press('2');
  await until(page, 'Quanti giocatori');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => window.zeltoRace.exitStatus !== null, { timeout: 10000 });
  check((await screen(page)).includes('*Break*'), 'Ctrl+C leaves "*Break*" on the last screen');
  check(await page.$eval('#ended', (e) => !e.hidden), 'the "play again" control shows once the program has ended');

  // The game's recording, downloaded through the page's link, replays in the native program and
  // ends there in the state the page's game ended in (the replay checks it: status 0).
  check(await page.$eval('#download', (a) => !a.hidden && a.href.startsWith('blob:')), 'the recording is offered for download');
  const downloads = path.join(work, 'downloads');
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download');
  const downloaded = path.join(downloads, 'zelto-race.zrr');
  for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await sleep(100);
  if (check(fs.existsSync(downloaded), 'the recording downloads as zelto-race.zrr')) {
    fs.writeFileSync(path.join(work, 'end.zr'), 'wait 100000\nscreen\n');
    let replayed = '';
    let status = 0;
    try {
      replayed = execFileSync(nativeProgram, ['--headless', '--replay', downloaded, '--script', path.join(work, 'end.zr')],
        { encoding: 'utf8' });
    } catch (error) {
      status = error.status;
    }
    check(status === 0 && replayed.includes('*Break*'),
      `the page's recording (${fs.statSync(downloaded).size} bytes) replays natively to its end and state (status ${status})`);
  }

  // A recording made by the native program, opened in the page, plays there in real time to its
  // end; a bad one is refused with its message and status.
  fs.writeFileSync(path.join(work, 'short.zr'), ['key space', 'until "per le istruzioni"', 'key 2',
    'until "Quanti giocatori"', 'type 1', 'key enter', 'until "COME TI CHIAMI"', 'type Ada', 'key enter',
    'until "Ada,su che cavallo"', 'wait 1', ''].join('\n'));
  const shortRecording = path.join(work, 'short.zrr');
  execFileSync(nativeProgram, ['--headless', '--script', path.join(work, 'short.zr'), '--record', shortRecording],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const opener = await page.$('#open');
  await opener.uploadFile(shortRecording);
  await page.waitForFunction(() => window.zeltoRace.exitStatus !== null, { timeout: 30000 });
  check(await page.evaluate(() => window.zeltoRace.exitStatus) === 0 && (await screen(page)).includes('Ada,su che cavallo'),
    `a native recording opened in the page plays to its end (status ${await page.evaluate(() => window.zeltoRace.exitStatus)})`);
  const empty = path.join(work, 'empty.zrr');
  fs.writeFileSync(empty, '');
  await opener.uploadFile(empty);
  await page.waitForFunction(() => window.zeltoRace.exitStatus !== null, { timeout: 10000 });
  const refused = await page.evaluate(() => [window.zeltoRace.exitStatus, window.zeltoRace.message()]);
  check(refused[0] === 12 && refused[1] === 'the recording: truncated at byte 0: the file is empty',
    `an empty file is refused: ${refused}`);
  await page.click('#again');
  await until(page, 'Premi un tasto per iniziare.');
  check(page.problems.length === 0, `the site: no console error, no request elsewhere ${page.problems.join('; ')}`);
  await page.close();

  // --- The touch path: a tap focuses the text input (which raises an on-screen keyboard); what
  // the keyboard types arrives as text, and the page's Enter key ends the line.
  const touch = await openPage(browser, [`${origin}/`, 'blob:', 'data:'], { width: 412, height: 800, hasTouch: true, isMobile: true });
  await touch.goto(`${origin}/`);
  await until(touch, 'Premi un tasto per iniziare.');
  await touch.touchscreen.tap(200, 300);
  check(await touch.evaluate(() => document.activeElement.id === 'keys'), 'a tap focuses the text input');
  const tapKey = async (id) => {
    const box = await (await touch.$(`#${id}`)).boundingBox();
    await touch.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await tapKey('key-enter');
  await until(touch, 'per giocare');
  await touch.keyboard.sendCharacter('2');
  await until(touch, 'Quanti giocatori');
  await touch.keyboard.sendCharacter('1');
  await tapKey('key-enter');
  await until(touch, 'COME TI CHIAMI');
  await touch.keyboard.sendCharacter('Nicolò');
  await tapKey('key-enter');
  if (await until(touch, 'Nicolò,su che cavallo')) check(true, 'the touch path types a name');
  check(touch.problems.length === 0, `the touch page: no console error, no request elsewhere ${touch.problems.join('; ')}`);
  await touch.close();

} catch (error) {
  check(false, `the test ran to its end (${error.stack})`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(outcome('browser test'));
