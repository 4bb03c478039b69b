import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { inTimeZone, loadPage, loadIndex, loadScripts, plain, webDir } from './page.mjs';
import { settle } from './fake-clock.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'shell.js', 'prediction-state.js', 'file-faults.js', 'results.js', 'files.js'];
const HTML = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');

const MOTOR = {
  name: 'Test motor',
  grains: [{ od: 0.0508, length: 0.1, sections: [{ kind: 'round', count: 0, length: 0.1, start: { core_d: 0.02 } }] }],
  nozzle: { throat_d: 0.0127, sizing: { mode: 'fixed' } },
  propellant: { name: 'Blue Thunder (APCP)', source: '' },
  limits: { max_mass_flux: 700, max_pressure: 7e6, min_port_throat: 2 },
};

// A page with the scripts of this part, whose commands are answered by the
// test: `answers[name]` is a value, a function of the arguments, or absent
// (then the call waits in `pending` until the test settles it).
function filesPage(answers = {}) {
  const calls = [];
  const pending = [];
  const bridge = {
    invoke: (name, args) => {
      calls.push([name, args]);
      if (name in answers) {
        const a = answers[name];
        return typeof a === 'function' ? Promise.resolve().then(() => a(args)) : Promise.resolve(a);
      }
      return new Promise((resolve, reject) => pending.push({ name, args, resolve, reject }));
    },
    listen: () => () => {},
  };
  const page = loadPage(SCRIPTS, { html: HTML, bridge });
  page.get('TIMERS.clock = { set: () => 0, clear: () => {}, now: () => 0 }');  // no simulation runs here
  page.get('bindFiles()');
  const names = () => calls.map((c) => c[0]).filter((n) => n !== 'set_dirty');
  const dirtyReports = () => calls.filter((c) => c[0] === 'set_dirty').map((c) => c[1].dirty);
  return { ...page, calls, pending, names, dirtyReports };
}

function setDesign(get, motor, { path = null, dirty = false } = {}) {
  get('S').motor = JSON.parse(JSON.stringify(motor));
  get('S').path = path;
  get('S').dirty = dirty;
}

const dialogOpen = (document, id) => document.getElementById(id).hasAttribute('open');
const clickAnswer = (document, value) => document.querySelector(`#confirm-buttons button[value="${value}"]`).click();
// What Escape does to an open dialog: it closes without touching returnValue.
function escape(window, dialog) {
  dialog.removeAttribute('open');
  dialog.dispatchEvent(new window.Event('close'));
}

const SAVED = { path: '/m/Test motor.kty', id: 'ktd_0123456789abcdef01234567', revision: 1, content_sha256: 'a'.repeat(64), index_error: null, copied: false };

test('edits made while a save runs stay unsaved, and the native side is told again', async () => {
  const { get, pending, dirtyReports } = filesPage();
  setDesign(get, MOTOR, { path: '/m/Test motor.kty', dirty: true });
  const saving = get('save(false)');
  assert.equal(pending[0].name, 'save_design');
  assert.equal(pending[0].args.path, '/m/Test motor.kty');
  assert.equal(pending[0].args.from, '/m/Test motor.kty');
  get('S').motor.grains[0].od = 0.06;  // typed while the file is being written
  pending[0].resolve({ ...SAVED });
  assert.equal(await saving, true);
  await settle();
  assert.equal(get('S.dirty'), true);
  assert.equal(get('S.motor.id'), SAVED.id);
  assert.deepEqual(dirtyReports(), [true], 'the save cleared the flag natively; the page sets it again');
  assert.match(get('document.title'), /^• /);
});

test('a save with no edits meanwhile marks the design clean and says so', async () => {
  const { get, document, dirtyReports } = filesPage({ save_design: { ...SAVED, index_error: 'The index could not be written.' } });
  setDesign(get, MOTOR, { path: '/m/Test motor.kty', dirty: true });
  assert.equal(await get('save(false)'), true);
  await settle();
  assert.equal(get('S.dirty'), false);
  assert.deepEqual(plain(get('[S.motor.id, S.motor.revision, S.motor.content_sha256, S.path]')), [SAVED.id, 1, SAVED.content_sha256, SAVED.path]);
  assert.deepEqual(dirtyReports(), [false]);
  assert.equal(document.title, 'Test motor — Ketterly');
  assert.equal(document.getElementById('status').textContent, 'Saved. The index could not be written.');
});

test('the summary sent with a save is the simulation\'s, or null after a failed run', async () => {
  const { get, calls } = filesPage({ save_design: { ...SAVED } });
  setDesign(get, MOTOR, { dirty: true });
  get('S').sim = { summary: { designation: 'H128', total_impulse: 250, burn_time: 2, avg_thrust: 125, peak_pressure: 5e6, peak_flux: 500, throat_d: 0.0127, isp: 180 } };
  await get('save(false)');
  assert.deepEqual(plain(calls.find((c) => c[0] === 'save_design')[1].summary),
    { designation: 'H128', total_impulse: 250, burn_time: 2, avg_thrust: 125, peak_pressure: 5e6, peak_flux: 500, throat_d: 0.0127 });
  get('S').simError = 'Cannot simulate.';
  await get('save(false)');
  assert.equal(calls.filter((c) => c[0] === 'save_design')[1][1].summary, null);
});

test('Save as of a design saved elsewhere yields a design without its flight-export settings', async () => {
  const { get, calls } = filesPage({ save_design: { ...SAVED, path: '/elsewhere/copy.kty', id: 'ktd_ffffffffffffffffffffffff', copied: true } });
  setDesign(get, { ...MOTOR, id: 'ktd_0123456789abcdef01234567', flight_export: { curve: 'standard' } }, { path: '/m/Test motor.kty' });
  assert.equal(await get('save(true)'), true);
  const args = calls.find((c) => c[0] === 'save_design')[1];
  assert.equal(args.path, null);
  assert.equal(args.from, '/m/Test motor.kty');
  assert.equal(get('S.motor.flight_export'), undefined);
  assert.equal(get('S.path'), '/elsewhere/copy.kty');
  assert.equal(get('S.motor.id'), 'ktd_ffffffffffffffffffffffff');
});

test('a cancelled save dialog changes nothing; a failed save says so under a title', async () => {
  const page = filesPage({ save_design: null });
  setDesign(page.get, MOTOR, { dirty: true });
  assert.equal(await page.get('save(false)'), false);
  assert.equal(page.get('S.dirty'), true);
  assert.equal(page.get('S.path'), null);

  const failing = filesPage({ save_design: () => { throw 'Could not save the design: the disk is full.'; } });
  setDesign(failing.get, MOTOR, { dirty: true });
  const saving = failing.get('save(false)');
  await settle();
  assert.equal(failing.document.getElementById('confirm-title').textContent, 'Could not save');
  assert.equal(failing.document.getElementById('confirm-text').textContent, 'Could not save the design: the disk is full.');
  clickAnswer(failing.document, 'ok');
  assert.equal(await saving, false);
});

test('New, Open, a link and a close request with a clean design ask nothing', async () => {
  const { get, document, names } = filesPage({
    designs_list: { folder: '/m', entries: [], unreadable: [], shared_ids: [], index_error: null },
    take_link: 'ktd_0123456789abcdef01234567', design_for_link: '/m/b.kty', open_design: { motor: MOTOR, path: '/m/b.kty' }, quit_app: null,
  });
  setDesign(get, MOTOR);
  await get('newMotor()');
  assert.ok(dialogOpen(document, 'new-dialog'));
  await get('openMotor()');
  assert.ok(dialogOpen(document, 'open-dialog'));
  await get('followLink()');
  await get('onCloseRequested()');
  assert.ok(!dialogOpen(document, 'confirm-dialog'));
  assert.deepEqual(names(), ['designs_list', 'take_link', 'design_for_link', 'open_design', 'quit_app']);
});

test('"Save" in the question with a never-saved design opens the save dialog; cancelling it goes back', async () => {
  const { get, document, calls } = filesPage({ save_design: null, quit_app: null });
  setDesign(get, MOTOR, { dirty: true });
  const closing = get('onCloseRequested()');
  assert.ok(dialogOpen(document, 'confirm-dialog'));
  assert.equal(document.getElementById('confirm-text').textContent, '"Test motor" has changes that are not saved.');
  clickAnswer(document, 'save');
  await closing;
  assert.equal(calls.find((c) => c[0] === 'save_design')[1].path, null);
  assert.ok(!calls.some((c) => c[0] === 'quit_app'), 'the window stays open');
  assert.equal(get('S.dirty'), true);
});

test('Escape on the question answers "go back", even when a button of the dialog was pressed before', async () => {
  const { get, document, window } = filesPage();
  setDesign(get, { ...MOTOR, name: '' }, { dirty: true });
  const first = get('settleUnsaved()');
  assert.equal(document.getElementById('confirm-text').textContent, 'Untitled motor has changes that are not saved.');
  clickAnswer(document, 'discard');
  assert.equal(await first, true);
  const second = get('settleUnsaved()');
  escape(window, document.getElementById('confirm-dialog'));
  assert.equal(await second, false);
});

test('a close request during the question shares its answer instead of asking twice', async () => {
  const { get, document, calls } = filesPage({ quit_app: null });
  setDesign(get, MOTOR, { dirty: true });
  const first = get('onCloseRequested()');
  const second = get('onCloseRequested()');
  assert.equal(document.querySelectorAll('#confirm-buttons button').length, 3);
  clickAnswer(document, 'discard');
  await Promise.all([first, second]);
  assert.ok(calls.some((c) => c[0] === 'quit_app'));
});

test('opening an openMotor motor leaves the design dirty and without a path; Save then asks for a file', async () => {
  const { get, calls, dirtyReports } = filesPage({ open_design: { motor: MOTOR, path: '' }, save_design: null });
  setDesign(get, MOTOR);
  assert.equal(await get('openDesign(null)'), true);
  assert.equal(calls[0][1].path, null);
  assert.equal(get('S.path'), null);
  assert.equal(get('S.dirty'), true);
  assert.deepEqual(dirtyReports(), [true]);
  await get('save(false)');
  assert.equal(calls.find((c) => c[0] === 'save_design')[1].path, null);
});

test('loading a design: clean, no undo, grains edited together when all are the same', () => {
  const { get, document } = filesPage();
  setDesign(get, MOTOR, { dirty: true });
  get('S').undo.push('{}');
  const token = get('S.designToken');
  const twin = { ...MOTOR, grains: [MOTOR.grains[0], MOTOR.grains[0]] };
  get('load')(JSON.parse(JSON.stringify(twin)), '/m/twin.kty');
  assert.equal(get('S.together'), true);
  assert.equal(get('S.undo.length'), 0);
  assert.equal(get('S.dirty'), false);
  assert.equal(get('S.path'), '/m/twin.kty');
  assert.equal(get('S.designToken'), token + 1);
  assert.equal(document.title, 'Test motor — Ketterly');
  get('load')(JSON.parse(JSON.stringify({ ...twin, grains: [MOTOR.grains[0], { ...MOTOR.grains[0], od: 0.06 }] })), null);
  assert.equal(get('S.together'), false);
});

test('a link for the design already on screen shows it without reloading and without asking', async () => {
  const { get, document, names } = filesPage({ take_link: 'ktd_0123456789abcdef01234567' });
  setDesign(get, { ...MOTOR, id: 'ktd_0123456789abcdef01234567' }, { dirty: true });
  get('showView("burn")');
  await get('followLink()');
  assert.deepEqual(names(), ['take_link']);
  assert.equal(get('currentView()'), 'design');
  assert.ok(!dialogOpen(document, 'confirm-dialog'));
});

test('a link to a design not in the library says where Ketterly looked', async () => {
  const { get, document } = filesPage({ take_link: 'ktd_0123456789abcdef01234567', design_for_link: null });
  setDesign(get, MOTOR);
  const following = get('followLink()');
  await settle();
  assert.equal(document.getElementById('confirm-title').textContent, 'That design is not in the library here');
  assert.equal(document.getElementById('confirm-text').textContent, 'Wendle asked for a design (ktd_0123456789abcdef01234567) that is not in ' +
    'Documents/Brennock/Motors on this computer. If it is saved somewhere else, open it with Open, then answer Wendle on the Case card.');
  clickAnswer(document, 'ok');
  await following;
});

const LISTING = {
  folder: '/home/u/Documents/Brennock/Motors',
  entries: [
    { file: 'a.kty', path: '/m/a.kty', name: 'Alpha <i>', propellant: 'Wimpy Red', grains: 2, od: 0.0508, length: 0.2032, designation: 'H128', total_impulse: 250.4, modified: 1700000000, revision: 3, propellant_revision: 2, propellant_behind: 5 },
    { file: 'b.kty', path: '/m/b.kty', name: 'Beta', propellant: '', grains: 1, od: 0.0508, length: 0.1, designation: '', total_impulse: 0, modified: 0, revision: null, propellant_revision: null, propellant_behind: null },
  ],
  unreadable: [{ file: 'bad.kty', reason: 'It is not JSON.' }, { file: 'worse.kty', reason: '' }],
  shared_ids: [{ id: 'ktd_0123456789abcdef01234567', files: ['a.kty', 'c.kty', 'd.kty'] }],
  index_error: 'The shared index could not be written.',
  not_listed: 'The 3 oldest design files in the library are not listed here.',
};

test('the Open dialog lists each design with its facts, unreadable files and the folder line', async () => {
  const { get, document } = filesPage({ designs_list: LISTING });
  // The modification time 1700000000 is 22:13 UTC on Nov 14, 2023, and Nov 15 in Tokyo.
  await inTimeZone('Asia/Tokyo', () => get('renderDesigns()'));
  const rows = document.querySelectorAll('#designs-list .design-row');
  assert.equal(rows.length, 2);
  const open = rows[0].querySelector('button.preset.design-item');
  assert.equal(open.title, 'Open a.kty.');
  assert.equal(open.querySelector('.designation').textContent, 'H128');
  assert.equal(open.querySelector('h3').textContent, 'Alpha <i>');
  assert.equal(open.querySelector('.facts').textContent, '2 grains, 2.00 in × 8.00 in · Wimpy Red · 250 N·s · revision 3 · Nov 15, 2023');
  assert.equal(rows[0].querySelector('.behind').textContent, 'Propellant behind: made with revision 2; Ombrant has revision 5');
  assert.equal(rows[1].querySelector('.designation').textContent, '–');
  assert.equal(rows[1].querySelector('.facts').textContent, '2.00 in × 3.94 in');
  assert.equal(rows[1].querySelector('.behind'), null);
  assert.equal(document.getElementById('designs-empty').hidden, true);
  const bad = document.getElementById('designs-unreadable');
  assert.equal(bad.hidden, false);
  assert.deepEqual([...bad.children].map((c) => c.textContent), ['bad.kty cannot be opened. It is not JSON.', 'worse.kty cannot be opened.']);
  assert.equal(document.getElementById('designs-folder').textContent, 'Folder: /home/u/Documents/Brennock/Motors · a.kty, c.kty and d.kty are copies of one ' +
    'design, so a firing recorded on it cannot tell them apart. Open one and use Save As to make it a separate design. · ' +
    'The 3 oldest design files in the library are not listed here. · The shared index could not be written.');
});

test('a failed listing shows its text in place of the folder and no designs', async () => {
  const { get, document } = filesPage({ designs_list: () => { throw 'The Documents folder could not be found.'; } });
  await get('renderDesigns()');
  assert.equal(document.querySelectorAll('#designs-list > *').length, 0);
  assert.equal(document.getElementById('designs-folder').textContent, 'The Documents folder could not be found.');
});

test('deleting from the Open dialog and cancelling the question both bring the dialog back with a fresh list', async () => {
  let lists = 0;
  const { get, document, calls } = filesPage({ designs_list: () => { lists += 1; return LISTING; }, designs_remove: null });
  await get('openMotor()');
  for (const answer of ['cancel', 'delete']) {
    document.querySelector('#designs-list .design-delete').click();
    assert.ok(!dialogOpen(document, 'open-dialog'));
    assert.equal(document.getElementById('confirm-title').textContent, 'Delete this design?');
    assert.equal(document.getElementById('confirm-text').textContent, '"Alpha <i>" (a.kty) will be deleted from /home/u/Documents/Brennock/Motors.');
    clickAnswer(document, answer);
    await settle();
    await settle();
    assert.ok(dialogOpen(document, 'open-dialog'));
  }
  assert.equal(lists, 3);
  assert.deepEqual(calls.filter((c) => c[0] === 'designs_remove').map((c) => c[1].file), ['a.kty']);
});

test('a template list without "bates" opens on the first template', () => {
  const { get } = loadScripts(['files.js']);
  assert.equal(get('startTemplate([{ id: "star" }, { id: "bates" }]).id'), 'bates');
  assert.equal(get('startTemplate([{ id: "star" }, { id: "finocyl" }]).id'), 'star');
  assert.equal(get('startTemplate([])'), null);
});

// ---- Start-up ----

function recorder(answers) {
  const log = [];
  return {
    log,
    invoke: async (name, args) => {
      log.push(name);
      const a = answers[name];
      if (typeof a === 'function') return a(args);
      if (name in answers) return a;
      throw `The command ${name} is not available in this version of Ketterly yet; its work comes with a later version.`;
    },
    listen: (name) => {
      log.push('listen ' + name);
      return () => {};
    },
  };
}

const TEMPLATE = (id, name) => ({ id, name, blurb: '', motor: { ...MOTOR, name } });

test('start-up listens for closing and links, then opens on the BATES template, then follows a waiting link', async () => {
  const bridge = recorder({ app_version: '0.34.0', templates: [TEMPLATE('star', 'Star'), TEMPLATE('bates', 'BATES')], take_link: null, check_update: null });
  const { get, document } = await loadIndex({ bridge });
  await settle();
  const at = (entry) => bridge.log.indexOf(entry);
  assert.ok(at('listen close-requested') >= 0 && at('listen ketterly-link') >= 0);
  assert.ok(at('listen ketterly-link') < at('templates'));
  assert.ok(at('templates') < at('take_link'));
  assert.equal(get('S.motor.name'), 'BATES');
  assert.equal(get('S.dirty'), false);
  assert.equal(get('TEMPLATES.length'), 2);
  assert.equal(document.getElementById('version').textContent, '0.34.0');
  assert.equal(document.querySelector('.start-error'), null);
});

test('a start that fails says so at the top of the page', async () => {
  const bridge = recorder({ app_version: '0.34.0', templates: () => { throw 'The templates could not be read.'; } });
  const { document } = await loadIndex({ bridge });
  await settle();
  assert.equal(document.querySelector('.start-error').textContent, 'Ketterly could not start: The templates could not be read.');
});

test('the first-run box shows until "Got it", which is remembered', async () => {
  const bridge = recorder({ templates: [TEMPLATE('bates', 'BATES')], take_link: null });
  const first = await loadIndex({ bridge });
  const box = first.document.getElementById('start-here');
  assert.equal(box.hidden, false);
  first.document.getElementById('start-dismiss').click();
  assert.equal(box.hidden, true);
  assert.equal(first.window.localStorage.getItem('ketterly-start-seen'), '1');
  const again = await loadIndex({ bridge, storage: { 'ketterly-start-seen': '1' } });
  assert.equal(again.document.getElementById('start-here').hidden, true);
});

test('the first-run box names the design on screen and its propellant, whichever template was chosen', async () => {
  const real = (name) => ({ ...MOTOR, name, propellant: { name: 'Wimpy Red', source: '' } });
  const templates = [TEMPLATE('bates', 'BATES stack'), TEMPLATE('taper', 'Double taper'), TEMPLATE('star', 'Star')];
  const bridge = recorder({ templates, take_link: null });
  const { get, document } = await loadIndex({ bridge });
  await settle();
  const step = () => document.getElementById('start-template').textContent;
  const cases = [
    [real('BATES stack'), 'Start from a template with New…; this BATES stack uses Wimpy Red, a real propellant.'],
    [{ ...MOTOR, name: 'Double taper', propellant: { name: 'Spreadsheet example', source: '' } }, 'Start from a template with New…; this Double taper uses Spreadsheet example.'],
    [real('Star'), 'Start from a template with New…; this Star uses Wimpy Red, a real propellant.'],
    [{ ...MOTOR, name: '' }, 'Start from a template with New….'],
    // A design that is no template is not called one.
    [real('REF-BATES-50 · Wimpy Red · N1'), 'Start from a template with New…; the design on screen, REF-BATES-50 · Wimpy Red · N1, uses Wimpy Red, a real propellant.'],
    [{ ...MOTOR, name: 'mine', propellant: { name: 'Spreadsheet example', source: '' } }, 'Start from a template with New…; the design on screen, mine, uses Spreadsheet example.'],
  ];
  for (const [motor, text] of cases) {
    get('load')(motor, null);
    assert.equal(step(), text);
    assert.equal(document.querySelector('#start-template b').textContent, 'New…');
  }
});

test('a save that answers after another design came in leaves the new design alone', async () => {
  const { get, pending } = filesPage();
  setDesign(get, MOTOR, { path: '/m/Test motor.kty', dirty: true });
  const saving = get('save(false)');
  get('load')({ ...MOTOR, name: 'Other' }, '/m/other.kty');
  pending[0].resolve({ ...SAVED });
  await saving;
  assert.equal(get('S.path'), '/m/other.kty');
  assert.equal(get('S.motor.id'), undefined);
  assert.equal(get('S.motor.name'), 'Other');
});

test('a save that answers after a reference motor took the design\'s place gives the new design neither the file nor the id', async () => {
  const { get, pending, dirtyReports } = filesPage();
  setDesign(get, MOTOR, { path: '/m/Test motor.kty', dirty: true });
  const saving = get('save(false)');
  get('replaceDesign')({ ...MOTOR, name: 'REF-BATES-50 · Wimpy Red · N1' });
  pending[0].resolve({ ...SAVED });
  assert.equal(await saving, true);
  await settle();
  assert.equal(get('S.path'), null);
  assert.equal(get('S.motor.id'), undefined);
  assert.equal(get('S.dirty'), true);
  assert.deepEqual(dirtyReports(), [true], 'the save cleared the flag natively; the unsaved design on screen sets it again');
  // Undo brings the saved design back, with the file and identity it had when it was replaced.
  get('undo()');
  assert.equal(get('S.motor.name'), 'Test motor');
  assert.equal(get('S.path'), '/m/Test motor.kty');
});

test('a link to another design asks about unsaved work first and opens nothing when the user goes back', async () => {
  const { get, document, names } = filesPage({ take_link: 'ktd_0123456789abcdef01234567', design_for_link: '/m/b.kty' });
  setDesign(get, MOTOR, { dirty: true });
  const following = get('followLink()');
  await settle();
  assert.equal(document.getElementById('confirm-title').textContent, 'Save changes?');
  clickAnswer(document, 'cancel');
  await following;
  assert.deepEqual(names(), ['take_link', 'design_for_link']);
  assert.equal(get('S.motor.name'), 'Test motor');
});

test('a link that arrives while the page starts is followed after the start, not overwritten by it', async () => {
  let giveTemplates;
  const handlers = {};
  const bridge = recorder({
    templates: () => new Promise((resolve) => { giveTemplates = resolve; }),
    take_link: 'ktd_0123456789abcdef01234567',
    design_for_link: '/m/linked.kty',
    open_design: { motor: { ...MOTOR, name: 'Linked' }, path: '/m/linked.kty' },
  });
  const listen = bridge.listen;
  bridge.listen = (name, handler) => { handlers[name] = handler; return listen(name); };
  const { get } = await loadIndex({ bridge });
  handlers['ketterly-link'](null);
  await settle();
  assert.ok(!bridge.log.includes('take_link'), 'the link waits for the start');
  giveTemplates([TEMPLATE('bates', 'BATES')]);
  await settle();
  await settle();
  assert.equal(bridge.log.filter((n) => n === 'take_link').length, 1);
  assert.equal(get('S.motor.name'), 'Linked');
  assert.equal(get('S.path'), '/m/linked.kty');
});

test('pressing Save again while a save runs does not start a second one', async () => {
  const { get, pending } = filesPage();
  setDesign(get, MOTOR, { dirty: true });
  const first = get('save(false)');
  const second = get('save(true)');
  assert.equal(pending.filter((p) => p.name === 'save_design').length, 1);
  pending[0].resolve({ ...SAVED });
  assert.deepEqual([await first, await second], [true, true]);
  get('save(false)');
  await settle();
  assert.equal(pending.filter((p) => p.name === 'save_design').length, 2, 'the next save runs once the first has ended');
  pending[1].resolve(null);
});

test('the New dialog offers each template with its shape icons and size, and a click loads a clean copy', async () => {
  const star = { ...MOTOR, name: 'Star', grains: [{ od: 0.0762, length: 0.2, sections: [{ kind: 'star', count: 5 }, { kind: 'round', count: 0 }, { kind: 'star', count: 8 }] }] };
  const bates = { ...MOTOR, name: 'BATES', grains: [MOTOR.grains[0], MOTOR.grains[0]] };
  const { get, document } = filesPage();
  get(`function shapeIcon(kind, count) { const s = document.createElement('i'); s.dataset.kind = kind + count; return s; }`);
  get('TEMPLATES').push({ id: 'star', name: 'Star', blurb: 'Quick start.', motor: star }, { id: 'bates', name: 'BATES', blurb: '', motor: bates });
  await get('newMotor()');
  const buttons = document.querySelectorAll('#template-list button.preset.template');
  assert.equal(buttons[0].title, 'Start a new motor from the Star template.');
  assert.deepEqual([...buttons[0].querySelectorAll('.icons i')].map((i) => i.dataset.kind), ['star5', 'round6']);
  assert.equal(buttons[0].querySelector('.facts').textContent, '3.00 in × 7.87 in · Blue Thunder');
  assert.equal(buttons[1].querySelector('.facts').textContent, '2 grains, 2.00 in × 7.87 in · Blue Thunder');
  buttons[0].click();
  assert.ok(!dialogOpen(document, 'new-dialog'));
  assert.equal(get('S.motor.name'), 'Star');
  assert.equal(get('S.path'), null);
  assert.equal(get('S.dirty'), false);
  get('S.motor.grains[0].od = 1');
  assert.equal(get('TEMPLATES[0].motor.grains[0].od'), 0.0762, 'the template itself is never edited');
});

test('deleting the design on screen from the library leaves it unsaved and without its file; deleting another leaves it alone', async () => {
  for (const [row, deletesOpen] of [[0, true], [1, false]]) {
    const { get, document, calls, dirtyReports } = filesPage({ designs_list: LISTING, designs_remove: null, save_design: null });
    setDesign(get, { ...MOTOR, name: 'Alpha', id: SAVED.id, revision: 3, content_sha256: SAVED.content_sha256 }, { path: '/m/a.kty' });
    get('document.title = designTitle()');
    await get('openMotor()');
    document.querySelectorAll('#designs-list .design-delete')[row].click();
    clickAnswer(document, 'delete');
    await settle();
    await settle();
    if (deletesOpen) {
      assert.equal(get('S.path'), null);
      assert.deepEqual(['id', 'revision', 'content_sha256'].filter((k) => get('S.motor')[k] !== undefined), [], 'its identity is gone');
      assert.equal(get('S.dirty'), true);
      assert.deepEqual(dirtyReports(), [true], 'the native side holds a close back');
      assert.equal(get('document.title'), '• Alpha — Ketterly');
      await get('save(false)');
      const sent = calls.find((c) => c[0] === 'save_design')[1];
      assert.equal(sent.path, null, 'the next save asks for a new file');
      assert.equal(sent.motor.id, undefined);
    } else {
      assert.equal(get('S.path'), '/m/a.kty');
      assert.equal(get('S.motor.id'), SAVED.id);
      assert.equal(get('S.dirty'), false);
      assert.deepEqual(dirtyReports(), []);
      assert.equal(get('document.title'), 'Alpha — Ketterly');
    }
  }
});

test('a reload or a closed tab is held back only while the design has unsaved changes', () => {
  const { get, window } = filesPage();
  for (const [dirty, held] of [[true, true], [false, false]]) {
    setDesign(get, MOTOR, { dirty });
    const event = new window.Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    assert.equal(event.defaultPrevented, held, dirty ? 'unsaved work' : 'nothing unsaved');
  }
});

test('an openMotor import shows what did not carry over; a design file, or the next design, clears the notes', async () => {
  const notes = 'Imported from openMotor.\nThe throat length and the slag coefficient were not imported; Ketterly does not model them.\n' +
    'openMotor\'s nozzle efficiency was 103.0%; Ketterly allows up to 100%.';
  const cases = [
    { answer: { motor: { ...MOTOR, notes }, path: '' }, title: 'Opened from openMotor; 2 things did not carry over exactly:',
      lines: ['The throat length and the slag coefficient were not imported; Ketterly does not model them.', 'openMotor\'s nozzle efficiency was 103.0%; Ketterly allows up to 100%.'] },
    { answer: { motor: { ...MOTOR, notes }, path: '', warnings: ['Grain 2 (Conical): both ends are inhibited here too.'] },
      title: 'Opened from openMotor; one thing did not carry over exactly:', lines: ['Grain 2 (Conical): both ends are inhibited here too.'] },
    { answer: { motor: { ...MOTOR, notes: 'Imported from openMotor.' }, path: '' }, lines: null },
    { answer: { motor: { ...MOTOR, notes }, path: '/m/a.kty' }, lines: null },
  ];
  for (const { answer, title, lines } of cases) {
    const { get, document } = filesPage({ open_design: answer });
    assert.equal(await get('openDesign(null)'), true);
    const box = document.getElementById('open-notes');
    if (!lines) {
      assert.equal(box.hidden, true, 'nothing to say');
      continue;
    }
    assert.equal(box.hidden, false);
    assert.equal(document.getElementById('open-notes-title').textContent, title);
    assert.deepEqual([...box.querySelectorAll('li')].map((li) => li.textContent), lines);
    get('load')(JSON.parse(JSON.stringify(MOTOR)), null);
    assert.equal(box.hidden, true, 'the next design clears them');
  }
});
