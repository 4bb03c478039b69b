// The Propellant page, its library card, the picker and the Design page's
// propellant card, in jsdom with the native commands answered by the test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { loadPage, loadScripts, plain, webDir } from './page.mjs';
import { motor, grain, type, fire } from './design-cards.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

const MPA = 1e6;

// A propellant as Ombrant publishes it: its id and revision, one open-ended range from 0.
function published(extra = {}) {
  return {
    name: 'Blue Streak', id: 'bkp_blue', revision: 4, source: 'Ombrant 0.66.0', notes: '',
    density: 1750, cstar: 1500, cstar_efficiency: 0.95, gamma: 1.2, molar_mass: 25, chamber_t: 2600,
    tabs: [{ a: 3e-5, n: 0.35, min_pressure: 0, max_pressure: 1e9 }], tests: [],
    ...extra,
  };
}

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'steps.js', 'step-words.js', 'shell.js',
  'model-view.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js', 'nozzle-limits.js', 'prediction-state.js', 'file-faults.js', 'results.js', 'files.js', 'propellant-record.js', 'propellant.js', 'prop-library.js',
  'ombrant-state.js', 'ombrant-link.js'];

// The page on the Propellant view with a design using `prop`. `answers` maps a
// command to its answer (a function of its arguments, or a value); a thrown
// error is the command's failure.
async function propPage(prop, { units = 'imperial', answers = {} } = {}) {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const calls = [];
  const bridge = {
    invoke: async (name, args) => {
      calls.push([name, JSON.parse(JSON.stringify(args))]);
      const answer = answers[name];
      return typeof answer === 'function' ? answer(args) : (answer === undefined ? null : answer);
    },
    listen: () => () => {},
  };
  const page = loadPage(SCRIPTS, { html, storage: { 'ketterly-units': units }, bridge });
  if (page.document.readyState === 'loading') {
    await new Promise((resolve) => page.document.addEventListener('DOMContentLoaded', resolve));
  }
  const clock = fakeClock();
  page.get('TIMERS').clock = clock;
  page.get('tellParts')('bind');
  const m = motor([grain(0.0508, 0.1)]);
  m.propellant = prop;
  page.get('load')(m, null);
  page.get('showView')('propellant');
  await settle();
  page.S = page.get('S');
  page.calls = calls;
  page.clock = clock;
  page.$ = (id) => page.document.getElementById(id);
  page.names = () => calls.map(([name]) => name);
  page.tabBox = (i, col) => page.document.querySelector(`#tabs-table input[data-i="${i}"][data-col="${col}"]`);
  return page;
}

async function click(page, node) {
  node.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
  await settle();
}

// ---------------------------------------------------------------------------
// The rules, without a window.

function rules(units = 'imperial') {
  return loadScripts(['units.js', 'format.js', 'steps.js', 'step-words.js', 'propellant-record.js', 'propellant.js'], { storage: { 'ketterly-units': units } });
}

test('"Add range" splits an open-ended last range at twice its start, 5 MPa at least, or continues a bounded one', () => {
  const { get } = rules();
  const cases = [
    { last: { min_pressure: 0, max_pressure: 1e9 }, closedAt: 5 * MPA, newFrom: 5 * MPA },
    { last: { min_pressure: 4 * MPA, max_pressure: 1e9 }, closedAt: 8 * MPA, newFrom: 8 * MPA },
    { last: { min_pressure: 1 * MPA, max_pressure: 3 * MPA }, closedAt: 3 * MPA, newFrom: 3 * MPA },
  ];
  for (const { last, closedAt, newFrom } of cases) {
    const tabs = plain(get('addRange')([{ a: 2e-5, n: 0.4, ...last }]));
    assert.equal(tabs.length, 2);
    assert.equal(tabs[0].max_pressure, closedAt, JSON.stringify(last));
    assert.deepEqual(tabs[1], { a: 2e-5, n: 0.4, min_pressure: newFrom, max_pressure: 1e9 }, JSON.stringify(last));
  }
});

test('the chart spans from 0.5 MPa for a range from 0, lower for test firings, never below 0.3 MPa', () => {
  const { get } = rules();
  const span = (p, limit) => plain(get('rateChartSpan')(p, limit));
  const open = [{ a: 3e-5, n: 0.35, min_pressure: 0, max_pressure: 1e9 }];
  const cases = [
    { tabs: open, tests: [], limit: 5 * MPA, lo: 0.5 * MPA, hi: 6 * MPA },
    { tabs: open, tests: [{ pressure: 0.6 * MPA, rate: 0.004 }], limit: 5 * MPA, lo: 0.42 * MPA, hi: 6 * MPA },
    { tabs: open, tests: [{ pressure: 0.3 * MPA, rate: 0.003 }, { pressure: 8 * MPA, rate: 0.008 }], limit: 5 * MPA, lo: 0.3 * MPA, hi: 10.4 * MPA },
    { tabs: [{ a: 3e-5, n: 0.35, min_pressure: 2 * MPA, max_pressure: 9 * MPA }], tests: [], limit: 5 * MPA, lo: 2 * MPA, hi: 9 * MPA },
  ];
  for (const c of cases) {
    const got = span({ tabs: c.tabs, tests: c.tests }, c.limit);
    assert.ok(Math.abs(got.lo - c.lo) < 1e-6 && Math.abs(got.hi - c.hi) < 1e-6, `${JSON.stringify(c)} gave ${JSON.stringify(got)}`);
  }
  const curve = plain(get('rateCurve')({ tabs: open, tests: [] }, 5 * MPA));
  assert.equal(curve.length, 61);
  assert.ok(Math.abs(curve[0][0] - 0.5 * MPA) < 1e-6 && Math.abs(curve[60][0] - 6 * MPA) < 1e-3);
  assert.ok(Math.abs(curve[60][1] - 3e-5 * Math.pow(6 * MPA, 0.35)) < 1e-12);
});

test('ideal c* from k, M and Tc agrees with the c* Ombrant published for Wimpy Red', () => {
  const { get } = rules();
  const wimpy = { cstar: null, gamma: 1.2250299568095382, molar_mass: 25.240763671925347, chamber_t: 2606.949502329888, cstar_efficiency: 0.9 };
  const ideal = get('idealCstar')(wimpy);
  assert.ok(Math.abs(ideal / 1416.4729801312606 - 1) < 0.002, `ideal c* ${ideal}`);
  assert.equal(get('idealCstar')({ ...wimpy, cstar: 1400 }), 1400, 'a c* of its own wins');
  assert.ok(Math.abs(get('deliveredCstar')({ ...wimpy, cstar: 1400 }) - 1260) < 1e-9);
});

test('where a propellant came from, and which library propellant is the design\'s', () => {
  const { get } = rules();
  const origin = get('propOrigin');
  assert.equal(origin({ edited_from: { id: 'x', revision: 3, name: 'Red' }, source: 'Ombrant' }), 'Edited copy of Red revision 3');
  assert.equal(origin({ edited_from: { id: 'x', revision: null, name: 'Red' } }), 'Edited copy of Red');
  assert.equal(origin({ source: 'openMotor', revision: 2 }), 'From openMotor, revision 2');
  assert.equal(origin({ source: 'openMotor' }), 'From openMotor');
  assert.equal(origin({ name: 'Mine' }), '');
  const typedIn = { name: 'Mine', density: 1700 };
  assert.equal(get('markEditedCopy')(typedIn), false);
  assert.deepEqual(plain(typedIn), { name: 'Mine', density: 1700 }, 'a propellant of its own is no copy of anything');
  const same = get('libSame');
  const cases = [
    [{ id: 'a', name: 'Red' }, { id: 'a', name: 'Red renamed' }, true],
    [{ id: 'a', name: 'Red' }, { id: 'b', name: 'Red' }, false],
    [{ id: 'a', name: 'Red' }, { name: 'Red' }, false],
    [{ name: 'Red' }, { name: 'Red' }, true],
    [{ name: 'Red' }, { id: 'a', name: 'Red' }, false],
  ];
  for (const [design, lib, want] of cases) assert.equal(same(design, lib), want, JSON.stringify([design, lib]));
});

test('the note on test firings gives the count and the span of recorded mass flux', () => {
  const { get } = rules('si');
  const note = get('testsNote');
  assert.match(note([]), /^No test firings came with this propellant\. Fit the burn rate/);
  assert.equal(note([{ pressure: 1e6, rate: 0.004 }]), '1 test firing came with this propellant.');
  assert.equal(note([{ pressure: 1e6, rate: 0.004, mass_flux: 300 }, { pressure: 2e6, rate: 0.005, mass_flux: 900 }, { pressure: 3e6, rate: 0.006 }]),
    '3 test firings came with this propellant, at peak port mass flux 300 to 900 kg/m²·s (recorded for 2).');
});

// ---------------------------------------------------------------------------
// Editing on the page.

test('changing n leaves the number in the a box as it was, in either unit system, while the SI a changes', async () => {
  for (const units of ['imperial', 'si']) {
    const page = await propPage(published(), { units });
    const aBox = page.tabBox(0, 'a');
    const before = aBox.value;
    type(page, page.tabBox(0, 'n'), '0.40');
    const tab = page.S.motor.propellant.tabs[0];
    assert.equal(tab.n, 0.4);
    assert.notEqual(tab.a, 3e-5, units);
    assert.ok(Math.abs(page.get('aToDisp')(tab.a, 0.4) - Number(before)) < 1e-12 * Number(before), units);
    page.get('renderPropellant')(true);
    assert.equal(page.tabBox(0, 'a').value, before, `${units}: the a box shows the same number after a redraw`);
  }
});

test('typing the name keeps Ombrant\'s id; typing the density makes an edited copy, which undo takes back', async () => {
  const page = await propPage(published());
  type(page, page.$('prop-name'), 'Blue Streak 2');
  let p = page.S.motor.propellant;
  assert.equal(p.name, 'Blue Streak 2');
  assert.equal(p.id, 'bkp_blue');
  assert.equal(p.edited_from, undefined);
  assert.equal(page.S.dirty, true);
  type(page, page.$('prop-density'), '0.0600');
  p = page.S.motor.propellant;
  assert.equal(p.id, undefined);
  assert.equal(p.revision, undefined);
  assert.deepEqual(plain(p.edited_from), { id: 'bkp_blue', revision: 4, name: 'Blue Streak 2' });
  assert.ok(Math.abs(p.density - 0.06 * 27679.9047) < 1e-6);
  assert.equal(page.$('prop-source').textContent, 'Edited copy of Blue Streak 2 revision 4.');
  const tag = page.document.querySelector('#dp-body .tag.warn');
  assert.equal(tag.textContent, 'Edited copy');
  assert.match(tag.title, /no longer Blue Streak 2 revision 4\./);
  assert.match(page.$('prop-stepbar').textContent, /Edited copy of Blue Streak 2 revision 4\./);
  page.get('undo')();
  assert.equal(page.S.motor.propellant.id, 'bkp_blue');
  assert.equal(page.S.motor.propellant.edited_from, undefined);
});

test('emptying "To", or typing 0 or less, leaves the range without an upper limit, shown as "any"', async () => {
  for (const text of ['', '0', '-5']) {
    const page = await propPage(published({ tabs: [{ a: 3e-5, n: 0.35, min_pressure: 0, max_pressure: 5 * MPA }] }), { units: 'si' });
    assert.equal(page.tabBox(0, 'to').value, '5');
    type(page, page.tabBox(0, 'to'), text);
    assert.equal(page.S.motor.propellant.tabs[0].max_pressure, 1e9, JSON.stringify(text));
    page.get('renderPropellant')(true);
    assert.equal(page.tabBox(0, 'to').value, '');
    assert.equal(page.tabBox(0, 'to').placeholder, 'any');
  }
});

test('Add range on the page splits at 5 MPa and shows a remove button per range', async () => {
  const page = await propPage(published(), { units: 'si' });
  assert.equal(page.document.querySelectorAll('#tabs-table button[data-remove]').length, 0, 'one range has no remove button');
  await click(page, page.$('tab-add'));
  assert.deepEqual(plain(page.S.motor.propellant.tabs.map((t) => [t.min_pressure, t.max_pressure])), [[0, 5 * MPA], [5 * MPA, 1e9]]);
  assert.equal(page.tabBox(1, 'from').value, '5');
  assert.equal(page.document.querySelectorAll('#tabs-table button[data-remove]').length, 2);
  assert.equal(page.S.motor.propellant.id, undefined, 'a new range is a changed number');
  await click(page, page.document.querySelector('#tabs-table button[data-remove="0"]'));
  assert.equal(page.S.motor.propellant.tabs.length, 1);
  assert.equal(page.tabBox(0, 'from').value, '5');
});

test('the c* efficiency is kept within 1 % to 100 %; a blank ideal c* is worked out from k, M and Tc', async () => {
  const page = await propPage(published());
  for (const [typed, kept] of [['150', 1], ['0.5', 0.01], ['93', 0.93]]) {
    type(page, page.$('prop-eff'), typed);
    assert.equal(page.S.motor.propellant.cstar_efficiency, kept, typed);
  }
  fire(page, page.$('prop-eff'), 'change');
  assert.equal(page.$('prop-eff').value, '93');
  type(page, page.$('prop-gamma'), 'abc');
  assert.equal(page.S.motor.propellant.gamma, 1.2, 'text that is not a number is ignored');
  type(page, page.$('prop-cstar'), '');
  assert.equal(page.S.motor.propellant.cstar, null);
  const tiles = [...page.document.querySelectorAll('#prop-tiles .tile')].map((t) => t.querySelector('.k').textContent);
  assert.deepEqual(tiles, ['Delivered c*', 'Burn rate at the pressure limit', 'Kn at the pressure limit']);
});

test('the laws are brought in line 300 ms after the last edit, and an answer to an older edit is dropped', async () => {
  let answerFor = null;
  const page = await propPage(published({ burn_rate_laws: [{ label: 'old' }] }), {
    answers: { propellant_edited: (args) => new Promise((resolve) => { answerFor = () => resolve({ ...args.propellant, burn_rate_laws: [{ label: 'new' }] }); }) },
  });
  type(page, page.tabBox(0, 'n'), '0.36');
  type(page, page.tabBox(0, 'n'), '0.37');
  page.clock.advance(299);
  assert.equal(page.names().filter((n) => n === 'propellant_edited').length, 0);
  page.clock.advance(1);
  await settle();
  assert.equal(page.names().filter((n) => n === 'propellant_edited').length, 1, 'one call for the burst of typing');
  answerFor();
  await settle();
  assert.deepEqual(plain(page.S.motor.propellant.burn_rate_laws), [{ label: 'new' }]);
  // An edit while the call runs: its answer no longer fits the ranges.
  page.clock.advance(1000);
  type(page, page.tabBox(0, 'n'), '0.38');
  page.clock.advance(300);
  await settle();
  type(page, page.tabBox(0, 'n'), '0.39');
  answerFor();
  await settle();
  assert.deepEqual(plain(page.S.motor.propellant.burn_rate_laws), [{ label: 'new' }], 'the stale answer changed nothing');
});

test('after the density is typed the page has commands due until the laws\' own is answered, however soon the simulation answers', async () => {
  let answerLaws = null;
  const page = await propPage(published({ burn_rate_laws: [{ label: 'old' }] }), {
    answers: {
      simulate: { summary: {}, steps: [] },
      propellant_edited: (args) => new Promise((resolve) => { answerLaws = () => resolve(args.propellant); }),
    },
  });
  page.window.Viewer = { ready: false };  // a 3D view that cannot draw asks for no model
  const due = () => page.get('sendsDue()');
  const lawsSent = () => page.names().filter((n) => n === 'propellant_edited').length;
  // The browser's next paint, and the task queued after it: what the page left to do after its paint has run by then.
  const painted = () => new Promise((resolve) => page.window.requestAnimationFrame(() => page.window.setTimeout(resolve, 0)));
  const settled = async () => { await settle(); await painted(); await settle(); };
  page.clock.advance(10000);
  await settled();
  assert.equal(due(), 0, 'nothing due before the edit');
  type(page, page.$('prop-density'), '0.061');
  page.clock.advance(page.get('SIM_DELAY_MS'));
  await settled();
  assert.ok(page.names().includes('simulate'));
  assert.equal(page.S.simPending, false, 'the simulation has answered');
  assert.equal(lawsSent(), 0);
  assert.equal(due(), 2, 'the laws\' timer and the model\'s are still due to send');
  page.clock.advance(10000);
  await settled();
  assert.equal(lawsSent(), 1);
  assert.equal(due(), 2, 'the laws\' timer and its command wait for the answer');
  answerLaws();
  await settled();
  assert.equal(due(), 0);
});

// ---------------------------------------------------------------------------
// The library, the picker and files.

const FOLDER = '/home/u/Documents/Brennock/Propellants';

function listing() {
  return {
    folder: FOLDER,
    entries: [
      { file: 'Blue Streak.bkprop', propellant: published({ revision: 5 }), modified: 1700000000, generator: 'Ombrant 0.66.0', ombrant: true },
      { file: 'Blue Streak (Ketterly).bkprop', propellant: published({ id: undefined, revision: undefined, source: 'Ketterly' }), modified: 1700000000, generator: 'Ketterly 0.34.0', ombrant: false, caution: 'Written by hand.' },
    ],
    unreadable: [{ file: 'Broken.bkprop', reason: 'It is not JSON.' }, { file: 'Old.bkprop', reason: 'Format version 1 is too old.' }],
  };
}

test('two library propellants of one name: only the one with the design\'s id is in use; unreadable files are named', async () => {
  const page = await propPage(published(), { answers: { library_list: listing() } });
  const rows = [...page.document.querySelectorAll('#lib-table tbody tr')];
  assert.equal(rows.length, 2);
  assert.deepEqual(rows.map((r) => r.classList.contains('current')), [true, false]);
  assert.deepEqual(rows.map((r) => r.querySelector('td.actions button').textContent), ['Reload', 'Use']);
  assert.equal(rows[0].querySelectorAll('td.actions button').length, 1, 'Ombrant\'s propellant has no remove button');
  assert.equal(page.$('lib-folder').textContent, 'Folder: ' + FOLDER +
    ' · 2 files in the library could not be read: Broken.bkprop (It is not JSON.); Old.bkprop (Format version 1 is too old.)' +
    ' · Ombrant\'s propellants are changed and replaced from Ombrant; Ketterly removes only the ones it added.');
  assert.equal(page.$('lib-add').disabled, true, 'Ombrant\'s own propellant is not added from here');
  assert.match(page.$('prop-stepbar').textContent, /2 propellants in the shared library/);
  assert.equal(rows[0].cells[1].textContent, '0.06322');
  assert.equal(rows[0].cells[5].textContent,
    new Date(1700000000 * 1000).toLocaleDateString(undefined, { day: 'numeric', month: 'short', year: 'numeric' }),
    'the file\'s date, in the user\'s own form');
  page.get('changeUnits')('si');
  assert.equal(page.document.querySelector('#lib-table tbody tr').cells[1].textContent, '1.7500', 'the card follows the unit system');
  assert.equal(page.document.querySelector('#lib-table thead th:nth-child(2)').textContent, 'Density (g/cm³)');

  // The picker marks the same one and names the same files.
  await click(page, page.$('dp-change'));
  const picks = [...page.document.querySelectorAll('#pick-list button')].map((b) => b.querySelector('h3').textContent);
  assert.deepEqual(picks, ['Blue Streak (in use)', 'Blue Streak']);
  assert.equal(page.$('pick-unreadable').hidden, false);
  assert.match(page.$('pick-unreadable').textContent, /Broken\.bkprop \(It is not JSON\.\); Old\.bkprop/);
  assert.equal(page.$('pick-file').hidden, false);
  // Picking the other puts a copy into the design, as one undo step.
  await click(page, page.document.querySelectorAll('#pick-list button')[1]);
  assert.equal(page.$('pick-dialog').open, false);
  assert.equal(page.S.motor.propellant.source, 'Ketterly');
  assert.equal(page.S.motor.propellant.id, undefined);
  assert.equal(page.S.dirty, true);
  page.get('undo')();
  assert.equal(page.S.motor.propellant.id, 'bkp_blue');
});

test('a design propellant without an id is matched by name among the library propellants without one', async () => {
  const page = await propPage(published({ id: undefined, revision: undefined }), { answers: { library_list: listing() } });
  const rows = [...page.document.querySelectorAll('#lib-table tbody tr')];
  assert.deepEqual(rows.map((r) => r.classList.contains('current')), [false, true]);
  assert.equal(page.$('lib-add').disabled, false);
});

test('Add files the propellant and reads the library again; Remove asks first; failures are named', async () => {
  const answers = {
    library_list: listing(),
    library_add: () => { throw 'Give the propellant a name first; the library lists propellants by name.'; },
    library_remove: null,
  };
  const page = await propPage(published({ id: undefined }), { answers });
  await click(page, page.$('lib-add'));
  assert.equal(page.$('confirm-title').textContent, 'Could not add it to the library');
  assert.equal(page.$('confirm-text').textContent, 'Give the propellant a name first; the library lists propellants by name.');
  page.get('closeDialog')(page.$('confirm-dialog'), 'ok');
  await settle();
  answers.library_add = 'Blue Streak (Ketterly).bkprop';
  await click(page, page.$('lib-add'));
  assert.ok(page.$('lib-folder').textContent.startsWith('Added as Blue Streak (Ketterly).bkprop. Folder: '));
  const added = page.calls.find(([name]) => name === 'library_add')[1];
  assert.equal(added.propellant.name, 'Blue Streak');

  const remove = page.document.querySelector('#lib-table tbody tr:nth-child(2) td.actions button:nth-child(2)');
  await click(page, remove);
  assert.equal(page.$('confirm-title').textContent, 'Remove from the library?');
  assert.equal(page.$('confirm-text').textContent, '"Blue Streak" will be deleted from ' + FOLDER + '. Designs that use it keep their own copy.');
  await click(page, page.document.querySelector('#confirm-buttons button[value="remove"]'));
  assert.deepEqual(page.calls.filter(([name]) => name === 'library_remove').map(([, args]) => args), [{ file: 'Blue Streak (Ketterly).bkprop' }]);
});

test('opening a file: one propellant is used at once, several are offered; saving names the file', async () => {
  const two = [published({ name: 'A', notes: 'Fast.' }), published({ name: 'B', tabs: [{ a: 2e-5, n: 0.412, min_pressure: 0, max_pressure: 1e9 }] })];
  const answers = { open_propellant: { path: '/x/lib.yml', propellants: two }, save_propellant: '/x/B.bkprop' };
  const page = await propPage(published(), { answers, units: 'si' });
  await click(page, page.$('prop-open'));
  assert.equal(page.$('pick-dialog').open, true);
  assert.equal(page.$('pick-file').hidden, true);
  assert.equal(page.$('pick-unreadable').hidden, true);
  const buttons = [...page.document.querySelectorAll('#pick-list button')];
  assert.deepEqual(buttons.map((b) => b.title), ['Use A: Fast.', 'Use B.']);
  assert.equal(buttons[1].querySelector('.facts').textContent, '1.750 g/cm³ · n 0.412');
  await click(page, buttons[1]);
  assert.equal(page.S.motor.propellant.name, 'B');
  assert.equal(page.$('prop-name').value, 'B');

  answers.open_propellant = { path: '/x/one.bkprop', propellants: [published({ name: 'C' })] };
  await click(page, page.$('prop-open'));
  assert.equal(page.S.motor.propellant.name, 'C');
  assert.equal(page.$('pick-dialog').open, false);

  answers.open_propellant = null;  // cancelled
  await click(page, page.$('prop-open'));
  assert.equal(page.S.motor.propellant.name, 'C');

  await click(page, page.$('prop-save'));
  assert.equal(page.$('prop-source').textContent, 'Saved to /x/B.bkprop.');
  assert.equal(page.document.getElementById('bk-toast').textContent, 'Saved to /x/B.bkprop.');
  answers.save_propellant = () => { throw 'In the library folder a propellant is filed under its own name, C.bkprop.'; };
  await click(page, page.$('prop-save'));
  assert.equal(page.$('confirm-title').textContent, 'Could not save');
});

test('the Design page\'s card: the law, density and delivered c*, and where it came from', async () => {
  const page = await propPage(published({ tests: [{ pressure: 2e6, rate: 0.005 }] }), { units: 'si' });
  const lines = () => [...page.$('dp-body').children].map((n) => n.textContent);
  assert.deepEqual(lines(), ['Blue Streak ', 'r = a·Pⁿ: a ' + page.get('fmt')(page.get('aToDisp')(3e-5, 0.35), 4) + ' mm/s/MPaⁿ, n 0.350',
    '1.750 g/cm³ · delivered c* 1,425 m/s', 'From Ombrant 0.66.0 · revision 4 · 1 test firing']);
  await click(page, page.$('tab-add'));
  assert.equal(lines()[1], 'r = a·Pⁿ: n 0.350 / 0.350 over 2 pressure ranges');
  assert.equal(lines()[3], 'Edited copy of Blue Streak revision 4 · 1 test firing');
  page.S.motor.propellant = { ...published({ id: undefined, revision: undefined, source: 'Ketterly example', name: '' }) };
  page.get('renderDesignProp')();
  assert.equal(lines()[0], 'Unnamed propellant Example');
  assert.equal(lines()[3], 'From Ketterly example · no test firings');
});

test('the composition: grades with sizes and their basis, the binder, the bonding agent and the provenance', async () => {
  const composition = {
    basis: 'mass_percent',
    ingredients: [
      { name: 'AP', percent: 68, role: 'oxidizer', grades_complete: false, grades: [
        { percent: 80, label: '200 micron', microns: 200, size_basis: 'nominal' },
        { percent: 15, label: 'fine', size_basis: 'unrecorded' }] },
      { name: 'My goo', custom: true, percent: 32, role: 'other' },
    ],
    binder: { ingredient: 'My goo', confirmed: false },
    bonding_agent: { status: 'present', ingredient: 'HX-752' },
  };
  const page = await propPage(published({ composition, provenance: { burn_law: 'estimated_from_kn' } }));
  const body = page.$('comp-body');
  const rows = [...body.querySelectorAll('tbody tr')];
  assert.deepEqual([...rows[0].querySelectorAll('li')].map((li) => li.textContent),
    ['80.0% 200 micron · 200 µm, maker\'s grade figure', '15.0% fine · no size recorded']);
  assert.match(rows[0].textContent, /Grade fractions do not add to 100%\./);
  assert.match(rows[1].textContent, /^My gooCustom32\.0not classed$/);
  assert.equal(body.querySelector('thead').textContent, 'IngredientMass %Role');
  const facts = [...body.querySelectorAll('dt')].map((dt) => dt.textContent + ': ' + dt.nextElementSibling.textContent);
  assert.deepEqual(facts, ['Binder: My goo (picked by Ombrant; not confirmed)', 'Bonding agent: Present: HX-752',
    'Burn law: Firing pressures estimated from Kn, not measured', 'Ingredient data: Not stated']);
  assert.equal(body.querySelector('p.muted').textContent,
    'From Ombrant 0.66.0, revision 4. Grade percentages are of their own ingredient. Change the composition in Ombrant, not here.');
  assert.match(page.$('prop-stepbar').textContent, /2 ingredients, as Ombrant sent them/);

  page.S.motor.propellant.composition = null;
  page.get('renderComposition')();
  assert.equal(body.querySelector('b').textContent, 'No composition with this propellant');
});

test('a failed library read shows the error in place of the folder line, and in an alert from Change…', async () => {
  const page = await propPage(published(), { answers: { library_list: () => { throw 'Could not find the Documents folder.'; } } });
  assert.equal(page.$('lib-folder').textContent, 'Could not find the Documents folder.');
  await click(page, page.$('dp-change'));
  assert.equal(page.$('confirm-title').textContent, 'Could not read the library');
  assert.equal(page.$('confirm-text').textContent, 'Could not find the Documents folder.');
  assert.equal(page.$('pick-dialog').open, false);
});

// The notices are the Ombrant link's (ombrant-link.js): a link it could not
// read says nothing.
test('the link notices show what the engine says of the propellant; the Design page\'s stays hidden while it is quiet', async () => {
  const sentence = 'The command propellant_link is not available in this version of Ketterly yet; its work comes with a later version.';
  const cases = [
    { link: () => { throw sentence; }, prop: null, design: null },
    { link: { state: 'newer', message: 'Ombrant has revision 5.', changes: [], library: null, action: null, quiet: false }, prop: 'Ombrant has revision 5.', design: 'Ombrant has revision 5.' },
    { link: { state: 'current', message: 'This is revision 4.', changes: [], library: null, action: null, quiet: true }, prop: 'This is revision 4.', design: null },
    { link: { state: 'local', message: '', changes: [], library: null, action: null, quiet: true }, prop: null, design: null },
  ];
  for (const c of cases) {
    const page = await propPage(published(), { answers: { propellant_link: c.link, library_list: listing() } });
    const shown = (id) => (page.$(id).hidden ? null : page.$(id).textContent);
    assert.equal(shown('lk-prop'), c.prop, JSON.stringify(c.link));
    assert.equal(shown('lk-design'), c.design, JSON.stringify(c.link));
    // Coming back to the window asks again, and reads the library again while the page is in view.
    const before = page.names().length;
    page.window.dispatchEvent(new page.window.Event('focus'));
    await settle();
    assert.deepEqual(page.names().slice(before).sort(), ['library_list', 'ombrant_presence', 'ombrant_replies', 'propellant_link']);
  }
});

test('the flame temperature reads and is typed in the chosen unit, and is kept in kelvin', async () => {
  for (const [units, shown, label, typed, kelvin] of [['imperial', 4580.33, 'Flame temperature (°F)', '4000', 2477.594], ['si', 2526.85, 'Flame temperature (°C)', '2200', 2473.15]]) {
    const page = await propPage({ ...published(), chamber_t: 2800 }, { units });
    const box = page.$('prop-tc');
    assert.equal(box.closest('label').querySelector('.field-name').textContent, label, units);
    assert.ok(Math.abs(Number(box.value) - shown) < 0.1, units + ': ' + box.value);
    type(page, box, typed);
    assert.ok(Math.abs(page.S.motor.propellant.chamber_t - kelvin) < 1e-3, units);
  }
});
