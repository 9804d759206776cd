// The browsers the page's tests and figures drive, headless, through puppeteer-core: Debian's
// Chromium (the DevTools protocol) and Firefox ESR (WebDriver BiDi). Each launch gets a fresh
// profile of its own and goes to no network service of the browser's.
//   import { launch } from './browsers.mjs';
//   const browser = await launch('firefox', { profile: '/tmp/some/dir', language: 'it' });
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const BROWSERS = ['chromium', 'firefox'];

// The program of each browser: a setting, else the first of its names found on PATH.
const PROGRAMS = {
  chromium: { setting: 'ZR_CHROMIUM', names: ['chromium', 'chromium-browser'] },
  firefox: { setting: 'ZR_FIREFOX', names: ['firefox-esr', 'firefox'] },
};

export function browserProgram(name) {
  const { setting, names } = PROGRAMS[name];
  if (process.env[setting]) return process.env[setting];
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const program of names) {
      const candidate = path.join(dir, program);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error(`${names[0]} is not installed (scripts/install-deps.sh --test), nor named in ${setting}`);
}

// `profile`: a folder for the browser's profile (made if missing); `language`: the language the
// browser asks pages in (navigator.language), as a user's settings would set it; `args`: more
// command-line arguments.
export async function launch(name, { profile, language, args = [], protocolTimeout = 120000 } = {}) {
  if (!profile) throw new Error('launch: a profile folder is needed');
  fs.mkdirSync(profile, { recursive: true });
  const executablePath = browserProgram(name);
  if (name === 'chromium') {
    const flags = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`, ...args];
    if (language) flags.push(`--lang=${language}`, `--accept-lang=${language}`);
    // Chromium starts as root only without its sandbox; users run it with the sandbox.
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    return puppeteer.launch({ executablePath, headless: false, args: flags, ignoreDefaultArgs: ['--enable-automation'],
      protocolTimeout, env: language ? { ...process.env, LANGUAGE: language } : process.env });
  }
  const prefs = {
    // Without a sound server the audio of a headless Firefox never starts; its mock audio backend
    // runs the audio clock as a device would.
    'media.cubeb.force_mock_context': true,
  };
  if (language) prefs['intl.accept_languages'] = language;
  return puppeteer.launch({ browser: 'firefox', executablePath, headless: true, userDataDir: profile, args,
    extraPrefsFirefox: prefs, protocolTimeout });
}
