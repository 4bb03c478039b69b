// Loads page scripts as the page loads them: classic scripts run one after the
// other in one window, sharing one global scope.
import { JSDOM } from 'jsdom';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';

export const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// scripts: file names under web/; storage: local-storage entries set before the
// scripts run; bridge: the shell's global object (invoke, listen), if any.
export function loadPage(scripts, { html = '<!DOCTYPE html><html><body></body></html>', storage = {}, bridge } = {}) {
  const dom = new JSDOM(html, { runScripts: 'outside-only', url: 'https://page.test/', pretendToBeVisual: true });
  const { window } = dom;
  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);
  if (bridge) window.ketterly = bridge;
  const context = dom.getInternalVMContext();
  for (const name of scripts) {
    const file = path.join(webDir, name);
    new vm.Script(fs.readFileSync(file, 'utf8'), { filename: file }).runInContext(context);
  }
  const get = (expression) => new vm.Script(expression).runInContext(context);
  return { window, document: window.document, get, close: () => window.close() };
}

// A value of the page's realm as a plain value of the test's realm.
export function plain(value) {
  return JSON.parse(JSON.stringify(value));
}
