// The site as it is published and installed, and the single file from disk:
//   node site_test.mjs BUILD_DIR
// - build/web/site/ holds the page's files and their gzip and brotli forms, nothing of the build;
// - the local server sends each file as brotli, gzip or as it is, by what the browser takes;
// - in Chromium the page is installable (its manifest and icons), its service worker takes it
//   over, and with the server gone a reload still plays;
// - the single file from disk plays to the menu, with its sound, on one audio context.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from './browsers.mjs';
import { bellsHeard, check, openPage, recordSound, runTest, until } from './page_driver.mjs';
import { isOneBell } from './worklet_units.mjs';

const buildDir = path.resolve(process.argv[2]);
const siteDir = path.join(buildDir, 'site');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zr-site-'));

const PAGE_FILES = ['audio_worklet.js', 'icon-192.png', 'icon-32.png', 'icon-512.png', 'index.html',
  'manifest.webmanifest', 'page.css', 'page.js', 'service_worker.js', 'zelto-race.js', 'zelto-race.wasm'];
const TEXT_FILES = PAGE_FILES.filter((name) => !name.endsWith('.png'));

// --- The folder.
const names = fs.readdirSync(siteDir).sort();
const expected = [...PAGE_FILES, ...TEXT_FILES.flatMap((name) => [`${name}.br`, `${name}.gz`])].sort();
check(JSON.stringify(names) === JSON.stringify(expected),
  `build/web/site holds the page's files and their compressed forms, nothing else (${names.join(' ')})`);
const unequal = TEXT_FILES.filter((name) => {
  const bytes = fs.readFileSync(path.join(siteDir, name));
  return !zlib.gunzipSync(fs.readFileSync(path.join(siteDir, `${name}.gz`))).equals(bytes) ||
    !zlib.brotliDecompressSync(fs.readFileSync(path.join(siteDir, `${name}.br`))).equals(bytes);
});
check(unequal.length === 0, `every .gz and .br holds its file's bytes (${unequal.join(' ') || 'all do'})`);

const server = await serve(siteDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;

// --- The encodings.
function get(name, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === null ? {} : { 'accept-encoding': acceptEncoding };
    http.get(`${origin}/${name}`, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}
const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (body) => body };
for (const [accept, encoding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip;q=0.5', 'gzip'],
  [null, undefined], ['identity', undefined]]) {
  const response = await get('zelto-race.wasm', accept);
  const body = decoders[response.headers['content-encoding']](response.body);
  check(response.status === 200 && response.headers['content-encoding'] === encoding &&
    response.headers['content-type'] === 'application/wasm' && body.equals(fs.readFileSync(path.join(siteDir, 'zelto-race.wasm'))),
  `Accept-Encoding ${JSON.stringify(accept)}: the wasm comes ${encoding || 'as it is'} (${response.status}, ${response.headers['content-encoding']})`);
}
const refused = await Promise.all(['zelto-race.wasm.gz', '../site/index.html', 'CMakeCache.txt'].map((name) => get(name, 'gzip')));
check(refused.every((response) => response.status === 404), `only the page's files are served (${refused.map((r) => r.status)})`);

const browser = await launch('chromium', { profile: path.join(work, 'profile') });
await runTest('site test', async () => {
  // --- Installable, and offline once its worker has it.
  const page = await openPage(browser, [`${origin}/`, 'blob:', 'data:']);
  await page.goto(`${origin}/`);
  await until(page, 'Premi un tasto per iniziare.');
  const session = await page.createCDPSession();
  const manifest = await session.send('Page.getAppManifest');
  const installability = await session.send('Page.getInstallabilityErrors');
  check(manifest.errors.length === 0 && installability.installabilityErrors.length === 0,
    `the page is installable (${JSON.stringify([manifest.errors, installability.installabilityErrors])})`);
  const controlled = await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 })
    .then(() => true, () => false);
  check(controlled, 'the service worker takes the page over');
  await session.detach();
  server.close();
  server.closeAllConnections();
  await page.reload();
  if (await until(page, 'Premi un tasto per iniziare.')) {
    await page.keyboard.press('Space');
    if (await until(page, 'per le istruzioni')) check(true, 'with the server gone, a reload plays');
  }
  check(page.problems.length === 0,
    `the site: no console error, no request elsewhere ${page.problems.join('; ')}`);
  await page.close();

  // --- The single file, from disk.
  const fileUrl = `file://${path.join(buildDir, 'zelto-race.html')}`;
  const single = await openPage(browser, [fileUrl, 'blob:', 'data:']);
  await single.goto(fileUrl);
  await until(single, 'Premi un tasto per iniziare.');
  await single.keyboard.press('Space');
  if (await until(single, 'per le istruzioni')) check(true, 'the single-file page plays from disk to the menu');
  // Its sound: Ctrl+Break's beep reaches the worklet, and thirty keys later the page has made one
  // audio context.
  await recordSound(single);
  await single.keyboard.down('Control');
  await single.keyboard.press('Pause');
  await single.keyboard.up('Control');
  const bells = await bellsHeard(single);
  for (let i = 0; i < 15; ++i) {
    await single.keyboard.press('1');
    await until(single, 'I S T R U Z I O N I');
    await single.keyboard.press('Enter');
    await until(single, 'per le istruzioni');
  }
  const contexts = await single.evaluate(() => window.zeltoRace.audioContexts());
  check(isOneBell(bells) && contexts === 1,
    `from disk the bell reaches the worklet (${bells.toFixed(2)} bells), on one audio context after 32 keys (${contexts})`);
  check(single.problems.length === 0, `the single file: no console error, no request elsewhere ${single.problems.join('; ')}`);
  await single.close();
}, async () => {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
});
