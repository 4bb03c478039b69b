// The page's scripts are ES modules that import what they use. A browser finds
// a name imported from a module that does not export it only when it loads the
// page, and a name used without its import only when the user reaches the
// code; the unit tests run the modules in one shared scope (scripts.mjs), where
// neither shows. This reads every module index.html loads and checks both, and
// that no module probes with `typeof` for a name the page defines, writes to a
// name it imported, defines a top-level name another module defines, or
// imports a module that imports it back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as acorn from 'acorn';
import * as eslintScope from 'eslint-scope';
import { JSDOM } from 'jsdom';
import { webDir } from './scripts.mjs';

// What a browser gives every page and jsdom does not.
const BROWSER_ONLY = ['ResizeObserver', 'IntersectionObserver', 'matchMedia', 'WebGLRenderingContext', 'TextDecoder'];

// What one module declares, imports and uses: `top` (its own top-level names),
// `exports`, `imports` ([{ name, from }], `from` relative to web/), `free` (names
// it uses without declaring or importing them), `probes` (names under
// `typeof`), `writes` (imported names it assigns to) and `windowed` (names it
// reads as window.x or globalThis.x).
export function moduleNames(src, base = '') {
  const ast = acorn.parse(src, { ecmaVersion: 'latest', sourceType: 'module', ranges: true });
  const scopes = eslintScope.analyze(ast, { ecmaVersion: 2022, sourceType: 'module' });
  const module = scopes.globalScope.childScopes[0];
  const top = [];
  const imported = new Set();
  for (const variable of module.variables) {
    if (variable.defs.some((def) => def.type === 'ImportBinding')) imported.add(variable.name);
    else top.push(variable.name);
  }
  const imports = [];
  const exports = [];
  for (const node of ast.body) {
    if (node.type === 'ImportDeclaration') {
      const from = path.posix.join(base, node.source.value);
      for (const spec of node.specifiers) imports.push({ name: spec.type === 'ImportSpecifier' ? spec.imported.name : '*', from });
    } else if (node.type === 'ExportNamedDeclaration' && node.declaration) {
      const d = node.declaration;
      if (d.declarations) for (const v of d.declarations) exports.push(...patternNames(v.id));
      else exports.push(d.id.name);
    } else if (node.type === 'ExportNamedDeclaration') {
      for (const spec of node.specifiers) exports.push(spec.exported.name);
    }
  }
  const free = new Set(scopes.globalScope.through.map((ref) => ref.identifier.name));
  const probes = new Set();
  const writes = new Set();
  const windowed = new Set();
  for (const scope of scopes.scopes) {
    for (const ref of scope.references) {
      const name = ref.identifier.name;
      if (ref.isWrite() && ref.resolved && ref.resolved.defs.some((def) => def.type === 'ImportBinding')) writes.add(name);
    }
  }
  const visit = (node) => {
    if (!node || typeof node.type !== 'string') return;
    if (node.type === 'UnaryExpression' && node.operator === 'typeof' && node.argument.type === 'Identifier') probes.add(node.argument.name);
    if (node.type === 'MemberExpression' && !node.computed && node.object.type === 'Identifier' && ['window', 'globalThis'].includes(node.object.name)) windowed.add(node.property.name);
    for (const value of Object.values(node)) {
      if (Array.isArray(value)) value.forEach(visit);
      else if (value && typeof value === 'object') visit(value);
    }
  };
  visit(ast);
  return { top, exports, imports, imported, free, probes, writes, windowed };
}

function patternNames(node) {
  if (node.type === 'Identifier') return [node.name];
  if (node.type === 'ObjectPattern') return node.properties.flatMap((p) => patternNames(p.type === 'RestElement' ? p.argument : p.value));
  if (node.type === 'ArrayPattern') return node.elements.filter(Boolean).flatMap(patternNames);
  if (node.type === 'AssignmentPattern') return patternNames(node.left);
  if (node.type === 'RestElement') return patternNames(node.argument);
  return [];
}

// Every module the page loads, and every module they import, by file name under web/.
function pageModules() {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const tags = [...html.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]);
  const classic = tags.filter((tag) => !/\btype="module"/.test(tag)).map((tag) => (/\bsrc="\/([^"]+)"/.exec(tag) || [])[1]);
  const modules = new Map();
  const read = (name) => {
    if (modules.has(name)) return;
    const file = path.join(webDir, name);
    if (!fs.existsSync(file)) return;
    modules.set(name, moduleNames(fs.readFileSync(file, 'utf8'), path.posix.dirname(name)));
    for (const { from } of modules.get(name).imports) read(from);
  };
  for (const tag of tags.filter((t) => /\btype="module"/.test(t))) read(/\bsrc="\/([^"]+)"/.exec(tag)[1]);
  return { classic, modules };
}

// The faults of a set of modules (name → moduleNames), as sentences.
export function moduleFaults(modules, known) {
  const faults = [];
  const owner = new Map();
  for (const [name, m] of modules) {
    if (name.startsWith('vendor/')) continue;
    for (const top of m.top) {
      if (owner.has(top)) faults.push(`${top} is defined by ${owner.get(top)} and ${name}`);
      else owner.set(top, name);
    }
  }
  for (const [name, m] of modules) {
    for (const { name: wanted, from } of m.imports) {
      const source = modules.get(from);
      if (!source) faults.push(`${name} imports ${wanted} from ${from}, which is no module of the page`);
      else if (wanted !== '*' && !source.exports.includes(wanted)) faults.push(`${name} imports ${wanted} from ${from}, which does not export it`);
    }
    if (name.startsWith('vendor/')) continue;
    for (const used of m.free) {
      if (owner.has(used)) faults.push(`${name} uses ${used} of ${owner.get(used)} without importing it`);
      else if (!known(used)) faults.push(`${name} uses ${used}, which nothing defines`);
    }
    for (const probed of m.probes) {
      if (owner.has(probed) || m.imported.has(probed)) faults.push(`${name} probes ${probed} with typeof, though the page defines it`);
    }
    for (const written of m.writes) faults.push(`${name} assigns to ${written}, which it imported`);
    for (const read of m.windowed) if (owner.has(read)) faults.push(`${name} reaches ${read} of ${owner.get(read)} through the window`);
  }
  return faults;
}

// The import circles among a set of modules (name → moduleNames): one line
// for each set of modules that import each other round, naming its shortest
// circle from the first of them by name ("a.js → b.js → a.js"). A module in a
// circle runs before some module it imports, and reads its names by luck of
// order.
export function moduleCycles(modules) {
  const deps = new Map([...modules].map(([name, m]) => [name, [...new Set(m.imports.map((i) => i.from))].filter((f) => modules.has(f))]));
  const index = new Map();
  const low = new Map();
  const stack = [];
  const circles = [];
  const visit = (name) => {
    index.set(name, index.size);
    low.set(name, index.get(name));
    stack.push(name);
    for (const dep of deps.get(name)) {
      if (!index.has(dep)) {
        visit(dep);
        low.set(name, Math.min(low.get(name), low.get(dep)));
      } else if (stack.includes(dep)) low.set(name, Math.min(low.get(name), index.get(dep)));
    }
    if (low.get(name) !== index.get(name)) return;
    const members = stack.splice(stack.indexOf(name));
    if (members.length > 1 || deps.get(name).includes(name)) circles.push(shortestCircle(members.sort(), deps));
  };
  for (const name of [...modules.keys()].sort()) if (!index.has(name)) visit(name);
  return circles.sort().map((circle) => 'import circle: ' + circle);
}

// Breadth first from the first member, so the round found is a shortest one.
function shortestCircle(members, deps) {
  const start = members[0];
  const before = new Map();
  const queue = [start];
  while (queue.length && !before.has(start)) {
    const name = queue.shift();
    for (const dep of deps.get(name)) {
      if (!members.includes(dep) || before.has(dep)) continue;
      before.set(dep, name);
      queue.push(dep);
    }
  }
  const round = [start];
  for (let name = before.get(start); name !== start; name = before.get(name)) round.unshift(name);
  return [start, ...round].join(' → ');
}

test('the reader of modules finds declarations, imports, exports, free names, probes and writes', () => {
  const src = [
    "import { a, b as c } from './x.js';",
    "import * as three from '../vendor/three.js';",
    'export const A = 1, { d, e: [f] } = g;',
    'export function h(i) { const j = k(i); return typeof l === "function" ? l() : typeof i; }',
    'class M {}',
    'c = 2;',
    'let n = a + three.x;',
  ].join('\n');
  const names = moduleNames(src, 'sub');
  assert.deepEqual(names.top.sort(), ['A', 'M', 'd', 'f', 'h', 'n']);
  assert.deepEqual(names.exports, ['A', 'd', 'f', 'h']);
  assert.deepEqual(names.imports, [{ name: 'a', from: 'sub/x.js' }, { name: 'b', from: 'sub/x.js' }, { name: '*', from: 'vendor/three.js' }]);
  assert.deepEqual([...names.free].sort(), ['g', 'k', 'l']);
  assert.deepEqual([...names.probes].sort(), ['i', 'l']);
  assert.deepEqual([...names.writes], ['c']);
});

test('each fault of a set of modules is named: a missing export, a name used without its import, a probe, a write, a name defined twice', () => {
  const modules = new Map([
    ['a.js', moduleNames("import { b1, gone } from './b.js';\nimport { c1 } from './nowhere.js';\nexport function a1() { return b1() + b2() + typeof b3 + nothing() + globalThis.b2; }\nb1 = 0;")],
    ['b.js', moduleNames('export function b1() {}\nexport function b2() {}\nexport const b3 = 1;\nconst a1 = 2;')],
  ]);
  assert.deepEqual(moduleFaults(modules, (name) => name === 'globalThis'), [
    'a1 is defined by a.js and b.js',
    'a.js imports gone from b.js, which does not export it',
    'a.js imports c1 from nowhere.js, which is no module of the page',
    'a.js uses b2 of b.js without importing it',
    'a.js uses b3 of b.js without importing it',
    'a.js uses nothing, which nothing defines',
    'a.js probes b3 with typeof, though the page defines it',
    'a.js assigns to b1, which it imported',
    'a.js reaches b2 of b.js through the window',
  ]);
});

test('an import circle is named by its shortest round, however long; a shared import below is none', () => {
  const mod = (...from) => moduleNames(from.map((f, i) => `import { x${i} } from './${f}';`).join('\n'));
  const modules = new Map([
    ['shell.js', mod('files.js', 'base.js')],
    ['files.js', mod('views.js', 'base.js')],
    ['views.js', mod('shell.js', 'files.js')],
    ['base.js', mod()],
    ['card.js', mod('requests.js', 'base.js')],
    ['requests.js', mod('card.js')],
    ['self.js', mod('self.js')],
    ['top.js', mod('shell.js', 'card.js', 'base.js')],
  ]);
  assert.deepEqual(moduleCycles(modules), [
    'import circle: card.js → requests.js → card.js',
    'import circle: files.js → views.js → files.js',
    'import circle: self.js → self.js',
  ]);
  // Without the short way back, the round is the long one.
  modules.set('views.js', mod('shell.js'));
  assert.deepEqual(moduleCycles(modules), [
    'import circle: card.js → requests.js → card.js',
    'import circle: files.js → views.js → shell.js → files.js',
    'import circle: self.js → self.js',
  ]);
});

test('the page loads only modules, besides the shell\'s bridge, and every script of the page is one of them', () => {
  const { classic, modules } = pageModules();
  assert.deepEqual(classic, ['ketterly-bridge.js']);
  const scripts = fs.readdirSync(webDir).filter((name) => name.endsWith('.js'));
  assert.deepEqual(scripts.filter((name) => !modules.has(name)), []);
});

test('every import is exported by its module, every page name a module uses is imported, and no module probes or writes a page name', () => {
  const { window } = new JSDOM('<!DOCTYPE html>', { pretendToBeVisual: true });
  // The shell's bridge publishes its object on the window.
  const known = (name) => name === 'ketterly' || name in window || BROWSER_ONLY.includes(name);
  const faults = moduleFaults(pageModules().modules, known);
  window.close();
  assert.deepEqual(faults, []);
});

test('no page module imports itself back through others', () => {
  assert.deepEqual(moduleCycles(pageModules().modules), []);
});
