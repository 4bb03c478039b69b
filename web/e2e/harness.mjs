// Runs the built program in serve mode with a home folder of its own and
// drives its page in headless Chromium, the way a user would. Every uncaught
// page error, every console error and every sanitizer report of the program
// fails the test that met it.
//
// Environment:
//   KETTERLY_PROGRAM    the program to run; else KETTERLY_BUILD_DIR/app/ketterly,
//                       else build/test/app/ketterly under the repository.
//   KETTERLY_CHROMIUM   the browser; /usr/bin/chromium by default. Never downloaded.
//   KETTERLY_E2E_KEEP   keep the temporary folders (home, screenshots) to look at.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { decodePng, distinctColours, inkShare } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoDir = path.resolve(here, '..', '..');

export function programPath() {
  if (process.env.KETTERLY_PROGRAM) return path.resolve(process.env.KETTERLY_PROGRAM);
  const build = process.env.KETTERLY_BUILD_DIR ? path.resolve(process.env.KETTERLY_BUILD_DIR) : path.join(repoDir, 'build', 'test');
  return path.join(build, 'app', 'ketterly');
}

export function chromiumPath() {
  return process.env.KETTERLY_CHROMIUM || '/usr/bin/chromium';
}

const START_TIMEOUT_MS = 30000;
const STOP_TIMEOUT_MS = 10000;

// What the sanitizers print when they find a fault in the program.
const SANITIZER_REPORT = /ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error:/;

// Starts `ketterly --serve --port 0` in a fresh home folder, with `args` after
// (a deep link given at start, say); `prepare`, given the home's Documents
// folder, first writes what should be there as the program starts. Resolves
// once it prints the address it serves at.
export async function startProgram({ args = [], prepare = null } = {}) {
  const program = programPath();
  assert.ok(fs.existsSync(program), `The program ${program} has not been built.`);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ketterly-e2e-'));
  const home = path.join(work, 'home');
  const shots = path.join(work, 'shots');
  for (const dir of [home, shots, path.join(home, '.config'), path.join(home, '.local', 'share'), path.join(home, '.cache')]) {
    fs.mkdirSync(dir, { recursive: true });
  }
  if (prepare) await prepare(path.join(home, 'Documents'));
  const answers = path.join(work, 'dialog-answers.txt');
  fs.writeFileSync(answers, '');
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    KETTERLY_DIALOG_ANSWERS: answers,
    // Libraries below the program keep caches for the life of the process.
    ASAN_OPTIONS: 'detect_leaks=0',
    UBSAN_OPTIONS: 'print_stacktrace=1',
  };
  delete env.XDG_DOCUMENTS_DIR;
  const child = spawn(program, ['--serve', '--port', '0', ...args], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { output += chunk; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));

  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`The program printed no address within ${START_TIMEOUT_MS} ms:\n${output}`)), START_TIMEOUT_MS);
    const look = () => {
      const match = output.match(/Ketterly is serving at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    child.stdout.on('data', look);
    child.on('error', (error) => { clearTimeout(timer); reject(error); });
    exited.then(({ code, signal }) => { clearTimeout(timer); reject(new Error(`The program ended (${code ?? signal}) before serving:\n${output}`)); });
    look();
  });

  let stopped = null;
  return {
    url,
    work,
    home,
    shots,
    documents: path.join(home, 'Documents'),
    motors: path.join(home, 'Documents', 'Brennock', 'Motors'),
    output: () => output,
    // Queues answers for the program's file dialogs: a path, or '' to cancel.
    answerDialogs(...lines) {
      fs.appendFileSync(answers, lines.map((line) => line + '\n').join(''));
    },
    dialogAnswersLeft() {
      return fs.readFileSync(answers, 'utf8').split('\n').filter((line, i, all) => i < all.length - 1 || line).length;
    },
    // Stops the program; resolves with its exit and what it printed.
    async stop() {
      if (!stopped) {
        if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
        stopped = exited.then((status) => { clearTimeout(timer); return { ...status, output }; });
      }
      return stopped;
    },
  };
}

// The browser: headless Chromium with WebGL drawn in software, so the 3D views
// draw without a graphics card.
export async function launchBrowser() {
  const executablePath = chromiumPath();
  assert.ok(fs.existsSync(executablePath), `There is no browser at ${executablePath}.`);
  return chromium.launch({
    executablePath,
    headless: true,
    args: [
      '--no-sandbox',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist',
      '--disable-gpu-compositing',
      '--disable-dev-shm-usage',
      '--font-render-hinting=none',
    ],
  });
}

// The 3D views draw every animation frame. Drawn in software, without a
// graphics card, that takes more than two cores at full frame rate, so the
// page gets a frame only every FRAME_MS here. Every callback of one frame
// still runs in that frame (they share its time stamp).
const FRAME_MS = 500;

function slowerFrames(frameMs) {
  const request = window.requestAnimationFrame.bind(window);
  const cancel = window.cancelAnimationFrame.bind(window);
  const waiting = new Map();  // our id: the browser's id of the frame it waits for now
  let ids = 0;
  let frameTime = -1;
  let lastRun = -Infinity;
  window.requestAnimationFrame = (callback) => {
    const id = ++ids;
    const wait = (now) => {
      if (now !== frameTime && now - lastRun < frameMs) {
        waiting.set(id, request(wait));
        return;
      }
      waiting.delete(id);
      frameTime = now;
      lastRun = now;
      callback(now);
    };
    waiting.set(id, request(wait));
    return id;
  };
  window.cancelAnimationFrame = (id) => {
    if (waiting.has(id)) cancel(waiting.get(id));
    waiting.delete(id);
  };
}

// A failed command answers with an error status; the browser logs that as a
// failed resource, which is the page working, not a fault.
function isCommandFailure(message) {
  const where = message.location && message.location();
  return Boolean(where && /\/invoke\//.test(where.url || '')) && /Failed to load resource/.test(message.text());
}

// One program and one browser for a test file. `openPage()` opens the page in a
// fresh browser context (its own local storage); `finish()` asserts that
// nothing went wrong on any page and stops everything.
// The page's modules keep their names to themselves; the tests read the
// page's state and call a few of its functions through `pg`, every export of
// every module index.html loads, read live. It is set once the document has
// loaded (every module has run by then), in the tests' browser only.
function exposeModules(files) {
  addEventListener('DOMContentLoaded', () => {
    Promise.all(files.map((file) => import('/' + file))).then((modules) => {
      const pg = {};
      for (const module of modules) {
        for (const name of Object.keys(module)) Object.defineProperty(pg, name, { get: () => module[name], enumerable: true });
      }
      globalThis.pg = pg;
    });
  });
}

function pageModules() {
  const html = fs.readFileSync(path.join(here, '..', 'index.html'), 'utf8');
  return [...html.matchAll(/<script src="\/([^"]+)" type="module">/g)].map((m) => m[1]);
}

// `programOptions` as startProgram takes them.
export async function startSession(programOptions = {}) {
  const program = await startProgram(programOptions);
  let browser;
  try {
    browser = await launchBrowser();
  } catch (error) {
    await program.stop();
    throw error;
  }
  const problems = [];
  const contexts = [];
  let shotCount = 0;

  async function openPage({ viewport = { width: 1400, height: 900 }, colorScheme = 'light' } = {}) {
    // One page at a time: serve mode answers from a pool of eight threads, and
    // an open page holds one for its event stream and others for the
    // connections the browser keeps open.
    for (const earlier of contexts.splice(0)) await earlier.close().catch(() => {});
    const context = await browser.newContext({ viewport, colorScheme, locale: 'en-US' });
    contexts.push(context);
    await context.addInitScript(slowerFrames, FRAME_MS);
    await context.addInitScript(exposeModules, pageModules());
    // Serve mode compresses answers with brotli at its slowest setting when the
    // browser offers it: over a second of the program's time for each large
    // answer (a simulation, three.js). The page is the same with gzip.
    await context.setExtraHTTPHeaders({ 'Accept-Encoding': 'gzip, deflate' });
    const page = await context.newPage();
    page.on('pageerror', (error) => problems.push(`Uncaught page error: ${error.stack || error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error' && !isCommandFailure(message)) problems.push(`Console error: ${message.text()}`);
    });
    page.on('crash', () => problems.push('The page crashed.'));
    await page.goto(program.url);
    return page;
  }

  return {
    program,
    browser,
    openPage,
    // Fails when a page error or console error has been seen so far.
    assertNoProblems() {
      assert.deepEqual(problems.splice(0), [], 'The page reported problems.');
    },
    // A screenshot of the page or of one element, kept in the temporary folder,
    // asserted to show a drawing: more than `minColours` colours that each
    // cover a few pixels, and at least the share `minInk` of the picture
    // standing out from its edges' colour (a view shaded by a gradient has many
    // colours and nothing drawn). A 3D view shows its picture at its next
    // frame, so the picture is taken again until it shows one, for up to `waitMs`.
    async assertDrawn(target, name, { minColours = 4, minPixels = 4, minInk = 0.005, waitMs = 10000 } = {}) {
      shotCount += 1;
      const file = path.join(program.shots, `${String(shotCount).padStart(2, '0')}-${name}.png`);
      const deadline = Date.now() + waitMs;
      let colours = 0;
      let ink = 0;
      do {
        const png = decodePng(await target.screenshot({ path: file }));
        colours = distinctColours(png, minPixels);
        ink = inkShare(png);
      } while ((colours <= minColours || ink < minInk) && Date.now() < deadline);
      assert.ok(colours > minColours && ink >= minInk,
        `The picture ${file} looks blank: ${colours} colours, ${(100 * ink).toFixed(2)}% of it drawn.`);
      return colours;
    },
    async finish() {
      const seen = problems.splice(0);
      for (const context of contexts) await context.close().catch(() => {});
      await browser.close().catch(() => {});
      const { code, signal, output } = await program.stop();
      const keep = process.env.KETTERLY_E2E_KEEP || seen.length > 0;
      if (keep) console.log(`The test's files are kept in ${program.work}`);
      else fs.rmSync(program.work, { recursive: true, force: true });
      assert.deepEqual(seen, [], 'The page reported problems.');
      assert.ok(!SANITIZER_REPORT.test(output), `The program reported a fault:\n${output}`);
      assert.ok(signal === 'SIGTERM' || code === 0, `The program ended badly (${code ?? signal}):\n${output}`);
    },
  };
}

// The common frame of a test file: one program, one browser and one page,
// opened before the file's tests and checked and stopped after them. The
// returned object gets `session` and `page` once they are there; `ready`
// (given them) runs next, in the same hook, as the test runner starts a file's
// hooks together rather than one after the other.
export function sessionPerFile({ ready, ...options } = {}) {
  const file = { session: null, page: null };
  before(async () => {
    file.session = await startSession();
    file.page = await file.session.openPage(options);
    await pageReady(file.page);
    if (ready) await ready(file);
  });
  after(async () => {
    if (file.session) await file.session.finish();
  });
  return file;
}

// Waits until `expression` (a function run in the page) gives a truthy value,
// with a message that says what was awaited when it does not come.
export async function waitForPage(page, what, fn, arg, timeout = 30000) {
  try {
    return await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (error) {
    throw new Error(`Waited ${timeout} ms for ${what}: ${error.message.split('\n')[0]}`);
  }
}

// Waits until `condition` (a function in the test, which may be async) holds.
export async function waitUntil(what, condition, timeout = 30000) {
  const deadline = Date.now() + timeout;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`Waited ${timeout} ms for ${what}.`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Waits for the page to have started: the version shown and a design loaded
// when the page has the files feature.
export async function pageReady(page) {
  await waitForPage(page, 'the version in the sidebar', () => {
    const v = document.getElementById('version');
    return v && v.textContent && v.textContent !== '…' && globalThis.pg;
  });
}

// Calls a function a page module exports and returns its value.
export function pageCall(page, name, ...args) {
  return page.evaluate(([n, a]) => globalThis.pg[n](...a), [name, args]);
}

// Whether a page module exports a function of that name.
export function pageHas(page, name) {
  return page.evaluate((n) => typeof globalThis.pg[n] === 'function', name);
}
