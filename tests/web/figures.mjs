// The browser build's figures, printed as medians with their spread:
//   node figures.mjs BUILD_DIR NATIVE_PROGRAM SOURCE_DIR RUNS [BEFORE_BUILD_DIR]
// - the program's wasm + JavaScript and the page's own code gzip-compressed (gzip -9), against
//   BEFORE_BUILD_DIR's too, and the site folder;
// - in Chromium and Firefox (ZR_FIGURES_BROWSERS=chromium,firefox): the first frame after
//   navigation in a fresh browser each run; CPU of the browser's process tree idle at the main
//   menu and at a line input (three 10 s windows each), with its share by process kind, against
//   the floor of a bare canvas of the page's size and context that changes as often; the same two
//   for BEFORE_BUILD_DIR's page, run by run beside this one's; the audio contexts a page load made
//   after some 110 keys;
// - a headless game of ten races, WebAssembly under node against the native program, per game
//   with the process start taken out: over the first hundred games of a run (while V8 still
//   compiles the hot functions optimised) and over the next nine hundred (the steady cost).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { serve } from '../../scripts/web_serve.mjs';
import { launch } from './browsers.mjs';

const [buildDir, nativeProgram, sourceDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const runs = Number(process.argv[5] || 5);
const beforeDir = process.argv[6] ? path.resolve(process.argv[6]) : null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zr-figures-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values, digits) => `${Math.min(...values).toFixed(digits)}..${Math.max(...values).toFixed(digits)}`;
const report = (what, values, unit, digits, command) =>
  console.log(`${what}: ${median(values).toFixed(digits)} ${unit} (${spread(values, digits)}, ${values.length} runs) [${command}]`);

// --- Sizes. The page's own code is what the page adds to the program: its HTML, script, style,
// worklet, manifest and service worker.
const PAGE_CODE = ['index.html', 'page.js', 'page.css', 'audio_worklet.js', 'manifest.webmanifest', 'service_worker.js'];
function siteOf(dir) {
  return fs.existsSync(path.join(dir, 'site')) ? path.join(dir, 'site') : dir;
}
function gzipped(dir, name) {
  const file = path.join(dir, name);
  return fs.existsSync(file) ? zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length : 0;
}
const kib = (bytes) => (bytes / 1024).toFixed(1);
function sizes(dir) {
  const site = siteOf(dir);
  const program = gzipped(site, 'zelto-race.wasm') + gzipped(site, 'zelto-race.js');
  const page = PAGE_CODE.reduce((sum, name) => sum + gzipped(site, name), 0);
  return { site, program, page };
}
const now = sizes(buildDir);
const files = fs.readdirSync(now.site);
const served = files.filter((name) => !/\.(gz|br)$/.test(name));
const weight = (names) => names.reduce((sum, name) => sum + fs.statSync(path.join(now.site, name)).size, 0);
console.log(`wasm + JavaScript of the program, gzip -9: ${kib(now.program)} KiB (zelto-race.wasm ` +
  `${kib(gzipped(now.site, 'zelto-race.wasm'))}, zelto-race.js ${kib(gzipped(now.site, 'zelto-race.js'))}) ` +
  `[gzip -9c FILE | wc -c]`);
console.log(`the page's own code, gzip -9: ${kib(now.page)} KiB (${PAGE_CODE.map((name) => `${name} ${kib(gzipped(now.site, name))}`).join(', ')})`);
if (beforeDir) {
  const before = sizes(beforeDir);
  console.log(`before: the program ${kib(before.program)} KiB, the page's own code ${kib(before.page)} KiB; ` +
    `the page's code now ${kib(now.page - before.page)} KiB more`);
}
console.log(`build/web/site: ${files.length} files, ${kib(weight(files))} KiB; the ${served.length} files a browser ` +
  `asks for ${kib(weight(served))} KiB as they are, ${kib(served.reduce((sum, name) => sum + fs.statSync(path.join(now.site,
    fs.existsSync(path.join(now.site, `${name}.br`)) ? `${name}.br` : name)).size, 0))} KiB sent with brotli; ` +
  `zelto-race.html ${kib(fs.statSync(path.join(buildDir, 'zelto-race.html')).size)} KiB, ${kib(gzipped(buildDir, 'zelto-race.html'))} KiB gzip`);

// --- The browsers.
const browserNames = (process.env.ZR_FIGURES_BROWSERS || 'chromium,firefox').split(',');
const VIEWPORT = { width: 1024, height: 768 };
const server = await serve(siteOf(buildDir), 0);
const url = `http://127.0.0.1:${server.address().port}/`;
let launches = 0;
const start = (name) => launch(name, { profile: path.join(work, `${name}-${++launches}`) });
const spaceKey = (name) => (name === 'firefox' ? ' ' : 'Space');

const pages = [['', url]];
let beforeServer = null;
if (beforeDir) {
  beforeServer = await serve(siteOf(beforeDir), 0);
  pages.unshift(['before: ', `http://127.0.0.1:${beforeServer.address().port}/`]);
}

for (const name of browserNames) {
  const firstFrames = new Map(pages.map(([label]) => [label, []]));
  for (let run = 0; run < runs; ++run) {
    for (const [label, address] of pages) {
      const browser = await start(name);
      const page = await browser.newPage();
      await page.setViewport(VIEWPORT);
      await page.goto(address);
      await page.waitForFunction(() => performance.getEntriesByName('zelto-race-first-frame').length > 0, { timeout: 10000 });
      firstFrames.get(label).push(await page.evaluate(() => performance.getEntriesByName('zelto-race-first-frame')[0].startTime));
      await browser.close();
    }
  }
  for (const [label] of pages) {
    report(`${name}: ${label}first frame after navigation, a fresh browser each run`, firstFrames.get(label), 'ms', 1,
      "performance.getEntriesByName('zelto-race-first-frame')[0].startTime");
  }
}

// CPU time (user + system) of a process and all its descendants, in seconds, in all and by the
// kind of process (Chromium's browser, renderer, gpu-process, utility).
function treeCpu(root) {
  const children = new Map();
  const cpu = new Map();
  const kind = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const pid = Number(entry), ppid = Number(fields[1]);
    cpu.set(pid, Number(fields[11]) + Number(fields[12]));
    let command = [];
    try {
      command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').filter(Boolean);
    } catch {}
    // Chromium writes its processes' arguments as one string; Firefox's are not told apart.
    const chromium = command.join(' ').match(/--type=([a-z-]+)/);
    kind.set(pid, chromium ? (chromium[1] === 'zygote' ? 'renderer' : chromium[1]) : 'browser');
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  const seconds = { all: 0 };
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    const ticks = cpu.get(pid) || 0;
    seconds.all += ticks / 100;  // USER_HZ
    seconds[kind.get(pid)] = (seconds[kind.get(pid)] || 0) + ticks / 100;
    stack.push(...(children.get(pid) || []));
  }
  return seconds;
}

// Three windows of 10 s, from 3 s on (the audio context is suspended after a second of silence):
// once in the first minute of waiting the browser compiles the game's hot functions optimised, and
// once, 30 s after its start, Chromium runs tasks of its own and a garbage collection; each falls
// into one window. The median window is the steady cost, the three together what the first 30 s
// cost.
async function idleShares(browser) {
  await sleep(3000);
  const windows = [];
  let before = treeCpu(browser.process().pid);
  for (let w = 0; w < 3; ++w) {
    await sleep(10000);
    const after = treeCpu(browser.process().pid);
    const share = {};
    for (const k of new Set([...Object.keys(after), ...Object.keys(before)])) share[k] = (100 * ((after[k] || 0) - (before[k] || 0))) / 10;
    windows.push(share);
    before = after;
  }
  const middle = [...windows].sort((a, b) => a.all - b.all)[1];
  return { ...middle, whole: windows.reduce((sum, share) => sum + share.all, 0) / windows.length };
}

const screen = (page) => page.evaluate(() => window.zeltoRace.screenText());
async function until(page, text) {
  for (let i = 0; i < 500 && !(await screen(page)).includes(text); ++i) await sleep(20);
}
// The floor: a bare canvas of the page's own size, with the page's context, repainting one text
// row's strip as often as the page changes (4 blink phases a second at the menu, 8 cursor phases
// at a line input), and the same canvas never changing.
function bareCanvas(canvas, perSecond, options) {
  const strip = canvas.height / 25;
  return `<body style="margin:0;background:#000"><canvas id="c" width="${canvas.width}" height="${canvas.height}"
    style="display:block;width:${canvas.cssWidth}px;height:${canvas.cssHeight}px"></canvas>
    <script>const c = document.getElementById('c').getContext('2d', ${JSON.stringify(options)}); let i = 0;
    ${perSecond ? `setInterval(() => { c.fillStyle = i++ % 2 ? '#aaa' : '#000'; c.fillRect(0, ${12 * strip}, ${canvas.width}, ${strip}); },
      ${1000 / perSecond});` : ''}</script></body>`;
}
const PAGE_CONTEXT = { alpha: false, desynchronized: true };

for (const name of browserNames) {
  const idle = new Map(pages.map(([label]) => [label, { menu: [], input: [] }]));
  let canvas = null;
  const contexts = [];
  for (let run = 0; run < runs; ++run) {
    for (const [label, address] of pages) {
      const browser = await start(name);
      const page = await browser.newPage();
      await page.setViewport(VIEWPORT);
      await page.goto(address);
      await until(page, 'Premi un tasto per iniziare.');
      await page.keyboard.press(spaceKey(name));  // the audio starts with the first key
      await until(page, 'per le istruzioni');
      if (!label) {
        canvas = await page.$eval('#screen', (c) => ({ width: c.width, height: c.height,
          cssWidth: c.getBoundingClientRect().width, cssHeight: c.getBoundingClientRect().height }));
      }
      idle.get(label).menu.push(await idleShares(browser));
      await page.keyboard.press('2');
      await until(page, 'Quanti giocatori');
      idle.get(label).input.push(await idleShares(browser));
      if (!label) {
        // One audio context for the page's load, after a hundred keys more.
        await page.keyboard.press('0');
        await page.keyboard.press('Enter');
        await until(page, 'per le istruzioni');
        for (let i = 0; i < 50; ++i) {
          await page.keyboard.press('1');
          await until(page, 'I S T R U Z I O N I');
          await page.keyboard.press('Enter');
          await until(page, 'per le istruzioni');
        }
        contexts.push(await page.evaluate(() => window.zeltoRace.audioContexts()));
      }
      await browser.close();
    }
  }
  const floors = {};
  for (const [what, perSecond] of [['still', 0], ['menu', 4], ['input', 8]]) {
    floors[what] = [];
    for (let run = 0; run < runs; ++run) {
      const browser = await start(name);
      const page = await browser.newPage();
      await page.setViewport(VIEWPORT);
      await page.setContent(bareCanvas(canvas, perSecond, PAGE_CONTEXT));
      await sleep(3000);
      const before = treeCpu(browser.process().pid).all;
      await sleep(10000);
      floors[what].push((100 * (treeCpu(browser.process().pid).all - before)) / 10);
      await browser.close();
    }
  }
  const canvasSize = `${canvas.width} x ${canvas.height} shown at ${canvas.cssWidth.toFixed(0)} x ${canvas.cssHeight.toFixed(0)}`;
  report(`${name}: a bare canvas of the page's (${canvasSize}) that never changes`, floors.still, '% of a core', 2,
    'utime+stime of the browser\'s process tree from /proc over 10 s');
  for (const [label] of pages) {
    for (const [where, title, perSecond] of [['menu', 'idle at the main menu', 4], ['input', 'at a line input (cursor blinking)', 8]]) {
      const shares = idle.get(label)[where];
      const kinds = [...new Set(shares.flatMap((s) => Object.keys(s)))].filter((k) => !['all', 'whole'].includes(k)).sort();
      const byKind = kinds.map((k) => `${k} ${median(shares.map((s) => s[k] || 0)).toFixed(1)}`).join(', ');
      report(`${name}: ${label}CPU of the process tree, ${title}, steady`, shares.map((s) => s.all), '% of a core', 2,
        `the median of three 10 s windows${name === 'chromium' ? `; medians by process: ${byKind}` : ''}`);
      report(`${name}: ${label}the same over the whole 30 s`, shares.map((s) => s.whole), '% of a core', 2,
        "the three windows' mean, one-time work included");
      if (!label) {
        report(`${name}: the floor, the bare canvas repainting a strip ${perSecond} times a second`, floors[where], '% of a core', 2, 'same');
        console.log(`${name}: ${where} steady over its floor: ${(median(shares.map((s) => s.all)) - median(floors[where])).toFixed(2)} points`);
      }
    }
  }
  console.log(`${name}: audio contexts a page load made after some 110 keys: ${contexts.join(', ')}`);
}
if (beforeServer) beforeServer.close();

// For comparison, in Chromium: the same bare canvas with an ordinary 2D context, repainting its
// strip 4 and 8 times a second.
if (browserNames.includes('chromium')) {
  const canvas = await (async () => {
    const browser = await start('chromium');
    const page = await browser.newPage();
    await page.setViewport(VIEWPORT);
    await page.goto(url);
    await until(page, 'Premi un tasto per iniziare.');
    const size = await page.$eval('#screen', (c) => ({ width: c.width, height: c.height,
      cssWidth: c.getBoundingClientRect().width, cssHeight: c.getBoundingClientRect().height }));
    await browser.close();
    return size;
  })();
  for (const perSecond of [4, 8]) {
    const bare = [];
    for (let run = 0; run < runs; ++run) {
      const browser = await start('chromium');
      const page = await browser.newPage();
      await page.setViewport(VIEWPORT);
      await page.setContent(bareCanvas(canvas, perSecond, {}));
      await sleep(3000);
      const before = treeCpu(browser.process().pid).all;
      await sleep(10000);
      bare.push((100 * (treeCpu(browser.process().pid).all - before)) / 10);
      await browser.close();
    }
    report(`chromium: the bare canvas with an ordinary context, repainting a strip ${perSecond} times a second`, bare,
      '% of a core', 2, 'same');
  }
}
server.close();

// --- Headless games: one, a hundred and a thousand in a run, so that the process start cancels
// out; CPU time of the child (user + system), which a busy machine disturbs less than wall time.
// The clock of that CPU time ticks every 10 ms, and V8 compiles the hot functions of the wasm
// again, optimised, while the first games run: games 2 to 100 show that warm-up, games 101 to
// 1000 the steady cost a game.
const oneGame = fs.readFileSync(path.join(sourceDir, 'bench/scripts/ten_races.zr'), 'utf8');
const lines = oneGame.split('\n');
const last = lines.map((l) => l.trim()).lastIndexOf('key esc');
const body = lines.slice(0, last).join('\n');
const gameCounts = [1, 100, 1000];
function games(count) {
  return Array.from({ length: count }, (_, i) => (i === 0 ? body : body.replace('until "Premi un tasto per iniziare."\nkey space\n', ''))).join('\n') + '\nkey esc\n';
}
for (const count of gameCounts) fs.writeFileSync(path.join(work, `games${count}.zr`), games(count));
function childrenCpuMs() {
  const stat = fs.readFileSync('/proc/self/stat', 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[13]) + Number(fields[14])) * 10;  // cutime + cstime, USER_HZ 100
}
function cpuMs(command, args) {
  const before = childrenCpuMs();
  const result = spawnSync(command, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: status ${result.status}`);
  return childrenCpuMs() - before;
}
const wasmProgram = path.join(buildDir, 'node', 'zelto-race-node.js');
const spans = [['games 2 to 100', 1, 100], ['games 101 to 1000', 100, 1000]];
const perGame = new Map(spans.map(([name]) => [name, { native: [], wasm: [] }]));
for (let run = 0; run < runs; ++run) {
  for (const [kind, command, prefix] of [['native', nativeProgram, []], ['wasm', 'node', [wasmProgram]]]) {
    const cpu = new Map(gameCounts.map((count) =>
      [count, cpuMs(command, [...prefix, '--headless', '--script', path.join(work, `games${count}.zr`)])]));
    for (const [name, from, to] of spans) perGame.get(name)[kind].push((cpu.get(to) - cpu.get(from)) / (to - from));
  }
}
for (const [name, from, to] of spans) {
  const { native, wasm } = perGame.get(name);
  const how = `runs of ${to} and of ${from} games, the difference / ${to - from}`;
  report(`headless game of ten races, native, ${name} of a run`, native, 'ms CPU', 2, how);
  report(`headless game of ten races, WebAssembly under node, ${name} of a run`, wasm, 'ms CPU', 2, `same, node build/web/node/zelto-race-node.js`);
  report(`WebAssembly / native, ${name}`, wasm.map((w, i) => w / native[i]), 'times', 2, 'run by run');
}
fs.rmSync(work, { recursive: true, force: true });
