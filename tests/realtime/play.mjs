// Plays game.json in the page, in headless Chromium or Firefox, and keeps what timeline.py needs:
// the screens the page showed with the page's clock (read from the program each animation frame,
// zeltoRace.screenText()), the page's clock just before each key was sent, and the game's
// recording, which the page offers once the game has ended.
//   node play.mjs BUILD_DIR GAME_JSON BROWSER WORK_DIR
// Writes WORK_DIR/BROWSER.trace, .sent and .zrr; exits 1 when a screen does not come or the page
// logs an error.
import fs from 'node:fs';
import path from 'node:path';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from '../web/browsers.mjs';

const [buildDir, gameJson, name, work] = process.argv.slice(2);
const game = JSON.parse(fs.readFileSync(gameJson, 'utf8'));
const screenLimitMs = 90000;  // the longest any screen of the game can take to come
const keyNames = { space: ' ', enter: 'Enter', esc: 'Escape' };

const server = await serve(path.join(path.resolve(buildDir), 'site'), 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launch(name, { profile: path.join(work, `${name}-profile`) });
const problems = [];
let status = 1;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  page.on('console', (message) => { if (message.type() === 'error') problems.push(`console error: ${message.text()}`); });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  // The screens as the program holds them, looked at once an animation frame, as the page draws.
  await page.evaluateOnNewDocument(() => {
    // The page offers its recording as a blob address, which its content policy lets no script
    // read back: the blob itself is kept as it is made.
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.zrLastBlob = blob;
      return createObjectURL(blob);
    };
    window.zrTrace = [];
    let last = null;
    const look = () => {
      if (window.zeltoRace) {
        const text = window.zeltoRace.screenText();
        if (text !== last) {
          last = text;
          window.zrTrace.push([window.zeltoRace.gameClockMs(), text]);
        }
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.goto(`${origin}/`);
  const sent = [];
  const screen = () => page.evaluate(() => window.zeltoRace.screenText());
  // The first of `texts` on a screen traced since the mark `since` (a count of traced screens).
  const shown = () => page.evaluate(() => window.zrTrace.length);
  const until = async (texts, since) => {
    try {
      return await (await page.waitForFunction(
        (wanted, from) => {
          for (const [, text] of window.zrTrace.slice(from)) {
            const found = wanted.find((t) => text.includes(t));
            if (found) return found;
          }
          return false;
        },
        { polling: 'raf', timeout: screenLimitMs }, texts, since)).jsonValue();
    } catch (error) {
      throw new Error(`waited ${screenLimitMs / 1000} s for ${JSON.stringify(texts)}; the screen was:\n${await screen()}`);
    }
  };
  const press = async (key) => {
    sent.push(await page.evaluate(() => window.zeltoRace.gameClockMs()));
    await page.keyboard.press(keyNames[key] || key);
  };

  // Plays `steps`, each on a screen shown after the keys of the one before; returns the mark taken
  // before the last keys.
  async function play(steps, since) {
    for (const step of steps) {
      if (step.repeat) {
        while (await until([step.repeat[0].until[0], step.until], since) !== step.until) since = await play(step.repeat, since);
        continue;
      }
      await until(step.until, since);
      await new Promise((resolve) => setTimeout(resolve, (step.after || 0) * 1000));
      let typed = step.type || '';
      const cash = /\{cash (\w+)\}/.exec(typed);
      if (cash) {
        const match = new RegExp(`${cash[1]} \\$ (\\d+)`).exec(await screen());
        if (!match) throw new Error(`no cash for ${cash[1]} on the screen`);
        typed = typed.replace(cash[0], match[1]);
      }
      since = await shown();
      for (const character of typed) {
        await press(character);
        await new Promise((resolve) => setTimeout(resolve, 80));
      }
      for (const key of step.keys || []) await press(key);
    }
    return since;
  }
  await play(game.steps, 0);
  await page.waitForFunction(() => window.zeltoRace.exitStatus !== null, { timeout: screenLimitMs });
  const exitStatus = await page.evaluate(() => window.zeltoRace.exitStatus);
  const recording = await page.evaluate(async () => {
    const bytes = new Uint8Array(await window.zrLastBlob.arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  });
  fs.writeFileSync(path.join(work, `${name}.zrr`), Buffer.from(recording, 'base64'));
  const trace = await page.evaluate(() => window.zrTrace);
  fs.writeFileSync(path.join(work, `${name}.trace`),
    trace.map(([ms, text]) => [ms, ...text.replace(/\n$/, '').split('\n')].join('\t')).join('\n') + '\n');
  fs.writeFileSync(path.join(work, `${name}.sent`), sent.join('\n') + '\n');
  if (exitStatus !== 0) problems.push(`the game ended with status ${exitStatus}`);
  status = problems.length ? 1 : 0;
} catch (error) {
  problems.push(String(error));
} finally {
  for (const problem of problems) console.log(`${name}: ${problem}`);
  await browser.close();
  server.close();
}
process.exit(status);
