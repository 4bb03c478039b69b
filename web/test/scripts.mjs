// Loads page modules one after the other in one context, without a document
// (jsdom takes a while to load, so only the tests that need a document use
// page.mjs). Each module runs as a script with its import lines and export
// words blanked out, so that a test reaches every top-level name of the
// modules it loads by name (`get('fmt(1)')`); that every imported name exists
// and every page name used is imported is checked by page-modules.test.mjs.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';

export const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Every page script registers itself with the page's parts (parts.js) and
// sets its timers through timers.js, which the page loads before them: a
// test's list of scripts gets them first.
export function withParts(scripts) {
  return [...['timers.js', 'parts.js'].filter((first) => !scripts.includes(first)), ...scripts];
}

// A page module as the text of a script of the same lines and columns: its
// import declarations and `export` words become spaces.
const MODULES = new Map();
function readModule(file) {
  if (!MODULES.has(file)) MODULES.set(file, moduleText(file));
  return MODULES.get(file);
}

function moduleText(file) {
  const src = fs.readFileSync(file, 'utf8');
  const blanks = [];
  const imports = [];
  for (const node of acorn.parse(src, { ecmaVersion: 'latest', sourceType: 'module' }).body) {
    if (node.type === 'ImportDeclaration') {
      blanks.push([node.start, node.end]);
      imports.push(node.source.value.replace(/^\.\//, ''));
    }
    else if (node.type === 'ExportNamedDeclaration' && node.declaration) blanks.push([node.start, node.declaration.start]);
    else if (node.type.startsWith('Export')) throw new Error(file + ': only `export` before a declaration is read here.');
  }
  let out = src;
  for (const [from, to] of blanks.reverse()) out = out.slice(0, from) + out.slice(from, to).replace(/[^\n]/g, ' ') + out.slice(to);
  return { script: out, imports };
}

// The order a browser runs the modules in when the page names `roots` in
// order: each module after the modules it imports.
// The modules in `leave` (and what only they import) stay out.
export function moduleOrder(roots, leave = []) {
  const order = [];
  const seen = new Set(leave);
  const visit = (name) => {
    if (seen.has(name)) return;
    seen.add(name);
    for (const dep of readModule(path.join(webDir, name)).imports) visit(dep);
    order.push(name);
  };
  roots.forEach(visit);
  return order;
}

// Runs the page modules `names` (file names under web/) in the context, in
// order, each as a strict script of its own under its own file name, so that a
// failure names the module's file and line. The scripts share one scope, so
// that a test reaches every module's names; as in a browser, a constant read
// before its module has run is an error.
export function runModules(names, context) {
  for (const name of names) {
    const file = path.join(webDir, name);
    new vm.Script('\'use strict\';' + readModule(file).script, { filename: file }).runInContext(context);
  }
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
  runModules(withParts(scripts), context);
  return { get: (expression) => new vm.Script(expression).runInContext(context), storage: entries };
}

// A value of the page's realm as a plain value of the test's realm.
export function plain(value) {
  return JSON.parse(JSON.stringify(value));
}

// Runs fn (and waits for it) with the process in the time zone `zone`, as a
// user there sees the page's dates, and then puts the test's own zone back.
export async function inTimeZone(zone, fn) {
  const own = process.env.TZ;
  process.env.TZ = zone;
  try {
    return await fn();
  } finally {
    if (own === undefined) delete process.env.TZ;
    else process.env.TZ = own;
  }
}
