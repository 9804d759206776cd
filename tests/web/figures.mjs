// The browser build's figures, printed as medians with their spread:
//   node figures.mjs BUILD_DIR NATIVE_PROGRAM SOURCE_DIR RUNS [BEFORE_BUILD_DIR]
// - wasm + JavaScript gzip-compressed (gzip -9), and the whole site;
// - the first frame after navigation, in a fresh headless Chromium each run;
// - CPU of the whole Chromium process tree idle at the main menu and at a line input (three 10 s
//   windows each), with its share by process kind, and the same for BEFORE_BUILD_DIR's page in
//   the same runs;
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

// --- Sizes.
const siteDir = path.join(buildDir, 'site');
const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(name.endsWith('.html') && name !== 'index.html' ? buildDir : siteDir, name)),
  { level: 9 }).length;
const program = gz('zelto-race.wasm') + gz('zelto-race.js');
const site = program + gz('index.html') + gz('page.js') + gz('page.css') + gz('audio_worklet.js');
console.log(`wasm + JavaScript, gzip -9: ${(program / 1024).toFixed(1)} KiB (zelto-race.wasm ${(gz('zelto-race.wasm') / 1024).toFixed(1)}, zelto-race.js ${(gz('zelto-race.js') / 1024).toFixed(1)}); the whole site ${(site / 1024).toFixed(1)} KiB; zelto-race.html ${(fs.statSync(path.join(buildDir, 'zelto-race.html')).size / 1024).toFixed(0)} KiB uncompressed, ${(gz('zelto-race.html') / 1024).toFixed(1)} KiB gzip`);

// --- The browser.
const server = await serve(path.join(buildDir, 'site'), 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const launchChromium = (name) => launch('chromium', { profile: path.join(work, name) });

const firstFrames = [];
for (let run = 0; run < runs; ++run) {
  const browser = await launchChromium(`first-${run}`);
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('zelto-race-first-frame').length > 0, { timeout: 10000 });
  firstFrames.push(await page.evaluate(() => performance.getEntriesByName('zelto-race-first-frame')[0].startTime));
  await browser.close();
}
report('first frame after navigation, fresh headless Chromium', firstFrames, 'ms', 1,
  "performance.getEntriesByName('zelto-race-first-frame')[0].startTime");

// CPU time (user + system) of a process and all its descendants, in seconds, in all and by the
// kind of process (browser, renderer, gpu-process, utility).
function treeCpuSeconds(root) {
  return treeCpu(root).all;
}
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
    let command = '';
    try {
      command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
    } catch {}
    kind.set(pid, (command.match(/--type=([a-z-]+)/) || [, 'browser'])[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  const seconds = { all: 0 };
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    const ticks = cpu.get(pid) || 0;
    seconds.all += ticks / 100;  // USER_HZ
    const k = kind.get(pid) === 'zygote' ? 'renderer' : kind.get(pid) || 'browser';
    seconds[k] = (seconds[k] || 0) + ticks / 100;
    stack.push(...(children.get(pid) || []));
  }
  return seconds;
}

const screen = (page) => page.evaluate(() => window.zeltoRace.screenText());
async function until(page, text) {
  for (let i = 0; i < 500 && !(await screen(page)).includes(text); ++i) await sleep(20);
}
const KINDS = ['renderer', 'gpu-process', 'browser', 'utility'];
const pages = [['', url]];
let beforeServer = null;
if (beforeDir) {
  beforeServer = await serve(fs.existsSync(path.join(beforeDir, 'site')) ? path.join(beforeDir, 'site') : beforeDir, 0);
  pages.unshift(['before: ', `http://127.0.0.1:${beforeServer.address().port}/`]);
}
const idle = new Map(pages.map(([label]) => [label, { menu: [], input: [] }]));
for (let run = 0; run < runs; ++run) {
  for (const [label, address] of pages) {
    const browser = await launchChromium(`cpu-${label ? 'before-' : ''}${run}`);
    const page = await browser.newPage();
    await page.goto(address);
    await until(page, 'Premi un tasto per iniziare.');
    await page.keyboard.press('Space');  // the audio starts with the first key
    await until(page, 'per le istruzioni');
    // Three windows of 10 s: once in the first minute of waiting the browser compiles the game's
    // hot functions optimised, and once, 30 s after its start, it runs tasks of its own and a
    // garbage collection; each falls into one window. The median window is the steady cost, the
    // three together what the first 30 s cost.
    const measure = async () => {
      await sleep(3000);  // the audio context is suspended after a second of silence
      const windows = [];
      let before = treeCpu(browser.process().pid);
      for (let w = 0; w < 3; ++w) {
        await sleep(10000);
        const after = treeCpu(browser.process().pid);
        const share = {};
        for (const k of ['all', ...KINDS]) share[k] = (100 * ((after[k] || 0) - (before[k] || 0))) / 10;
        windows.push(share);
        before = after;
      }
      const middle = [...windows].sort((a, b) => a.all - b.all)[1];
      return { ...middle, whole: windows.reduce((sum, share) => sum + share.all, 0) / windows.length };
    };
    idle.get(label).menu.push(await measure());
    await page.keyboard.press('2');
    await until(page, 'Quanti giocatori');
    idle.get(label).input.push(await measure());
    await browser.close();
  }
}
for (const [label] of pages) {
  for (const [where, name] of [['menu', 'idle at the main menu'], ['input', 'at a line input (cursor blinking)']]) {
    const shares = idle.get(label)[where];
    const byKind = KINDS.map((k) => `${k} ${median(shares.map((s) => s[k])).toFixed(1)}`).join(', ');
    report(`${label}CPU of the Chromium process tree, ${name}, steady`, shares.map((s) => s.all), '% of a core', 2,
      `utime+stime of the tree from /proc, the median of three 10 s windows; medians by process: ${byKind}`);
    report(`${label}the same over the whole 30 s`, shares.map((s) => s.whole), '% of a core', 2,
      "the three windows' mean, one-time work included: the optimising compile, the browser's own tasks 30 s after its start");
  }
}
if (beforeServer) beforeServer.close();

// The page with nothing changing, for the floor.
const still = [];
for (let run = 0; run < runs; ++run) {
  const browser = await launchChromium(`still-${run}`);
  const page = await browser.newPage();
  await page.setContent('<canvas width="640" height="400" style="width:640px;height:480px;image-rendering:pixelated"></canvas>');
  await sleep(3000);
  const before = treeCpuSeconds(browser.process().pid);
  await sleep(10000);
  still.push((100 * (treeCpuSeconds(browser.process().pid) - before)) / 10);
  await browser.close();
}
report('CPU of the Chromium process tree, a bare canvas that never changes', still, '% of a core', 2, 'same');

// For comparison: a bare canvas of the same size repainting one 16-row strip 4 and 8 times a
// second, as the menu's blinking cells and a line input's cursor make the page do; with an
// ordinary 2D context, and with a desynchronized one as the page's.
for (const desynchronized of [false, true]) {
  for (const perSecond of [4, 8]) {
    const bare = [];
    for (let run = 0; run < runs; ++run) {
      const browser = await launchChromium(`bare-${desynchronized}-${perSecond}-${run}`);
      const page = await browser.newPage();
      await page.setContent(`<canvas id="c" width="640" height="400" style="width:640px;height:480px;image-rendering:pixelated"></canvas>
        <script>const c = document.getElementById('c').getContext('2d', { desynchronized: ${desynchronized} }); let i = 0;
        setInterval(() => { c.fillStyle = i++ % 2 ? '#aaa' : '#000'; c.fillRect(0, 200, 640, 16); }, ${1000 / perSecond});</script>`);
      await sleep(3000);
      const before = treeCpuSeconds(browser.process().pid);
      await sleep(10000);
      bare.push((100 * (treeCpuSeconds(browser.process().pid) - before)) / 10);
      await browser.close();
    }
    report(`CPU of the Chromium process tree, a bare canvas${desynchronized ? ' (desynchronized context)' : ''} repainting a strip ${perSecond} times a second`,
      bare, '% of a core', 2, 'same');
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
