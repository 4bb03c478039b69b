import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { JSDOM } from 'jsdom';
import { loadIndex, loadPage, webDir } from './page.mjs';
import { grain, mm, motor, roundSection } from './design-cards.mjs';

function bridge(answers = {}) {
  const calls = [];
  return {
    calls,
    invoke: async (name, args) => {
      calls.push([name, args]);
      if (name in answers) return answers[name];
      throw `Command ${name} not found`;
    },
    listen: () => () => {},
  };
}

const visibleViews = (document) => Array.from(document.querySelectorAll('main > section.view')).filter((v) => !v.hidden).map((v) => v.id);
const key = (window, k, extra = {}) => new window.KeyboardEvent('keydown', { key: k, ctrlKey: true, bubbles: true, cancelable: true, ...extra });

test('every script the page names is a page file, app.js last', () => {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const all = [...html.matchAll(/<script\b[^>]*\bsrc="\/([^"]+)"/g)].map((m) => m[1]);
  assert.equal(all[0], 'ketterly-bridge.js');
  assert.equal(all[all.length - 1], 'app.js');
  for (const name of all.slice(1)) assert.ok(fs.existsSync(path.join(webDir, name)), name);
  assert.ok(all.indexOf('chart.js') < all.indexOf('steps.js') && all.indexOf('steps.js') < all.indexOf('step-words.js'));
  assert.doesNotMatch(html, /<script(?![^>]*\bsrc=)[^>]*>/, 'no inline script');
  assert.doesNotMatch(html, /\son[a-z]+="/i, 'no inline handler');
});

// The ids used more than once under `root`, each with its count.
function repeatedIds(root) {
  const counts = new Map();
  for (const node of root.querySelectorAll('[id]')) counts.set(node.id, (counts.get(node.id) || 0) + 1);
  return [...counts].filter(([, n]) => n > 1);
}

// An id names one element: a second one is what getElementById never finds,
// and what the page hides or fills in its place.
test('no id names two elements, in the page as written or once every view has drawn a design', async () => {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  assert.deepEqual(repeatedIds(new JSDOM(html).window.document), [], 'index.html');
  const { document, get } = await loadIndex({ bridge: bridge({ app_version: '0.34.0' }) });
  get('load')(motor([grain(50 * mm, 100 * mm), grain(50 * mm, 100 * mm, [roundSection(40 * mm, 15 * mm), roundSection(60 * mm, 20 * mm)])]), null);
  for (const name of ['design', 'burn', 'studies', 'propellant', 'export', 'help', 'design']) {
    document.querySelector(`nav.side button[data-view="${name}"]`).click();
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(repeatedIds(document), [], `with the ${name} view drawn`);
  }
});

test('the page starts on the Design view and shows the version through the bridge', async () => {
  const b = bridge({ app_version: '0.34.0' });
  const { document, get } = await loadIndex({ bridge: b });
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(document.getElementById('version').textContent, '0.34.0');
  assert.deepEqual(visibleViews(document), ['view-design']);
  assert.equal(get('currentView()'), 'design');
  assert.equal(document.querySelectorAll('nav.side button.nav').length, 6);
  assert.equal(document.getElementById('btn-undo').disabled, true);
});

test('navigation shows one view at a time', async () => {
  const { document, get } = await loadIndex({ bridge: bridge() });
  for (const name of ['burn', 'studies', 'propellant', 'export', 'help', 'design']) {
    document.querySelector(`nav.side button[data-view="${name}"]`).click();
    assert.deepEqual(visibleViews(document), ['view-' + name]);
    assert.equal(get('currentView()'), name);
    assert.equal(document.querySelectorAll('nav.side button.nav.active').length, 1);
  }
});

test('a view whose part has not registered says so; a registered one does not', async () => {
  const { document, get } = await loadIndex({ bridge: bridge() });
  const note = (view) => document.querySelector(`#${view} .pending`);
  // Every view's note follows whether the part it names has registered.
  for (const part of document.querySelectorAll('main > section.view > [data-part]')) {
    const present = get(`partRegistered(${JSON.stringify(part.dataset.part)})`);
    assert.equal(part.querySelector(':scope > .pending').hidden, present, part.parentNode.id);
    assert.equal(part.classList.contains('absent'), !present, part.parentNode.id);
  }
  assert.equal(note('view-burn').hidden, true, 'the Burn page is there');
  assert.equal(note('view-studies').hidden, true, 'the Studies page is there');
  // A part whose script is missing keeps its note.
  const part = document.createElement('div');
  part.dataset.part = 'nothing-yet';
  part.innerHTML = '<p class="pending">Nothing here is available yet in this version of Ketterly.</p><div>content</div>';
  document.querySelector('main').appendChild(part);
  get('markPending(document)');
  assert.equal(part.querySelector('.pending').hidden, false);
  assert.ok(part.classList.contains('absent'));
  // A part that registers is marked present: one file and its script tag.
  get(`registerPart('nothing-yet', {})`);
  get('markPending(document)');
  assert.equal(part.querySelector('.pending').hidden, true);
  assert.ok(!part.classList.contains('absent'));
});

test('help links and data-goto open their view', async () => {
  const { document, window, get } = await loadIndex({ bridge: bridge() });
  document.getElementById('help-body').innerHTML = '<h2 id="help-flux">Mass flux down the core</h2>';
  const link = document.createElement('a');
  link.href = '#help-flux';
  link.className = 'help-link';
  link.textContent = '?';
  document.getElementById('flux-card').appendChild(link);
  const goto = document.createElement('button');
  goto.dataset.goto = 'export';
  document.getElementById('flux-card').appendChild(goto);
  get('titleHelpLinks(document)');
  assert.equal(link.title, 'Open Help: Mass flux down the core');
  const click = new window.MouseEvent('click', { bubbles: true, cancelable: true });
  link.dispatchEvent(click);
  assert.equal(click.defaultPrevented, true);
  assert.equal(get('currentView()'), 'help');
  goto.click();
  assert.equal(get('currentView()'), 'export');
});

test('the units choice starts from storage, is remembered and relabels quantities', async () => {
  const { document, window, get } = await loadIndex({ bridge: bridge(), storage: { 'ketterly-units': 'si' } });
  const select = document.getElementById('unit-system');
  assert.equal(select.value, 'si');
  const label = document.createElement('label');
  label.dataset.q = 'len';
  label.append('Outside diameter', document.createElement('input'));
  document.getElementById('grain-list').appendChild(label);
  const goal = document.getElementById('st-goal-value');
  goal.value = '300';
  get('labelUnits(document)');
  assert.equal(label.firstChild.data, 'Outside diameter (mm)');
  select.value = 'imperial';
  select.dispatchEvent(new window.Event('change'));
  assert.equal(window.localStorage.getItem('ketterly-units'), 'imperial');
  assert.equal(label.firstChild.data, 'Outside diameter (in)');
  assert.equal(label.querySelectorAll('input').length, 1);
  assert.equal(goal.value, '', 'a goal typed in the old unit is emptied');
  assert.equal(get('fqu')('len', 0.0254), '1.000 in');
});

test('the tooltips that name a default or an estimate give it in the chosen units', async () => {
  const { document, window } = await loadIndex({ bridge: bridge(), storage: { 'ketterly-units': 'si' } });
  const tip = (id) => document.getElementById(id).closest('label').title;
  const cases = [
    ['eb-t-initial', 'the burn law\'s conditioning temperature, or 25 °C, and says so.', 'the burn law\'s conditioning temperature, or 77 °F, and says so.'],
    ['eng-dia', 'the widest grain plus 6 mm, which the file marks as an estimate.', 'the widest grain plus 0.24 in, which the file marks as an estimate.'],
    ['eng-len', 'the grain stack plus 50 mm, which the file marks as an estimate.', 'the grain stack plus 1.97 in, which the file marks as an estimate.'],
  ];
  for (const [id, inSi] of cases) assert.ok(tip(id).endsWith(inSi), tip(id));
  const select = document.getElementById('unit-system');
  select.value = 'imperial';
  select.dispatchEvent(new window.Event('change'));
  for (const [id, , inImperial] of cases) assert.ok(tip(id).endsWith(inImperial), tip(id));
});

test('Ctrl+Z undoes a design edit, except while typing text', async () => {
  const { document, window, get } = await loadIndex({ bridge: bridge() });
  const S = get('S');
  S.motor = { name: 'M', grains: [{ od: 0.1, length: 0.1, sections: [] }] };
  get('beforeChange')('od', 0);
  S.motor.grains[0].od = 0.2;

  const text = document.getElementById('motor-name');
  text.focus();
  text.dispatchEvent(key(window, 'z'));
  assert.equal(S.motor.grains[0].od, 0.2, 'the title box keeps its own undo');

  const number = document.createElement('input');
  number.type = 'number';
  document.body.appendChild(number);
  number.focus();
  const ctrlZ = key(window, 'z');
  number.dispatchEvent(ctrlZ);
  assert.equal(ctrlZ.defaultPrevented, true);
  assert.equal(S.motor.grains[0].od, 0.1, 'a number box does not count as typing');
  number.dispatchEvent(key(window, 'z', { shiftKey: true }));
  assert.equal(S.motor.grains[0].od, 0.2);
  number.dispatchEvent(key(window, 'z'));
  number.dispatchEvent(key(window, 'y'));
  assert.equal(S.motor.grains[0].od, 0.2);
});

test('Ctrl+S saves, with Shift saves as, even while typing', async () => {
  const { document, window, get } = await loadIndex({ bridge: bridge() });
  // The page's own save is replaced by a recorder once every script has loaded.
  get('var saves = []; save = function (asNew) { saves.push(asNew); }');
  const text = document.getElementById('motor-name');
  text.focus();
  text.dispatchEvent(key(window, 's'));
  text.dispatchEvent(key(window, 'S', { shiftKey: true }));
  assert.deepEqual(Array.from(window.saves), [false, true]);
});

test('text from files goes into the page as text, never as markup', async () => {
  const { document, get } = await loadIndex({ bridge: bridge() });
  const name = '<img src=x onerror="alert(1)"> Wimpy & "Red"';
  const node = get('el')('p', { class: 'note', title: name, onclick: () => {} }, 'Propellant: ', name, null, ['a', 1]);
  assert.equal(node.textContent, 'Propellant: ' + name + 'a1');
  assert.equal(node.querySelectorAll('img').length, 0);
  assert.equal(node.getAttribute('title'), name);
  document.querySelector('nav.side button[data-view="burn"]').click();
  get('say')(name);
  assert.equal(document.getElementById('status').textContent, name);
  assert.equal(document.getElementById('status').children.length, 0);
  const toast = document.getElementById('bk-toast');
  assert.equal(toast.textContent, name, 'with the Design view hidden the message is also a toast');
  assert.equal(toast.children.length, 0);
  get('S').motor = { name, grains: [] };
  get('renderAll()');
  assert.equal(document.getElementById('motor-name').value, name);
  get('BkSteps').toast('');
});

test('invoke and listen go through the shell; a failing command rejects with its text', async () => {
  const handlers = {};
  const b = bridge({ templates: [] });
  b.listen = (name, handler) => { handlers[name] = handler; return () => {}; };
  const { get } = await loadIndex({ bridge: b });
  await assert.rejects(get('invoke')('nope', {}), (e) => e === 'Command nope not found');
  const seen = [];
  get('listen')('update-progress', (event) => seen.push(event.payload));
  handlers['update-progress'](42);
  assert.deepEqual(seen, [42]);
});

test('setInput leaves a box alone while it is being typed in', () => {
  const { get, document } = loadPage(['units.js', 'format.js'], { storage: { 'ketterly-units': 'si' }, html: '<input id="a" type="number"><input id="b">' });
  const a = document.getElementById('a');
  const b = document.getElementById('b');
  get('setInput')(a, 'len', 0.0254);
  assert.equal(a.value, '25.4');
  get('setInput')(b, null, 2606.9495);
  assert.equal(b.value, '2606.9');
  b.focus();
  get('setInput')(b, null, 1);
  assert.equal(b.value, '2606.9');
});
