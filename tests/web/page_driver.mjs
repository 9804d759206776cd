// What the page's tests share: checks that are counted, pages that note their console errors and
// requests elsewhere, the screen read from the program, and the native program's reference
// pictures.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { readPng } from './png.mjs';
import { bells, runs } from './worklet_units.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const failures = [];

export function check(condition, what) {
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}`);
  if (!condition) failures.push(what);
  return condition;
}

// Runs a test's checks (a throw counts as a failure), then its clean-up, and ends the process
// with the outcome.
export async function runTest(name, checks, cleanUp) {
  try {
    await checks();
  } catch (error) {
    check(false, `the test ran to its end (${error.stack})`);
  } finally {
    await cleanUp();
  }
  console.log(failures.length === 0 ? `${name}: all passed` : `${name}: ${failures.length} failed`);
  process.exit(failures.length === 0 ? 0 : 1);
}

// A page that notes its console errors, its uncaught errors and every request that leaves `allowed`
// (prefixes of addresses) in `page.problems`.
export async function openPage(browser, allowed, viewport = { width: 1024, height: 768 }) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    const url = request.url();
    if (!allowed.some((prefix) => url.startsWith(prefix))) page.problems.push(`request to ${url}`);
  });
  return page;
}

export async function typeLine(page, text) {
  await page.keyboard.type(text, { delay: 20 });
  await page.keyboard.press('Enter');
}

export const screen = (page) => page.evaluate(() => window.zeltoRace.screenText());

export async function until(page, text, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if ((await screen(page)).includes(text)) return true;
    await sleep(40);
  }
  check(false, `"${text}" on the screen within ${seconds} s; the screen was:\n${await screen(page)}`);
  return false;
}

// The native program's headless `png` of the title, the menu and the instructions, in `work`.
export function referencePictures(nativeProgram, work) {
  fs.writeFileSync(path.join(work, 'screens.zr'), [
    'until "Premi un tasto per iniziare."', `png ${work}/title.png`,
    'key space', 'until "per le istruzioni"', `png ${work}/menu.png`,
    'key 1', 'until "I S T R U Z I O N I"', `png ${work}/instructions.png`, 'quit', ''].join('\n'));
  execFileSync(nativeProgram, ['--headless', '--script', path.join(work, 'screens.zr')], { stdio: ['ignore', 'ignore', 'inherit'] });
  const pictures = {};
  for (const name of ['title', 'menu', 'instructions']) pictures[name] = readPng(path.join(work, `${name}.png`));
  return pictures;
}

// How many of the picture's 640 x 400 pixels the page shows otherwise than `reference` (an RGB
// PNG), read from the canvas on the screen at the middle of each pixel's block; -1 while the
// picture is not on it.
export function wrongPixels(page, reference) {
  return page.evaluate((refBase64) => {
    const ref = Uint8Array.from(atob(refBase64), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('screen');
    if (canvas.width % 640 !== 0 || canvas.height % 400 !== 0) return -1;
    const across = canvas.width / 640, down = canvas.height / 400;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    for (let y = 0, j = 0; y < 400; ++y) {
      const row = (y * down + (down >> 1)) * canvas.width;
      for (let x = 0; x < 640; ++x, j += 3) {
        const i = (row + x * across + (across >> 1)) * 4;
        if (data[i] !== ref[j] || data[i + 1] !== ref[j + 1] || data[i + 2] !== ref[j + 2]) ++count;
      }
    }
    return count;
  }, reference.rgb.toString('base64'));
}

// The picture equals the reference (waited for, as blinking cells and the cursor have their
// visible phase only half the time).
export async function canvasMatches(page, reference, what) {
  let fewest = Infinity;
  const end = Date.now() + 5000;
  while (Date.now() < end) {
    const wrong = await wrongPixels(page, reference);
    if (wrong === 0) return check(true, `${what} equals the headless png`);
    if (wrong >= 0) fewest = Math.min(fewest, wrong);
    await sleep(30);
  }
  return check(false, `${what} equals the headless png (${fewest} pixels differ at best)`);
}

// Whether the page's sound runs within `seconds`: it starts a moment after the first key (the
// context, then its worklet), and what the program sends before that goes nowhere.
export function soundRuns(page, seconds = 10) {
  return page.waitForFunction(() => window.zeltoRace.audioRunning(), { timeout: seconds * 1000 }).then(() => true, () => false);
}

// Has the worklet keep every unit it receives from now on, once the sound runs.
export async function recordSound(page) {
  if (!(await soundRuns(page))) check(false, 'the sound runs within 10 s, to be recorded');
  await page.evaluate(() => window.zeltoRace.record(true));
}

// How many bells the worklet received since recording began (see bells()), once the first of
// its sound has come (within `seconds`) and a moment more has passed.
export async function bellsHeard(page, seconds = 5) {
  const count = async () => bells(runs(await page.evaluate(() => window.zeltoRace.recorded())));
  const end = Date.now() + seconds * 1000;
  while ((await count()) === 0 && Date.now() < end) await sleep(100);
  await sleep(300);
  return count();
}
