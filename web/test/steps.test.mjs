import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from './page.mjs';

import { BkSteps } from '../steps.js';

const entry = (state, extra = {}) => ({ title: state, summary: '', [state]: true, ...extra });
const states = (page) => page.steps.map((s) => `${s.n}:${s.state}`);

test('settling: the first required step not done is next, and only it', () => {
  const cases = [
    { entries: [entry('done'), entry('optional'), entry('todo')], want: ['1:done', '2:optional', '3:next'], next: 3, allDone: false },
    { entries: [entry('done'), entry('optional')], want: ['1:done', '2:optional'], next: null, allDone: true },
    { entries: [entry('todo'), entry('todo')], want: ['1:next', '2:todo'], next: 1, allDone: false },
    { entries: [entry('optional'), entry('plain')], want: ['1:optional', '2:plain'], next: null, allDone: false },
    { entries: [entry('todo', { hidden: true }), entry('todo'), entry('done')], want: ['0:todo', '1:next', '2:done'], next: 2, allDone: false },
    { entries: [entry('done', { hidden: true })], want: ['0:done'], next: null, allDone: false },
    { entries: [entry('plain', { done: true })], want: ['1:plain'], next: null, allDone: false },
  ];
  for (const { entries, want, next, allDone } of cases) {
    const page = BkSteps.settle(entries, {});
    assert.deepEqual(states(page), want);
    assert.equal(page.next ? page.next.id : null, next);
    assert.equal(page.allDone, allDone);
  }
});

test('the line under the bar and its tone', () => {
  const words = { next: (s) => 'Do ' + s.title, done: 'All done.', quiet: 'Just parts.' };
  const cases = [
    { entries: [entry('done'), entry('todo')], words, line: 'Do todo', tone: 'next' },
    { entries: [entry('done'), entry('todo')], words: {}, line: '', tone: 'next' },
    { entries: [entry('done')], words, line: 'All done.', tone: 'done' },
    { entries: [entry('done')], words: { ...words, look: 'Have a look.' }, line: 'Have a look.', tone: 'next' },
    { entries: [entry('optional'), entry('plain')], words, line: 'Just parts.', tone: 'quiet' },
    { entries: [entry('done')], words: { quiet: 'Just parts.' }, line: 'Just parts.', tone: 'quiet' },
    { entries: [], words: {}, line: '', tone: 'quiet' },
  ];
  for (const c of cases) {
    const page = BkSteps.settle(c.entries, c.words);
    assert.deepEqual([page.nextText, page.tone], [c.line, c.tone]);
  }
});

test('chip rows, tooltips and state words', () => {
  assert.deepEqual([1, 5, 6, 7, 8, 0].map(BkSteps.columns), [1, 5, 6, 4, 4, 1]);
  const [a, b] = BkSteps.settle([{ title: 'Library', summary: 'The shared library is empty', plain: true }, { title: 'Run', summary: '' }]).steps;
  assert.equal(BkSteps.chipTitle(a), 'Library: The shared library is empty. Click to open it.');
  assert.equal(BkSteps.chipTitle(b, 'Click to see it.'), 'Step 2, Run: the next thing to do. Click to see it.');
  assert.equal(BkSteps.headTitle(a, true), 'Fold "Library" away; this line keeps saying what is in it');
  assert.equal(BkSteps.headTitle(b, true), 'Fold step 2 away; this line keeps saying where it stands');
  assert.equal(BkSteps.headTitle(a, false), 'Open "Library"');
  assert.equal(BkSteps.headTitle(b, false), 'Open step 2: Run (the next thing to do)');
  assert.equal(BkSteps.stateWords('weird'), 'still to do');
});

const html = `<!DOCTYPE html><main><nav class="steps" id="t-bar"></nav><div class="steps-flow">
  <section class="card step" id="t-1"><p id="inner">Content</p><div class="step-foot"><button data-step-next id="n1">Next</button></div></section>
  <section class="card step" id="t-2"><div class="stepbody"><p>Two</p></div></section>
  <section class="card step" id="t-3"><p>Three</p><button data-step-next id="n3">Next</button></section>
</div></main>`;

function laidOut(stepsFor, extra = {}) {
  const loaded = loadPage(['steps.js'], { html });
  const facts = { entries: stepsFor };
  const opened = [];
  const controller = loaded.get('BkSteps').page({
    bar: 't-bar', prefix: 't', open: [1],
    read: () => loaded.get('BkSteps').settle(facts.entries, { next: (s) => 'Next: ' + s.title }),
    onopen: (id) => opened.push(id),
    ...extra,
  });
  return { ...loaded, controller, facts, opened };
}

test('laying out keeps the content, ids and listeners of each card', () => {
  const { document, controller } = laidOut([entry('todo'), entry('todo'), entry('todo')]);
  const inner = document.getElementById('inner');
  assert.equal(inner.parentElement.id, 't-1-body');
  assert.ok(inner.parentElement.classList.contains('stepbody'));
  assert.equal(document.getElementById('t-2-body').textContent, 'Two');
  assert.equal(document.querySelectorAll('#t-2 .stepbody').length, 1, 'an existing body is used, not wrapped');
  assert.equal(document.querySelector('#t-1 .stephead button').getAttribute('aria-controls'), 't-1-body');
  assert.equal(document.getElementById('t-1-body').hidden, false);
  assert.equal(document.getElementById('t-2-body').hidden, true);
  assert.equal(document.querySelector('#t-1 .step-chev').textContent, '▾');
  assert.equal(document.querySelector('#t-2 .step-chev').textContent, '▸');
  assert.equal(document.querySelector('#t-bar .nextline').textContent, 'Next: todo');
  assert.equal(controller.info().next.id, 1);
  assert.equal(document.getElementById('t-bar').getAttribute('aria-label'), 'The steps of this page');
});

test('a hidden step takes no number and no chip; showing it rebuilds the chips', () => {
  const { document, controller, facts } = laidOut([entry('done'), entry('todo', { hidden: true }), entry('todo')]);
  const chips = () => Array.from(document.querySelectorAll('.stepchip')).map((c) => c.querySelector('.step-n').textContent);
  assert.deepEqual(chips(), ['✓', '2']);
  assert.equal(document.getElementById('t-2').hidden, true);
  assert.equal(document.querySelector('#t-3 .step-n').textContent, '2');
  const firstChip = document.querySelector('.stepchip');
  facts.entries = [entry('done'), entry('todo'), entry('todo')];
  controller.refresh();
  assert.deepEqual(chips(), ['✓', '2', '3']);
  assert.notEqual(document.querySelector('.stepchip'), firstChip, 'rebuilt');
  assert.equal(document.getElementById('t-2').hidden, false);
  const again = document.querySelector('.stepchip');
  controller.refresh();
  assert.equal(document.querySelector('.stepchip'), again, 'the same steps keep their chips');
  assert.ok(document.querySelectorAll('.stepchip')[1].classList.contains('next'));
});

test('heads, chips and Next buttons open and fold steps', () => {
  const { document, controller, opened } = laidOut([entry('todo'), entry('todo'), entry('todo')]);
  document.querySelector('#t-2 .stephead button').click();
  assert.equal(controller.isOpen(2), true);
  assert.deepEqual(opened, [2]);
  document.querySelector('#t-2 .stephead button').click();
  assert.equal(controller.isOpen(2), false);
  document.getElementById('n1').click();
  assert.equal(controller.isOpen(1), false);
  assert.equal(controller.isOpen(2), true, 'Next goes to the following step');
  document.querySelectorAll('.stepchip')[2].click();
  assert.equal(controller.isOpen(3), true);
  document.getElementById('n3').click();
  assert.deepEqual([1, 2, 3].map(controller.isOpen), [false, true, false], 'Next on the last step folds it and goes nowhere');
  assert.deepEqual(opened, [2, 2, 3]);
});

test('a view with its own chip action', () => {
  const chipped = [];
  const { document, controller } = laidOut([entry('plain'), entry('plain'), entry('plain')], { onchip: (id) => chipped.push(id), chipHint: 'Click to see it.' });
  document.querySelectorAll('.stepchip')[1].click();
  assert.deepEqual(chipped, [2]);
  assert.equal(controller.isOpen(2), false);
  assert.equal(document.querySelectorAll('.stepchip')[1].title, 'plain: Click to see it.');
});

test('seven steps make two rows of four chips', () => {
  const cards = Array.from({ length: 7 }, (_, i) => `<section class="card step" id="s-${i + 1}"></section>`).join('');
  const { get, document } = loadPage(['steps.js'], { html: `<nav id="bar"></nav>${cards}` });
  const entries = Array.from({ length: 7 }, () => entry('todo'));
  get('BkSteps').page({ bar: document.getElementById('bar'), prefix: 's', read: () => get('BkSteps').settle(entries) });
  assert.equal(document.querySelector('.chips').style.gridTemplateColumns, 'repeat(4, minmax(0, 1fr))');
});

test('a second toast replaces the first and restarts its time; an empty one hides it', () => {
  const { get, window, document } = loadPage(['steps.js']);
  const timers = [];
  window.setTimeout = (fn, ms) => { timers.push({ fn, ms, live: true }); return timers.length; };
  window.clearTimeout = (id) => { timers[id - 1].live = false; };
  const toast = get('BkSteps').toast;
  toast('Saved.');
  toast('<b>Saved</b> again.', 5000);
  const box = document.getElementById('bk-toast');
  assert.equal(box.textContent, '<b>Saved</b> again.', 'text, never markup');
  assert.equal(box.children.length, 0);
  assert.deepEqual(timers.map((t) => [t.ms, t.live]), [[12000, false], [5000, true]]);
  timers[1].fn();
  assert.equal(box.hidden, true);
  toast('Once more.');
  toast('');
  assert.equal(box.hidden, true);
  assert.equal(timers[2].live, false);
  assert.equal(document.querySelectorAll('.bk-toast').length, 1);
});
