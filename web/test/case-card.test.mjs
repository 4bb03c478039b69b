// The Case card in jsdom: the case list and its options, linking and the
// limits it keeps aside, the check's wording, the loads shared after a save
// and the erosive run the design remembers for them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { inTimeZone, loadPage, plain, webDir } from './page.mjs';
import { motor, grain, mm } from './design-cards.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'shell.js', 'model-view.js',
  'core-shapes.js', 'grain-kinds.js', 'grains.js', 'nozzle-limits.js', 'file-faults.js', 'results.js', 'files.js', 'steps.js', 'step-words.js', 'export-files.js', 'flight-export.js', 'wendle-state.js', 'case-requests.js', 'case-card.js', 'ombrant-state.js', 'propellant-record.js', 'prop-library.js', 'propellant.js', 'ombrant-link.js', 'prediction-state.js', 'eb-prediction.js'];

const CASE_A = 'wcc_aaaaaaaaaaaaaaaaaaaaaaaa';
const CASE_B = 'wcc_bbbbbbbbbbbbbbbbbbbbbbbb';
const DESIGN = 'ktd_0123456789abcdef01234567';

function entry(id, revision, name, iface = {}, more = {}) {
  return Object.assign({ case: { id, revision, name }, interface: Object.assign({ pressure_basis: 'gauge', proof_tested: false }, iface), file: id + '.wndl' }, more);
}

async function casePage(m, answers = {}, { units = 'si' } = {}) {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const calls = [];
  const bridge = {
    invoke: async (name, args) => {
      calls.push([name, JSON.parse(JSON.stringify(args))]);
      const answer = typeof answers[name] === 'function' ? answers[name](args) : answers[name];
      if (answer instanceof Error) throw answer.message;
      return answer === undefined ? null : answer;
    },
    listen: () => () => {},
  };
  const page = loadPage(SCRIPTS, { html, storage: { 'ketterly-units': units }, bridge });
  if (page.document.readyState === 'loading') {
    await new Promise((resolve) => page.document.addEventListener('DOMContentLoaded', resolve));
  }
  // The design's simulation waits on this clock, so it never runs of itself in
  // the middle of a test: its answer would start a refresh of its own.
  page.get('TIMERS').clock = fakeClock();
  page.get('tellParts')('bind');
  page.get('load')(m, m.id ? '/home/u/Documents/Brennock/Motors/M.kty' : null);
  await settle();
  await settle();
  page.S = page.get('S');
  page.calls = calls;
  page.sent = (name) => calls.filter(([n]) => n === name).map(([, a]) => a);
  page.$ = (id) => page.document.getElementById(id);
  page.text = () => page.$('case-body').textContent;
  return page;
}

test('case limits keep the own limit aside while a rating is in force', async () => {
  const page = await casePage(motor([grain(50 * mm, 100 * mm)]), { cases_list: { cases: [], unreadable: [], shadowed: [] } });
  const set = page.get('csSetCaseLimits');
  const release = page.get('csReleaseLimits');
  const m = { limits: { max_pressure: 6e6, ambient_pressure: 101325 } };
  set(m, CASE_A, 1000000 + 101325, 0.3);
  assert.equal(m.limits.max_pressure, 1101325);
  assert.deepEqual(plain(m.case_limits), { case_id: CASE_A, own_max_pressure: 6e6 });
  assert.equal(m.limits.max_stack_length, 0.3);
  // The same case again without a rating keeps the own limit and the limit in force.
  set(m, CASE_A, null, null);
  assert.equal(m.limits.max_pressure, 1101325);
  assert.equal(m.case_limits.own_max_pressure, 6e6);
  assert.equal(m.limits.max_stack_length, 0.3);
  // Another case without a rating restores the own limit.
  set(m, CASE_B, null, null);
  assert.equal(m.limits.max_pressure, 6e6);
  assert.equal(m.case_limits.own_max_pressure, undefined);
  assert.equal(m.limits.max_stack_length, undefined);
  set(m, CASE_A, 2e6, 0.2);
  release(m);
  assert.equal(m.limits.max_pressure, 6e6);
  assert.equal(m.case_limits, undefined);
  assert.equal(m.limits.max_stack_length, undefined);
});

test('the list offers each case with its rating, and linking takes the rating', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.limits.max_pressure = 6e6;
  const list = {
    folder: '/x/Cases',
    cases: [entry(CASE_A, 4, 'Alpha', { meop: 1e6, bore_d: 0.049, grain_length: 0.3 }), entry(CASE_B, 1, '', { meop: 2e6, meop_provenance: 'Assumed' })],
    unreadable: [{ file: 'bad.wndl', reason: 'It is not a Wendle design.' }, { file: 'odd.wndl', reason: 'It cannot be read: invalid type: null, expected f64 at line 3 column 14.' }],
    shadowed: ['old.wndl', 'older.wndl'],
  };
  const page = await casePage(m, {
    cases_list: list,
    check_case: { findings: [{ level: 'problem', code: 'bore', have: 0.05, allowed: 0.049, text: 'engine text' }], peak_gauge: null, peak_source: null, peak_method: null, peak_remembered: false, throat_d: null },
  });
  const options = [...page.$('case-pick').options].map((o) => o.textContent);
  assert.deepEqual(options, ['No case linked', 'Alpha · revision 4 · 1.00 MPa gauge · …aaaa', CASE_B + ' · revision 1 · 2.00 MPa gauge (assumed) · …bbbb']);
  assert.match(page.text(), /Ketterly could not read the case file bad\.wndl\. It is not a Wendle design\./);
  assert.match(page.text(), /Ketterly could not read the case file odd\.wndl\. It cannot be read: a value is empty where a number belongs \(line 3, column 14\)\./);
  assert.match(page.text(), /2 older or duplicate copies of a case were left out \(old\.wndl, older\.wndl\): the newest revision of each case is the one listed\./);

  page.$('case-pick').value = '0';
  page.$('case-pick').dispatchEvent(new page.window.Event('change', { bubbles: true }));
  await settle();
  await settle();
  assert.deepEqual(plain(page.S.motor.case), { id: CASE_A, revision: 4, name: 'Alpha' });
  assert.equal(page.get('exportStanding')().caseName, 'Alpha');  // the Export page's "Brennock apps" names it
  assert.equal(page.S.motor.limits.max_pressure, 1e6 + 101325);
  assert.equal(page.S.motor.case_limits.own_max_pressure, 6e6);
  assert.equal(page.S.undo.length, 1);
  assert.equal(page.S.dirty, true);
  const check = page.sent('check_case').at(-1);
  assert.equal(check.interface.bore_d, 0.049);
  assert.equal(check.erosive, null);
  assert.match(page.text(), /A grain is 50\.0 mm across, and the case's bore \(inside the liner\) is 49\.0 mm: it does not fit\./);
  assert.match(page.text(), /Fit the grains to the bore/);
  assert.match(page.text(), /Your own limit is 6\.00 MPa absolute\./);

  // Unlinking gives the own limit back.
  page.$('case-pick').value = '';
  page.$('case-pick').dispatchEvent(new page.window.Event('change', { bubbles: true }));
  await settle();
  assert.equal(page.S.motor.case, undefined);
  assert.equal(page.S.motor.limits.max_pressure, 6e6);
  assert.equal(page.S.motor.limits.max_stack_length, undefined);
});

test('the cases Wendle made for this design are offered newest first with the day each was saved', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.id = DESIGN;
  m.revision = 2;
  const made = (id, revision, name, saved) => entry(id, revision, name, { meop: 1e6 }, { motor: { id: DESIGN, revision: 2 }, saved_utc: saved });
  const cases = [made(CASE_A, 4, 'Alpha', '2026-03-01T10:00:00Z'), made(CASE_B, 1, 'Beta', '2026-03-02T23:30:00Z'), made('wcc_cccccccccccccccccccccccc', 2, 'Gamma', null)];
  // The UTC times are read as the day they were where the user is: the 2nd's
  // late evening is already the 3rd in Berlin.
  const page = await inTimeZone('Europe/Berlin', () => casePage(m, { cases_list: { cases, unreadable: [], shadowed: [] } }));
  const offers = [...page.$('case-body').querySelectorAll('b')].filter((b) => b.textContent.startsWith('Wendle designed')).map((b) => b.parentNode.textContent);
  assert.deepEqual(offers.map((t) => t.slice(0, t.indexOf(').') + 2)), [
    'Wendle designed Beta for this motor (revision 1, 1.00 MPa gauge, saved Mar 3, 2026).',
    'Wendle designed Alpha for this motor (revision 4, 1.00 MPa gauge, saved Mar 1, 2026).',
    'Wendle designed Gamma for this motor (revision 2, 1.00 MPa gauge).',
  ]);
});

test('the check is worded with the erosive peak and what fits', async () => {
  const page = await casePage(motor([grain(50 * mm, 100 * mm)]), { cases_list: { cases: [], unreadable: [], shadowed: [] } });
  const words = page.get('csFindingText');
  assert.equal(words({ code: 'pressure', have: 7.1e6, allowed: 5e6, source: 'erosive', method: 'M-MA' }),
    'With erosive burning (M-MA) the peak chamber pressure is 7.10 MPa gauge, over the case\'s rating of 5.00 MPa gauge.');
  assert.equal(words({ code: 'throat_end', have: 0.0105, allowed: 0.0102, source: 'standard' }),
    'The throat opens to 10.5 mm by burnout, and the case\'s nozzle carrier takes at most 10.2 mm.');
  assert.equal(words({ code: 'proof', text: 'engine says' }), 'engine says');
  const fits = page.get('csFitsText');
  const iface = { meop: 5e6 };
  assert.equal(fits({ findings: [], peak_gauge: 4e6, peak_source: 'erosive', peak_method: 'M-MA', peak_remembered: true }, iface),
    'The motor fits this case and stays inside its rating. The highest peak is 4.00 MPa gauge, with erosive burning (M-MA, as last predicted).');
  assert.equal(fits({ findings: [], peak_gauge: 4e6, peak_source: 'standard' }, { meop: 5e6, meop_provenance: 'assumed' }), 'The motor fits this case.');
  assert.equal(fits({ findings: [{ level: 'problem' }] }, iface), null);
  // M-SRV is never the check's erosive peak.
  const peak = page.get('csErosivePeak');
  assert.equal(peak({ method: 'M-SRV', summary: { peak_pressure: 8e6 } }), null);
  assert.deepEqual(plain(peak({ method: 'M-MA', summary: { peak_pressure: 8e6, throat_d_end: 0.011 } })),
    { peak: 8e6, method: 'M-MA', remembered: false, throat_d_end: 0.011 });
  const lost = page.get('csLost');
  assert.equal(lost({ state: 'stale', method: 'M-TL', reason: ' It needs k_G. ' }),
    'Wendle is getting the standard burn only: the erosive prediction (M-TL) could not be run for this revision. It needs k_G.');
  assert.equal(lost({ state: 'current', method: 'M-TL' }), null);
});

test('a save shares the loads and takes back the fresh erosive run', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.id = DESIGN;
  m.revision = 2;
  m.erosive_run = { method: 'M-TL' };
  const fresh = { method: 'M-TL', key: 'k'.repeat(64), revision: 2, peak_pressure: 5e6 };
  const page = await casePage(m, {
    cases_list: { cases: [], unreadable: [], shadowed: [] },
    write_case_loads: { path: '/x/CaseLoads/' + DESIGN + '.json', erosive_status: { state: 'current', method: 'M-TL', reason: null }, erosive_run: fresh, memory_error: null },
  });
  page.get('tellParts')('saved');
  await settle();
  await settle();
  const sent = page.sent('write_case_loads');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].path, '/home/u/Documents/Brennock/Motors/M.kty');
  assert.equal(sent[0].motor.id, DESIGN);
  assert.deepEqual(plain(page.S.motor.erosive_run), fresh);
  assert.match(page.text(), /Wendle gets the erosive prediction \(M-TL\) with the standard burn every time this design is saved\./);

  // While there are unsaved changes the path is not given.
  page.S.dirty = true;
  page.get('tellParts')('saved');
  await settle();
  assert.equal(page.sent('write_case_loads').at(-1).path, null);
});

test('a prediction is remembered for the loads, never M-SRV, and shared at once for a saved design', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.id = DESIGN;
  const page = await casePage(m, {
    cases_list: { cases: [], unreadable: [], shadowed: [] },
    write_case_loads: { path: '/x', erosive_status: { state: 'current', method: 'M-MA', reason: null }, erosive_run: null, memory_error: null },
  });
  let live = { method: 'M-SRV', summary: { peak_pressure: 5e6 } };
  page.get('registerPart')('test-prediction', { livePrediction: () => live });
  page.get('tellParts')('predicted');
  await settle();
  assert.equal(page.S.motor.erosive_run, undefined);
  live = { method: 'M-MA', summary: { peak_pressure: 5e6 } };
  page.get('tellParts')('predicted');
  await settle();
  await settle();
  assert.deepEqual(plain(page.S.motor.erosive_run), { method: 'M-MA' });
  assert.equal(page.S.dirty, false);
  assert.equal(page.sent('write_case_loads').at(-1).motor.erosive_run.method, 'M-MA');
});

test('a failed share is said on the card', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.id = DESIGN;
  const page = await casePage(m, { cases_list: { cases: [], unreadable: [], shadowed: [] }, write_case_loads: new Error('Could not create /x: denied') });
  await page.get('csShareLoads')();
  await settle();
  assert.match(page.text(), /Could not share the loads with Wendle: Could not create \/x: denied/);
});

test('refreshes asked for while one runs make exactly one more', async () => {
  const page = await casePage(motor([grain(50 * mm, 100 * mm)]), { cases_list: { cases: [], unreadable: [], shadowed: [] } });
  let lists = 0;
  let states = 0;
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  page.window.ketterly.invoke = async (name) => {
    if (name === 'wendle_state') states += 1;
    if (name === 'cases_list') {
      lists += 1;
      if (lists === 1) await held;
    }
    return { cases: [], unreadable: [], shadowed: [] };
  };
  const first = page.get('csRefresh')();
  page.get('csRefresh')();
  // Wendle's side is read by the same refresh, and collapses with it.
  page.get('crRefresh')();
  release();
  await first;
  await settle();
  assert.equal(lists, 2);
  assert.equal(states, 2);
});

test('a linked case missing from the folder is named', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.case = { id: CASE_A, revision: 3, name: 'Tube' };
  const page = await casePage(m, { cases_list: { cases: [], unreadable: [{ file: 'x.wndl', reason: 'It has no revision.', id: CASE_A }], shadowed: [] } });
  assert.match(page.text(), /This design was built for Tube \(revision 3\), but Ketterly could not read its file x\.wndl\. It has no revision\./);
  assert.equal(page.$('case-pick').options[0].textContent, 'No Wendle cases on this computer yet');
});

// A reading of the shared folder, then the check of the linked case against it.
const READ = ['cases_list', 'wendle_state', 'case_suggestions', 'case_request_waiting', 'check_case'];

// The commands of the folder and the check that `act` sends, by name, once the page has settled.
async function commandsOf(page, act) {
  const from = page.calls.length;
  await act();
  for (let i = 0; i < 4; i++) await settle();
  return page.calls.slice(from).map(([name]) => name).filter((name) => READ.includes(name));
}

test('the shared folder is read once for another design, case link or look, and a simulation only checks the linked case', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.id = DESIGN;
  m.revision = 1;
  m.case = { id: CASE_A, revision: 4, name: 'Alpha' };
  const suggestions = { waiting: [], unreadable: [] };
  const page = await casePage(m, {
    cases_list: { cases: [entry(CASE_A, 4, 'Alpha', { meop: 1e6 }), entry(CASE_B, 1, 'Beta', { meop: 2e6 })], unreadable: [], shadowed: [] },
    wendle_state: { installed: true, version: '3.2.0', takes_requests: true, newer: null },
    case_suggestions: () => suggestions,
    check_case: { findings: [], peak_gauge: 1e5, peak_source: 'standard' },
  });
  const tell = (...moment) => () => page.get('tellParts')(...moment);
  const edit = (change) => () => {
    page.get('beforeChange')(null);
    change(page.S.motor);
    page.get('changed')();
    page.get('tellParts')('simulated');
  };
  const view = (name) => () => page.get('showView')(name);
  const cases = [
    ['a simulation', tell('simulated'), ['check_case']],
    ['a throat typed', edit((d) => { d.nozzle.throat_d = 11 * mm; }), ['check_case']],
    ['a prediction of the changed design', tell('predicted'), ['check_case']],
    ['a grain\'s diameter, nothing waiting from Wendle', edit((d) => { d.grains[0].od = 49 * mm; }), ['check_case']],
    ['the window back in front', () => page.window.dispatchEvent(new page.window.Event('focus')), READ],
    ['the Export page shown', view('export'), READ],
    ['the Design page shown', view('design'), []],
    ['a case linked', () => page.get('csLink')(page.get('CS').list.cases[1]), READ],
    ['the simulation after it', tell('simulated'), ['check_case']],
    ['undone', () => page.get('undo')(), READ],
    ['the simulation after the undo', tell('simulated'), ['check_case']],
    ['undone again, to the same case', () => page.get('undo')(), []],
    ['another design', () => page.get('load')({ ...motor([grain(60 * mm, 100 * mm)]), id: DESIGN.replace('0', '9') }, null), READ.slice(0, 4)],
    ['the Export page shown again', view('export'), READ.slice(0, 4)],
    ['another design, on the Export page', () => page.get('load')(motor([grain(60 * mm, 100 * mm)]), null), READ.slice(0, 3)],
    ['a link shown just after its design came in', () => { page.get('load')(m, null); page.get('tellParts')('linkShown'); }, READ],
    ['an unlinked design', () => page.get('load')(motor([grain(60 * mm, 100 * mm)]), null), ['cases_list', 'wendle_state', 'case_suggestions']],
    ['its simulation', tell('simulated'), []],
  ];
  for (const [what, act, sent] of cases) assert.deepEqual(await commandsOf(page, act), sent, what);

  // While Wendle's suggestion waits, its checks count the grains wider than
  // its grain OD: a grain's diameter asks for the suggestions again, and
  // nothing else of the folder; a throat does not.
  suggestions.waiting = [{ id: 'wnd_s1', case: { id: CASE_A, revision: 4, name: 'Alpha' }, motor: { id: DESIGN, revision: 1 }, checks: [{ key: 'grain_od', value: 0.045, unit: 'm', code: null, shrinks: 1 }], for_this: true, digest: 'd' }];
  const waiting = [
    ['the design with a suggestion waiting', () => page.get('load')(m, null), READ],
    ['a throat typed', edit((d) => { d.nozzle.throat_d = 12 * mm; }), ['check_case']],
    ['a grain\'s diameter', edit((d) => { d.grains[0].od = 48 * mm; }), ['case_suggestions', 'check_case']],
    ['the simulation after it', tell('simulated'), ['check_case']],
    ['undone', () => page.get('undo')(), []],
    ['the simulation after the undo', tell('simulated'), ['case_suggestions', 'check_case']],
  ];
  for (const [what, act, sent] of waiting) assert.deepEqual(await commandsOf(page, act), sent, what);
});

test('a save draws the card and the Export page\'s line for the saved design before the loads are shared', async () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  m.erosive_run = { method: 'M-TL' };
  let share;
  const page = await casePage(m, {
    cases_list: { cases: [], unreadable: [], shadowed: [] },
    wendle_state: { installed: true, version: '3.2.0', takes_requests: true, newer: null },
    write_case_loads: () => new Promise((resolve) => { share = resolve; }),
  });
  page.S.sim = { steps: [{}], summary: {} };
  page.get('tellParts')('simulated');
  await settle();
  const shared = /Wendle gets the erosive prediction \(M-TL\) with the standard burn every time this design is saved\./;
  assert.doesNotMatch(page.text(), shared);
  assert.match(page.$('cr-export-line').textContent, /Save the design first\./);
  page.S.motor.id = DESIGN;
  page.S.motor.revision = 1;
  page.get('tellParts')('saved');
  await settle();
  assert.match(page.text(), shared);
  assert.match(page.$('cr-export-line').textContent, /Not asked yet\./);
  assert.equal(page.sent('cases_list').length, 1, 'the folder is read after the loads are in it');
  share({ erosive_status: { state: 'current', method: 'M-TL' }, erosive_run: null, memory_error: null });
  await settle();
  await settle();
  assert.equal(page.sent('cases_list').length, 2);
});
