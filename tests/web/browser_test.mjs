// The browser page in Debian's Chromium, headless, driven by puppeteer-core:
//   node browser_test.mjs BUILD_DIR NATIVE_PROGRAM SOURCE_DIR
// - no console error and no request to another origin, on every page;
// - Pause holds the game until the next key; Alt+Enter switches full screen on and off (the
//   keyboard locked for the page in full screen) and Alt+S saves the picture, neither reaching
//   the game;
// - the title, menu and instructions canvases equal the headless `png` of the same screens;
// - a whole game typed through the page: two players with accented names (one of them composed
//   from a dead key), a refused answer, a race, 0 at a stake prompt, the final table, back to the menu;
// - during the race the worklet receives the hoof beats: 500 and 200 Hz, 11 units each, most back to back;
//   every unit of a tone, its end included, comes in time and where the unit before it ends;
// - while the page is hidden the game's clock stands still, and goes on once it is shown;
// - Ctrl+C in a line input shows "*Break*" on the last screen, and "play again" starts over;
// - the game's recording, downloaded from the page, replays in the native program to the same end;
//   a recording made by the native program, opened in the page, plays to its end there, and a bad
//   one is refused with its message; "Play again" takes Enter and Space;
// - at desktop sizes the picture takes the room the goals ask for, sharp and 4:3 (or 16:10);
// - typing reaches the game after a click on the page's note, and with the text input unfocused;
// - one audio context for the page's life; a sound that cannot start is said once;
// - the page's words in the browser's language (Italian or English), every one of them at a
//   contrast of 4.5:1 or more on every border colour; the loading line; the line without JavaScript;
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from './browsers.mjs';
import { hoofPairs, runs, toneGaps } from './worklet_units.mjs';
import { canvasMatches, check, openPage, recordSound, referencePictures, runTest, screen, sleep, soundRuns, typeLine, until } from './page_driver.mjs';

const [buildDir, nativeProgram, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zr-browser-'));
const pictures = referencePictures(nativeProgram, work);

const server = await serve(path.join(buildDir, 'site'), 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launch('chromium', { profile: path.join(work, 'profile') });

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

// The exit status of the run that `action` starts. The last run's status does not count: the page
// reads a chosen file before it replays it, and the last status stands until then.
async function statusOfRun(page, seconds, action) {
  await page.evaluate(() => { window.zeltoRace.exitStatus = undefined; });
  await action();
  await page.waitForFunction(() => window.zeltoRace.exitStatus != null, { timeout: seconds * 1000 });
  return page.evaluate(() => window.zeltoRace.exitStatus);
}

// At each size the picture is as large as the goal asks, 4:3, in whole device pixels, on the
// window and clear of the bar, and drawn at whole-number scales no smaller than it is shown; the
// square-pixels button gives 16:10 and takes it back.
const LAYOUTS = [
  { width: 1400, height: 1000, least: 1150 },
  { width: 1920, height: 969, least: 1150 },
  { width: 1366, height: 657, least: 780 },
  { width: 1400, height: 1000, deviceScaleFactor: 1.25, least: 1150 },
];

function pictureBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    const apart = box.right <= bar.left || bar.right <= box.left || box.bottom <= bar.top || bar.bottom <= box.top;
    const inside = box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
    const ratio = devicePixelRatio;
    return { width: box.width, device: [box.width * ratio, box.height * ratio], backing: [canvas.width, canvas.height],
      apart, inside, search: location.search };
  });
}

function fitsWell(box, across, down) {
  const [width, height] = box.device;
  const whole = box.device.every((v) => Math.abs(v - Math.round(v)) < 0.05);
  const shape = Math.abs(width * down - height * across) <= across + down;
  const drawn = box.backing[0] % 640 === 0 && box.backing[1] % 400 === 0 && box.backing[0] >= width - 0.5 &&
    box.backing[1] >= height - 0.5 && box.backing[0] < width + 640 && box.backing[1] < height + 400;
  return whole && shape && drawn && box.apart && box.inside;
}

async function checkLayouts(page) {
  for (const { least, ...viewport } of LAYOUTS) {
    await page.setViewport(viewport);
    await sleep(200);
    const box = await pictureBox(page);
    check(box.width >= least && fitsWell(box, 4, 3),
      `at ${viewport.width} x ${viewport.height} (device scale ${viewport.deviceScaleFactor || 1}) the picture is ` +
      `${box.device.map((v) => v.toFixed(1)).join(' x ')} device pixels, at least ${least} CSS pixels wide, from ${box.backing.join(' x ')}`);
  }
  await canvasMatches(page, pictures.title, 'after the resizes, the title');
  await page.click('#aspect');
  await sleep(200);
  const square = await pictureBox(page);
  await page.click('#aspect');
  await sleep(200);
  const back = await pictureBox(page);
  check(square.search === '?no-aspect' && fitsWell(square, 16, 10) && back.search === '' && fitsWell(back, 4, 3),
    `square pixels: ${square.device.map((v) => v.toFixed(1)).join(' x ')} (${square.search}), then 4:3 again ` +
    `${back.device.map((v) => v.toFixed(1)).join(' x ')}`);
  await page.setViewport({ width: 1024, height: 768 });
}

// The lowest contrast of any of the page's words against what stands behind them, with each of
// the 16 colours as the border colour.
const PALETTE = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
  '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];
function lowestContrast(page) {
  return page.evaluate((palette) => {
    const parse = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return { r, g, b, a };
    };
    const over = (top, under) => ({ r: top.r * top.a + under.r * (1 - top.a), g: top.g * top.a + under.g * (1 - top.a),
      b: top.b * top.a + under.b * (1 - top.a), a: 1 });
    const luminance = ({ r, g, b }) => {
      const linear = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const behind = (element) => {
      const layers = [];
      for (let e = element; e; e = e.parentElement) {
        const colour = parse(getComputedStyle(e).backgroundColor);
        if (colour.a > 0) layers.push(colour);
        if (colour.a === 1) break;
      }
      return layers.reverse().reduce((under, layer) => over(layer, under), { r: 255, g: 255, b: 255, a: 1 });
    };
    const texts = [...document.querySelectorAll('button, a, label, p')];
    for (const p of texts) if (p.tagName === 'P' && !p.textContent) p.textContent = 'x';
    const shown = document.body.style.backgroundColor;
    let lowest = { ratio: Infinity };
    for (const border of palette) {
      document.body.style.backgroundColor = `#${border}`;
      for (const element of texts) {
        const back = behind(element);
        const [light, dark] = [luminance(over(parse(getComputedStyle(element).color), back)), luminance(back)].sort((a, b) => b - a);
        const ratio = (light + 0.05) / (dark + 0.05);
        if (ratio < lowest.ratio) lowest = { ratio, element: element.id || element.textContent.trim().slice(0, 24), border };
      }
    }
    document.body.style.backgroundColor = shown;
    return lowest;
  }, PALETTE);
}

await runTest('browser test', async () => {
  // --- The site, from the local server.
  const page = await openPage(browser, [`${origin}/`, 'blob:', 'data:']);
  await page.evaluateOnNewDocument(() => {
    window.keysPressed = 0;
    document.addEventListener('keydown', () => ++window.keysPressed, true);
  });
  await page.goto(`${origin}/`);
  check(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content.startsWith("default-src 'none'")),
    'the page carries its Content-Security-Policy');
  await until(page, 'Premi un tasto per iniziare.');
  await canvasMatches(page, pictures.title, 'the title canvas');
  await checkLayouts(page);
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
  check(await soundRuns(page), 'the audio runs after the first key');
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

  // A whole game. Its first key comes after a click on the bar's note, its second after the text
  // input lost the focus: typing reaches the game all the same.
  await page.click('#note');
  await page.keyboard.press('2');
  await until(page, 'Quanti giocatori');
  await page.evaluate(() => document.activeElement.blur());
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
  await recordSound(page);
  await page.keyboard.press('Space');
  await until(page, 'Ha vinto', 90);
  const received = await page.evaluate(() => window.zeltoRace.recorded());
  if (process.env.ZR_DUMP_AUDIO) fs.writeFileSync(process.env.ZR_DUMP_AUDIO, JSON.stringify(received));
  // Most pairs come back to back; on a busy machine a few have their second tone apart.
  const pairs = hoofPairs(runs(received));
  check(pairs.together + pairs.apart >= 20 && pairs.together >= pairs.apart,
    `the worklet received ${pairs.together} hoof beat pairs back to back and ${pairs.apart} apart (500 then 200 Hz, 11 units each)`);
  const gaps = toneGaps(received);
  check(gaps === 0, `every unit of the race's tones, their ends included, reached the worklet in time and in place (${gaps} gaps)`);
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
  // Chosen as a player does, through the bar's button and the browser's file chooser.
  const played = await statusOfRun(page, 30, async () => {
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 5000 }), page.click('#open-label')]);
    await chooser.accept([shortRecording]);
  });
  check(played === 0 && (await screen(page)).includes('Ada,su che cavallo'),
    `a native recording opened in the page plays to its end (status ${played})`);
  // "Play again" has the focus, and takes Enter as a button does.
  check(await page.evaluate(() => document.activeElement.id) === 'again', 'the ended program leaves the focus on "Play again"');
  await page.keyboard.press('Enter');
  await until(page, 'Premi un tasto per iniziare.');
  const empty = path.join(work, 'empty.zrr');
  fs.writeFileSync(empty, '');
  await statusOfRun(page, 10, async () => (await page.$('#open')).uploadFile(empty));
  const refused = await page.evaluate(() => [window.zeltoRace.exitStatus, window.zeltoRace.message()]);
  const shownMessage = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
  check(refused[0] === 12 && refused[1] === 'the recording: truncated at byte 0: the file is empty' &&
    shownMessage === `This recording is cut short. (${refused[1]})`,
  `an empty file is refused: ${refused}; the page says "${shownMessage}"`);
  await page.keyboard.press('Space');
  if (await until(page, 'Premi un tasto per iniziare.')) check(true, '"Play again" takes Enter and Space');
  check(await page.evaluate(() => window.zeltoRace.audioContexts()) === 1,
    `one audio context for the page's life, after ${await page.evaluate(() => window.keysPressed)} keys and five runs (${await page.evaluate(() => window.zeltoRace.audioContexts())})`);
  check(page.problems.length === 0, `the site: no console error, no request elsewhere ${page.problems.join('; ')}`);
  const english = await page.evaluate(() => [document.documentElement.lang, document.querySelector('#bar .fullscreen').textContent]);
  check(english[0] === 'en' && english[1] === 'Full screen', `the page's words in English for an English browser (${english})`);
  const contrast = await lowestContrast(page);
  check(contrast.ratio >= 4.5, `every word of the page stands out at least 4.5:1 on every border colour ` +
    `(lowest ${contrast.ratio.toFixed(2)}:1, ${contrast.element} on #${contrast.border})`);
  await page.close();

  // --- While the program loads, slowly: a loading line with its progress, the game's keys not yet
  // taking presses; and without JavaScript, a line that says it is needed.
  const fresh = await browser.createBrowserContext();
  const slow = await fresh.newPage();
  const network = await slow.createCDPSession();
  await network.send('Network.enable');
  await network.send('Network.emulateNetworkConditions',
    { offline: false, latency: 20, downloadThroughput: 30 * 1024, uploadThroughput: 30 * 1024 });
  slow.goto(`${origin}/`).catch(() => {});
  const seen = [];
  for (let i = 0; i < 300; ++i) {
    const state = await slow.evaluate(() => {
      const line = document.getElementById('loading');
      const key = document.querySelector('#bar [data-key="break"]');
      const usable = key && !key.disabled && !document.getElementById('controls').hidden;
      return line && [line.hidden ? '' : line.textContent, usable, window.zeltoRace ? window.zeltoRace.screenText() : ''];
    }).catch(() => null);
    if (!state) continue;
    if (state[2].includes('Premi un tasto')) {
      seen.push(state[0] === '' && state[1] ? 'shown' : `shown, yet ${JSON.stringify(state)}`);
      break;
    }
    if (seen[seen.length - 1] !== state[0]) seen.push(state[0]);
    if (state[1]) seen.push('a game key taking presses');
    await sleep(50);
  }
  const percents = seen.map((line) => Number((line.match(/ (\d+)%$/) || [])[1])).filter((n) => !Number.isNaN(n));
  check(seen[seen.length - 1] === 'shown' && !seen.includes('a game key taking presses') && percents.length >= 3 && percents.every((p, i) => i === 0 || p > percents[i - 1]),
    `while the program loads the page says how far it is, and then shows the game (${seen.join(' | ')})`);
  const plain = await fresh.newPage();
  await plain.setJavaScriptEnabled(false);
  await plain.goto(`${origin}/`);
  const noscript = await plain.$$eval('noscript p', (lines) => lines.map((line) => [line.lang, line.getBoundingClientRect().height > 0]));
  check(JSON.stringify(noscript) === '[["it",true],["en",true]]', `without JavaScript the page says it needs it (${JSON.stringify(noscript)})`);
  await fresh.close();

  // --- A sound that cannot start is said once on the page; the game plays on, silent, on the one
  // audio context the page made.
  const silent = await openPage(browser, [`${origin}/`, 'blob:', 'data:']);
  await silent.evaluateOnNewDocument(() => {
    AudioWorklet.prototype.addModule = () => Promise.reject(new Error('the worklet was refused'));
  });
  await silent.goto(`${origin}/`);
  await until(silent, 'Premi un tasto per iniziare.');
  await silent.keyboard.press('Space');
  await until(silent, 'per le istruzioni');
  for (let i = 0; i < 15; ++i) {
    await silent.keyboard.press('1');
    await until(silent, 'I S T R U Z I O N I');
    await silent.keyboard.press('Enter');
    await until(silent, 'per le istruzioni');
  }
  const said = await silent.evaluate(() => [document.getElementById('notice').textContent, window.zeltoRace.audioContexts()]);
  check(said[0] === 'No sound: the worklet was refused' && said[1] === 1,
    `a sound that cannot start is said on the page, and no other audio context is made after 31 keys (${said})`);
  await silent.close();

  // --- In an Italian browser the page's words are Italian; the game's are Italian anyway.
  const italianBrowser = await launch('chromium', { profile: path.join(work, 'profile-it'), language: 'it-IT' });
  const italian = await openPage(italianBrowser, [`${origin}/`, 'blob:', 'data:']);
  await italian.goto(`${origin}/`);
  await until(italian, 'Premi un tasto per iniziare.');
  const words = await italian.evaluate(() => [document.documentElement.lang,
    ...[...document.querySelectorAll('#bar button, #bar label, #note')].map((e) => e.textContent)]);
  check(JSON.stringify(words) === JSON.stringify(['it', 'Schermo intero', 'Ctrl+Interr', 'Pixel quadrati', 'Apri una registrazione',
    'Fuori dallo schermo intero il browser tiene Ctrl+W, Ctrl+T, Ctrl+N e F11, ed Esc ne esce: Alt+Invio per avere ogni tasto.']),
  `the page's words in Italian for an Italian browser (${words.join(' | ')})`);
  await italianBrowser.close();

}, async () => {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
});
