// Loads page modules into a jsdom window, one after the other (scripts.mjs
// tells how a module runs there).
import { JSDOM } from 'jsdom';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { webDir, withParts, runModules, moduleOrder } from './scripts.mjs';

export { webDir, plain, loadScripts, inTimeZone } from './scripts.mjs';

// scripts: file names under web/; storage: local-storage entries set before the
// scripts run; bridge: the shell's global object (invoke, listen), if any.
export function loadPage(scripts, { html = '<!DOCTYPE html><html><body></body></html>', storage = {}, bridge } = {}) {
  const dom = new JSDOM(html, { runScripts: 'outside-only', url: 'https://page.test/', pretendToBeVisual: true });
  const { window } = dom;
  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);
  if (bridge) window.ketterly = bridge;
  const context = dom.getInternalVMContext();
  runModules(withParts(scripts), context);
  const get = (expression) => new vm.Script(expression).runInContext(context);
  return { window, document: window.document, get, close: () => window.close() };
}

// The 3D viewer needs WebGL, which jsdom lacks: viewer.js stays out, and a
// viewer that cannot draw stands in for it, as in a window without WebGL.
const NO_VIEWER = `function makeViewer() {
  return { init: () => false, problem: 'No 3D here.', show() {}, clear() {}, dragMode() {}, reset() {}, resize() {}, ready: false };
}
const Viewer = makeViewer();`;

// The whole page: index.html with its scripts run in their order, the shell's
// bridge replaced by `bridge`. Resolves once the document has loaded.
export async function loadIndex({ storage = {}, bridge, before = '' } = {}) {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const scripts = moduleOrder([...html.matchAll(/<script\b[^>]*\bsrc="\/([^"]+)"/g)].map((m) => m[1])
    .filter((s) => s !== 'ketterly-bridge.js'), ['viewer.js']);
  const dom = new JSDOM(html, { runScripts: 'outside-only', url: 'https://page.test/', pretendToBeVisual: true });
  const { window } = dom;
  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);
  if (bridge) window.ketterly = bridge;
  const context = dom.getInternalVMContext();
  if (before) new vm.Script(before).runInContext(context);
  new vm.Script(NO_VIEWER).runInContext(context);
  runModules(scripts, context);
  if (window.document.readyState === 'loading') {
    await new Promise((resolve) => window.document.addEventListener('DOMContentLoaded', resolve));
  }
  const get = (expression) => new vm.Script(expression).runInContext(context);
  return { window, document: window.document, get, scripts };
}

// A stand-in for the shell's bridge: each command answers from `answers` (a
// value, a function of the arguments, or an Error whose message becomes the
// command's error text); an unknown command fails as the router would. Every
// call is kept in `calls` as [name, args].
export function answeringBridge(answers) {
  const calls = [];
  return {
    calls,
    invoke: async (name, args) => {
      calls.push([name, args]);
      const answer = answers[name];
      if (answer instanceof Error) throw answer.message;
      if (answer === undefined) throw `Command ${name} not found`;
      return typeof answer === 'function' ? answer(args) : answer;
    },
    listen: () => () => {},
  };
}
