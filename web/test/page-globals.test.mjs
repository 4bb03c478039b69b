// The page's classic scripts share one global scope: a top-level name defined
// by two scripts silently leaves only the later one (the Burn page once lost
// its Section box that way), and a call to a name no script defines fails only
// when the user reaches it. This reads every script index.html loads, in its
// order, and checks both.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { JSDOM } from 'jsdom';
import { webDir } from './scripts.mjs';

// Names a script probes with `typeof` (or calls behind such a probe) although
// no script on the page defines them: each waits for a feature not built yet.
// A name leaves this list when its script arrives.
const ABSENT_ALLOWED = {
  lkCanLink: 'the link with the propellant program',
  lkCanSuggest: 'the link with the propellant program',
  lkRefresh: 'the link with the propellant program',
  RM: 'the reference test motors',
  chooseFirings: 'the firings dialog',
  lkCanSendResults: 'the link with the propellant program',
  LK: 'the link with the propellant program',
};

// What a browser gives every page and jsdom does not.
const BROWSER_ONLY = ['ResizeObserver', 'IntersectionObserver', 'matchMedia', 'WebGLRenderingContext'];

// The step scripts also load as Node modules, where these stand in for the page.
const NODE_ONLY = ['module', 'require'];

const KEYWORDS = new Set(('break case catch class const continue debugger default delete do else export extends finally for function if ' +
  'import in instanceof let new return super switch this throw try typeof var void while with yield await async of static get set ' +
  'true false null undefined').split(' '));

// After one of these, a "/" starts a regular expression rather than dividing.
const BEFORE_REGEX_WORDS = new Set(['return', 'typeof', 'case', 'in', 'of', 'new', 'delete', 'void', 'throw', 'else', 'do', 'instanceof', 'yield', 'await']);

// Splits a script into tokens { t: 'id' | 'p' | 'str' | 'num' | 're', v, nl (a line break before it) },
// template literals included with the code of their ${} parts.
export function tokens(src) {
  const out = [];
  const stack = [];  // '{' or '`' for each open brace, to know where a template resumes
  let i = 0;
  let nl = false;
  const push = (t, v) => { out.push({ t, v, nl }); nl = false; };
  const prevAllowsRegex = () => {
    const p = out[out.length - 1];
    if (!p) return true;
    if (p.t === 'id') return BEFORE_REGEX_WORDS.has(p.v);
    if (p.t === 'p') return !(p.v === ')' || p.v === ']');
    return false;
  };
  const template = () => {  // from just after a backtick or a closing }, to the end or a ${
    while (i < src.length) {
      const c = src[i];
      if (c === '\\') { i += 2; continue; }
      if (c === '`') { i += 1; push('str', '`'); return; }
      if (c === '$' && src[i + 1] === '{') { i += 2; stack.push('`'); push('p', '${'); return; }
      i += 1;
    }
  };
  while (i < src.length) {
    const c = src[i];
    if (c === '\n') { nl = true; i += 1; continue; }
    if (/\s/.test(c)) { i += 1; continue; }
    if (c === '/' && src[i + 1] === '/') { while (i < src.length && src[i] !== '\n') i += 1; continue; }
    if (c === '/' && src[i + 1] === '*') { const end = src.indexOf('*/', i + 2); i = end < 0 ? src.length : end + 2; nl = true; continue; }
    if (c === '"' || c === '\'') {
      let j = i + 1;
      while (j < src.length && src[j] !== c) j += src[j] === '\\' ? 2 : 1;
      push('str', src.slice(i, j + 1));
      i = j + 1;
      continue;
    }
    if (c === '`') { i += 1; template(); continue; }
    if (/[A-Za-z_$\u00c0-\uffff]/.test(c)) {
      let j = i + 1;
      while (j < src.length && /[\w$\u00c0-\uffff]/.test(src[j])) j += 1;
      push('id', src.slice(i, j));
      i = j;
      continue;
    }
    if (/[0-9]/.test(c) || (c === '.' && /[0-9]/.test(src[i + 1]))) {
      let j = i + 1;
      while (j < src.length && /[\w.]/.test(src[j])) j += 1;
      push('num', src.slice(i, j));
      i = j;
      continue;
    }
    if (c === '/' && prevAllowsRegex()) {
      let j = i + 1;
      let inClass = false;
      while (j < src.length && (inClass || src[j] !== '/')) {
        if (src[j] === '\\') j += 1;
        else if (src[j] === '[') inClass = true;
        else if (src[j] === ']') inClass = false;
        j += 1;
      }
      j += 1;
      while (j < src.length && /[a-z]/.test(src[j])) j += 1;
      push('re', src.slice(i, j));
      i = j;
      continue;
    }
    if (c === '{') { stack.push('{'); push('p', '{'); i += 1; continue; }
    if (c === '}') {
      const open = stack.pop();
      i += 1;
      if (open === '`') { push('p', '}'); template(); } else push('p', '}');
      continue;
    }
    const three = src.slice(i, i + 3);
    const two = src.slice(i, i + 2);
    if (['...', '===', '!==', '**=', '>>>', '&&=', '||=', '??='].includes(three)) { push('p', three); i += 3; continue; }
    if (['=>', '?.', '==', '!=', '<=', '>=', '&&', '||', '??', '++', '--', '+=', '-=', '*=', '/=', '**'].includes(two)) { push('p', two); i += 2; continue; }
    push('p', c);
    i += 1;
  }
  return out;
}

const OPEN = new Set(['(', '[', '{', '${']);
const CLOSE = new Set([')', ']', '}']);

// The index of the token closing the bracket opened at `k`.
function closing(toks, k) {
  let depth = 0;
  for (let j = k; j < toks.length; j++) {
    if (toks[j].t !== 'p') continue;
    if (OPEN.has(toks[j].v)) depth += 1;
    else if (CLOSE.has(toks[j].v) && --depth === 0) return j;
  }
  return toks.length - 1;
}

// What one script defines and uses: `top` (names declared at its top level, in
// order, repeats kept), `local` (every name declared or taken as a parameter
// anywhere in it), `calls` and `probes` (names called plainly, and names
// tested with typeof).
export function namesOf(src) {
  const toks = tokens(src);
  const top = [];
  const local = new Set();
  const calls = new Set();
  const probes = new Set();
  const params = (from, to) => { for (let j = from; j <= to; j++) if (toks[j].t === 'id' && !KEYWORDS.has(toks[j].v)) local.add(toks[j].v); };
  let depth = 0;
  for (let k = 0; k < toks.length; k++) {
    const tok = toks[k];
    const prev = toks[k - 1];
    const next = toks[k + 1];
    if (tok.t === 'p') {
      if (OPEN.has(tok.v)) depth += 1;
      else if (CLOSE.has(tok.v)) depth -= 1;
      if (tok.v === '=>' && prev) {
        if (prev.t === 'id') local.add(prev.v);
        else if (prev.v === ')') {
          let open = k - 1;
          for (let d = 0; open >= 0; open--) {
            if (toks[open].t !== 'p') continue;
            if (CLOSE.has(toks[open].v)) d += 1;
            else if (OPEN.has(toks[open].v) && --d === 0) break;
          }
          params(open, k - 1);
        }
      }
      continue;
    }
    if (tok.t !== 'id') continue;
    const member = prev && prev.t === 'p' && (prev.v === '.' || prev.v === '?.');
    if (member) continue;
    if (tok.v === 'function' || tok.v === 'class') {
      let j = k + 1;
      if (toks[j] && toks[j].v === '*') j += 1;
      if (toks[j] && toks[j].t === 'id' && toks[j].v !== 'extends') {
        local.add(toks[j].v);
        if (depth === 0 && !(prev && prev.t === 'p' && ['=', '(', ',', ':', '?'].includes(prev.v))) top.push(toks[j].v);
        j += 1;
      }
      if (tok.v === 'function' && toks[j] && toks[j].v === '(') params(j, closing(toks, j));
      continue;
    }
    if (tok.v === 'const' || tok.v === 'let' || tok.v === 'var') {
      // Each declarator: a name or a pattern, then anything up to a comma or
      // the end of the statement at the same depth.
      let j = k + 1;
      for (;;) {
        const at = toks[j];
        if (!at) break;
        if (at.t === 'id') {
          local.add(at.v);
          if (depth === 0) top.push(at.v);
          j += 1;
        } else if (at.v === '{' || at.v === '[') {
          const end = closing(toks, j);
          for (let m = j + 1; m < end; m++) {
            const id = toks[m];
            if (id.t === 'id' && !(toks[m + 1] && toks[m + 1].v === ':')) {
              local.add(id.v);
              if (depth === 0) top.push(id.v);
            }
          }
          j = end + 1;
        } else break;
        let d = 0;
        while (toks[j]) {
          const s = toks[j];
          if (s.t === 'p' && OPEN.has(s.v)) d += 1;
          else if (s.t === 'p' && CLOSE.has(s.v)) { if (d === 0) break; d -= 1; }
          if (d === 0 && s.t === 'p' && (s.v === ',' || s.v === ';')) break;
          if (d === 0 && s.t === 'id' && (s.v === 'of' || s.v === 'in')) break;
          if (d === 0 && s.nl && s.t === 'id' && ['const', 'let', 'var', 'function', 'class', 'async', 'if', 'for', 'return'].includes(s.v)) break;
          j += 1;
        }
        if (toks[j] && toks[j].v === ',') { j += 1; continue; }
        break;
      }
      continue;
    }
    if (tok.v === 'catch' && next && next.v === '(') { params(k + 1, closing(toks, k + 1)); continue; }
    if (tok.v === 'typeof') {
      let j = k + 1;
      while (toks[j] && toks[j].v === '(') j += 1;
      if (toks[j] && toks[j].t === 'id') probes.add(toks[j].v);
      continue;
    }
    if (KEYWORDS.has(tok.v)) continue;
    if (next && next.v === '(') {
      const end = closing(toks, k + 1);
      // name(…) { is a method of an object or a class, not a call.
      if (toks[end + 1] && toks[end + 1].v === '{') params(k + 1, end);
      else calls.add(tok.v);
    }
  }
  return { top, local, calls, probes };
}

// The classic scripts index.html loads, in its order; the module script keeps
// its names to itself.
function pageScripts() {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  return [...html.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]).filter((tag) => !/\btype="module"/.test(tag))
    .map((tag) => (/\bsrc="\/([^"]+)"/.exec(tag) || [])[1]).filter((s) => s && s !== 'ketterly-bridge.js');
}

function pageNames() {
  return pageScripts().map((name) => ({ name, ...namesOf(fs.readFileSync(path.join(webDir, name), 'utf8')) }));
}

test('the reader of scripts finds declarations, calls and probes, and skips text and patterns', () => {
  const src = [
    'const A = 1, { b, c: d } = x, [e] = y;',
    'let f = (g, h) => g(h) + k(`${m(1)}/${"n("}`) / 2;',
    'function p(q) { const r = s(q); return typeof t === "function" ? t() : /u(v)/.test("w(") && q.x(); }',
    'const o = { meth(z) { return z; }, other: () => y2() };',
    '// commented(out)',
  ].join('\n');
  const names = namesOf(src);
  assert.deepEqual(names.top, ['A', 'b', 'd', 'e', 'f', 'p', 'o']);
  assert.deepEqual([...names.calls].sort(), ['g', 'k', 'm', 's', 't', 'y2']);
  assert.deepEqual([...names.probes], ['t']);
  for (const n of ['g', 'h', 'q', 'r', 'z']) assert.ok(names.local.has(n), n);
  assert.equal(namesOf('const a = 1;\nfunction a() {}\nfunction f() { function inner() {} }').top.join(' '), 'a a f');
});

test('no top-level name is defined by two of the page\'s scripts, or twice in one', () => {
  const where = new Map();
  for (const script of pageNames()) {
    for (const name of script.top) where.set(name, [...(where.get(name) || []), script.name]);
  }
  const twice = [...where].filter(([, scripts]) => scripts.length > 1).map(([name, scripts]) => name + ' in ' + scripts.join(' and '));
  assert.deepEqual(twice, []);
});

test('every name a script calls or probes is defined by a script, the browser, or a listed allowance', () => {
  const { window } = new JSDOM('<!DOCTYPE html>', { pretendToBeVisual: true });
  const scripts = pageNames();
  const defined = new Set(scripts.flatMap((s) => s.top));
  // The module script and the shell's bridge publish these on the window.
  for (const name of ['makeViewer', 'Viewer', 'ketterly']) defined.add(name);
  const known = (name) => defined.has(name) || name in window || BROWSER_ONLY.includes(name) || NODE_ONLY.includes(name);
  const nowhere = [];
  const allowedUsed = new Set();
  for (const script of scripts) {
    for (const name of [...script.calls, ...script.probes]) {
      if (script.local.has(name) || known(name)) continue;
      if (Object.hasOwn(ABSENT_ALLOWED, name) && script.probes.has(name)) { allowedUsed.add(name); continue; }
      nowhere.push(name + ' in ' + script.name);
    }
  }
  window.close();
  assert.deepEqual(nowhere, [], 'called or probed, and defined nowhere');
  // An allowance whose script has arrived, or that nothing probes any more, goes.
  assert.deepEqual(Object.keys(ABSENT_ALLOWED).filter((name) => defined.has(name) || !allowedUsed.has(name)), []);
});
