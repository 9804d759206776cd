// The page in Firefox ESR, headless, through WebDriver BiDi:
//   node firefox_test.mjs BUILD_DIR NATIVE_PROGRAM
// - the title and the menu equal the headless png, to the pixel;
// - a whole game typed through the page: a player with an accented name, a race whose hoof beats
//   reach the worklet (every unit of a tone in time and without a gap), 0 at the next bet, the
//   final table, Esc out of the menu;
// - one audio context, its favicon found, and no console error on the way.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from './browsers.mjs';
import { canvasMatches, check, openPage, recordSound, referencePictures, runTest, sleep, typeLine, until } from './page_driver.mjs';
import { hoofPairs, runs, toneGaps } from './worklet_units.mjs';

const [buildDir, nativeProgram] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zr-firefox-'));
const pictures = referencePictures(nativeProgram, work);
const server = await serve(path.join(buildDir, 'site'), 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const requested = [];
server.on('request', (request) => requested.push(request.url));
const browser = await launch('firefox', { profile: path.join(work, 'profile') });

await runTest('firefox test', async () => {
  const page = await openPage(browser, [`${origin}/`, 'data:', 'blob:', 'about:']);
  await page.goto(`${origin}/`);
  await until(page, 'Premi un tasto per iniziare.');
  await canvasMatches(page, pictures.title, 'in Firefox, the title');
  await page.keyboard.press(' ');
  await until(page, 'per le istruzioni');
  await canvasMatches(page, pictures.menu, 'in Firefox, the menu');
  await page.keyboard.press('2');
  await until(page, 'Quanti giocatori');
  await typeLine(page, '1');
  await until(page, 'COME TI CHIAMI');
  await typeLine(page, 'Lùca');
  await until(page, 'Lùca,su che cavallo');
  await typeLine(page, '2');
  await until(page, 'Lùca,quanto punti');
  await typeLine(page, '100');
  await until(page, 'per farli partire');
  await recordSound(page);
  await page.keyboard.press(' ');
  await until(page, 'Ha vinto', 90);
  const received = await page.evaluate(() => window.zeltoRace.recorded());
  await page.evaluate(() => window.zeltoRace.record(false));
  const pairs = hoofPairs(runs(received));
  check(pairs.together + pairs.apart >= 20 && pairs.together >= pairs.apart,
    `in Firefox the worklet received ${pairs.together} hoof beat pairs back to back and ${pairs.apart} apart`);
  const gaps = toneGaps(received);
  check(gaps === 0, `in Firefox every unit of the race's tones reached the worklet in time and in place (${gaps} gaps)`);
  await until(page, 'Lùca,su che cavallo', 60);
  await typeLine(page, '0');
  await until(page, 'C A S H', 30);
  await sleep(6000);
  await page.keyboard.press(' ');
  await until(page, 'per giocare', 30);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.zeltoRace.exitStatus !== null, { timeout: 10000 });
  check(await page.evaluate(() => window.zeltoRace.exitStatus) === 0, 'a whole game typed in Firefox, then Esc out of the menu');
  check(await page.evaluate(() => window.zeltoRace.audioContexts()) === 1, 'one audio context');
  check(requested.includes('/icon-32.png') && !requested.includes('/favicon.ico'), 'Firefox takes the page\'s own icon');
  check(page.problems.length === 0, `in Firefox no console error, no request elsewhere ${page.problems.join('; ')}`);
  await page.close();
}, async () => {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
});
