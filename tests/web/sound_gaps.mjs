// How the page's sound reaches its worklet over races, for the performance docs (no test):
//   node sound_gaps.mjs BUILD_DIR BROWSER RACES
// plays RACES races of a one-player game in BROWSER (chromium or firefox) and prints for each the
// gaps inside its tones (toneGaps), the units that came after their first frame had played, and
// how far ahead of the worklet's clock the tones' starts and their ends (the ramps down) came.
// Run it under `taskset -c A,B` beside busy loops on the same cores for a loaded machine.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from './browsers.mjs';
import { openPage, typeLine, until } from './page_driver.mjs';
import { toneGaps } from './worklet_units.mjs';

const [buildDir, name, races] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zr-sound-gaps-'));
const server = await serve(path.join(path.resolve(buildDir), 'site'), 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launch(name, { profile: path.join(work, 'profile') });

// The least and the median of `frames` (ahead of the clock), in ms.
function spread(frames) {
  const sorted = [...frames].sort((a, b) => a - b);
  const ms = (frame) => (frame / 48).toFixed(1);
  return sorted.length ? `${ms(sorted[0])} ms at least, ${ms(sorted[sorted.length >> 1])} ms median` : 'none';
}

try {
  const page = await openPage(browser, [origin, 'data:', 'blob:', 'about:']);
  await page.goto(`${origin}/`);
  await until(page, 'Premi un tasto per iniziare.');
  await page.keyboard.press(' ');
  await until(page, 'per le istruzioni');
  await page.keyboard.press('2');
  await until(page, 'Quanti giocatori');
  await typeLine(page, '1');
  await until(page, 'COME TI CHIAMI');
  await typeLine(page, 'Luca');
  for (let race = 1; race <= Number(races); ++race) {
    await until(page, 'Luca,su che cavallo', 60);
    await typeLine(page, '2');
    await until(page, 'Luca,quanto punti');
    await typeLine(page, '1');
    await until(page, 'per farli partire');
    await page.evaluate(() => window.zeltoRace.record(true));
    await page.keyboard.press(' ');
    await until(page, 'Ha vinto', 90);
    const units = (await page.evaluate(() => window.zeltoRace.recorded())).sort((a, b) => a.frame - b.frame);
    await page.evaluate(() => window.zeltoRace.record(false));
    const late = units.filter((unit) => unit.frame < unit.at).length;
    const starts = units.filter((unit, i) => i === 0 || units[i - 1].frame + units[i - 1].samples.length !== unit.frame);
    const ends = units.filter((unit) => unit.samples[unit.samples.length - 1] === 0);
    console.log(`${name} race ${race}: ${units.length} units, ${toneGaps(units)} gaps inside tones, ${late} late; ` +
      `tone starts ahead by ${spread(starts.map((u) => u.frame - u.at))}; ends by ${spread(ends.map((u) => u.frame - u.at))}`);
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
