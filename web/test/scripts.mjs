// Loads page scripts as the page loads them, one after the other in one
// context sharing one global scope, without a document (jsdom takes a while
// to load, so only the tests that need a document use page.mjs).
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';

export const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Every page script registers itself with the page's parts (parts.js), which
// the page loads before them: a test's list of scripts gets it first.
export function withParts(scripts) {
  return scripts.includes('parts.js') ? scripts : ['parts.js', ...scripts];
}

// Scripts that need no document, in a bare context with a local storage.
export function loadScripts(scripts, { storage = {} } = {}) {
  const entries = new Map(Object.entries(storage));
  const localStorage = {
    getItem: (k) => (entries.has(k) ? entries.get(k) : null),
    setItem: (k, v) => { entries.set(k, String(v)); },
    removeItem: (k) => { entries.delete(k); },
  };
  const context = vm.createContext({ localStorage });
  for (const name of withParts(scripts)) {
    const file = path.join(webDir, name);
    new vm.Script(fs.readFileSync(file, 'utf8'), { filename: file }).runInContext(context);
  }
  return { get: (expression) => new vm.Script(expression).runInContext(context), storage: entries };
}

// A value of the page's realm as a plain value of the test's realm.
export function plain(value) {
  return JSON.parse(JSON.stringify(value));
}

