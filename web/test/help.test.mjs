import { test } from 'node:test';
import assert from 'node:assert/strict';
import { JSDOM } from 'jsdom';
import { loadScripts } from './scripts.mjs';
import { loadIndex } from './page.mjs';

const helpText = () => loadScripts(['help.js']).get('HELP_HTML');
const helpDoc = () => new JSDOM('<!DOCTYPE html><body>' + helpText() + '</body>').window.document;

// Every section the help holds, in order, with its heading.
const SECTIONS = [
  ['help-steps', 'h2', 'Pages laid out as steps'],
  ['help-grains', 'h2', 'Grains and core sections'],
  ['help-model', 'h2', 'The 3D model'],
  ['help-flux', 'h2', 'Mass flux down the core'],
  ['help-results', 'h2', 'Results'],
  ['help-nozzle', 'h2', 'Nozzle'],
  ['help-limits', 'h2', 'Limits'],
  ['help-burn', 'h2', 'Burn'],
  ['help-burnback', 'h3', 'Cross-section burnback'],
  ['help-erosive', 'h3', 'Erosive burning (research)'],
  ['help-erosive-inputs', 'h3', 'Erosive inputs: the checklist'],
  ['help-reference-motors', 'h3', 'Reference test motors'],
  ['help-research-results', 'h3', 'Research results'],
  ['help-along-core', 'h3', 'Along the core'],
  ['help-calibrate', 'h2', 'Calibrate and validate from your firings'],
  ['help-refmotors', 'h2', 'Reference test motors'],
  ['help-apps', 'h2', 'Working with Ombrant and Tamsel'],
  ['help-sideview', 'h2', 'Burnback in 3D and liner exposure'],
  ['help-case', 'h2', 'Case (Wendle)'],
  ['help-studies', 'h2', 'Studies'],
  ['help-targets', 'h3', 'Targets and limits'],
  ['help-study-model', 'h3', 'Burn model'],
  ['help-vary', 'h3', 'Things to vary'],
  ['help-burnrate', 'h2', 'Burn rate'],
  ['help-prop', 'h2', 'Propellant'],
  ['help-composition', 'h3', 'Composition'],
  ['help-library', 'h2', 'Propellant library'],
  ['help-designs', 'h2', 'Saved designs'],
  ['help-export', 'h2', 'Export'],
  ['help-about', 'h2', 'About'],
];

test('the help holds every section under its heading, in order, each id once', () => {
  const doc = helpDoc();
  const h1 = doc.querySelector('h1');
  assert.equal(h1.textContent, 'Ketterly');
  assert.ok(doc.querySelector('h1 ~ ol li'), 'the usual workflow is a numbered list');
  const headings = Array.from(doc.querySelectorAll('h2[id], h3[id]')).map((h) => [h.id, h.tagName.toLowerCase(), h.textContent]);
  assert.deepEqual(headings, SECTIONS);
  const ids = Array.from(doc.querySelectorAll('[id]')).map((n) => n.id);
  assert.equal(new Set(ids).size, ids.length, 'no id twice');
  for (const id of ['help-endburner', 'help-export-curve', 'help-wendle-request', 'help-skarrow']) {
    assert.ok(doc.getElementById(id) && doc.getElementById(id).textContent.length > 40, id);
  }
  // The Export help describes what the page has: the flight motor for
  // Skarrow and the case request for Wendle.
  const exportHelp = [];
  for (let n = doc.getElementById('help-export').nextElementSibling; n && n.tagName !== 'H2'; n = n.nextElementSibling) exportHelp.push(n.textContent);
  assert.ok(exportHelp.join(' ').includes('.eng'));
  assert.match(exportHelp.join(' '), /Send to Skarrow writes the flight motor into Documents\/Brennock\/Thrust Curves\/Ketterly/);
  // The case request is an item of the list, linked to the Case card's help, not a line of the lead paragraph.
  const request = doc.getElementById('help-wendle-request');
  assert.equal(request.tagName, 'LI');
  assert.equal(request.parentNode, doc.getElementById('help-export-curve').parentNode);
  assert.match(request.textContent, /^Case request: Design a case in Wendle… asks Wendle/);
  assert.ok(request.querySelector('a[href="#help-case"]'));
  assert.doesNotMatch(doc.getElementById('help-export').nextElementSibling.textContent, /Wendle/);
  const plain = Array.from(doc.querySelectorAll('h2:not([id])')).map((h) => h.textContent);
  assert.deepEqual(plain, ['Erosive burning on the Design page']);
  const about = doc.getElementById('help-about').parentNode;
  for (const id of ['app-version', 'update-check', 'update-notes-help', 'update-status']) assert.ok(about.querySelector('#' + id), id);
  assert.equal(doc.getElementById('update-notes-help').hidden, true);
  const figures = Array.from(doc.querySelectorAll('figure.help-fig svg.help-svg'));
  assert.equal(figures.length, 2);
  for (const svg of figures) assert.ok(svg.getAttribute('aria-label').length > 20);
});

test('every link inside the help leads to a section that exists', () => {
  const doc = helpDoc();
  const links = Array.from(doc.querySelectorAll('a'));
  assert.ok(links.length >= 8);
  for (const a of links) {
    const href = a.getAttribute('href');
    assert.match(href, /^#help-/, a.textContent);
    assert.ok(doc.getElementById(href.slice(1)), href);
  }
  assert.equal(doc.querySelector('ol a[href="#help-grains"]').textContent, 'Design');
  assert.doesNotMatch(helpText(), /<script|\son[a-z]+=/i, 'no script and no inline handler');
});

test('a help link names its heading and opens Help there; an unknown target still opens Help', async () => {
  const { document, get, window } = await loadIndex({ bridge: { invoke: async () => { throw 'no'; }, listen: () => () => {} } });
  const scrolled = [];
  window.HTMLElement.prototype.scrollIntoView = function () { scrolled.push(this.id); };
  const burnback = document.querySelector('#xs-card a.help-link');
  assert.equal(burnback.title, 'Open Help: Cross-section burnback');
  burnback.click();
  assert.equal(get('currentView()'), 'help');
  assert.deepEqual(scrolled, ['help-burnback']);
  assert.equal(document.querySelector('#view-help .pending').hidden, true);

  document.querySelector('nav.side button[data-view="design"]').click();
  const erosive = document.createElement('a');
  erosive.href = '#help-erosive';
  erosive.className = 'help-link';
  document.getElementById('view-design').appendChild(erosive);
  erosive.click();
  assert.equal(scrolled.at(-1), 'help-erosive');
  assert.equal(document.getElementById('help-erosive').textContent, 'Erosive burning (research)');

  document.querySelector('#help-body ol a[href="#help-grains"]').click();
  assert.equal(scrolled.at(-1), 'help-grains');

  document.querySelector('nav.side button[data-view="design"]').click();
  const missing = document.createElement('a');
  missing.href = '#help-nowhere';
  document.getElementById('view-design').appendChild(missing);
  missing.click();
  assert.equal(get('currentView()'), 'help');
  assert.equal(scrolled.length, 3, 'nothing to scroll to');
});
