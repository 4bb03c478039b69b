// Wendle's side of the Case card and the case request dialog in jsdom: when a
// case can be asked for, the dialog's labels from the preview and what it
// sends, the suggestions drawn with the engine's checks, the decisions an
// answer sends and what of the answer is applied, and filing a file away.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { inTimeZone, loadPage, plain, webDir } from './page.mjs';
import { motor, grain, mm } from './design-cards.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'steps.js', 'step-words.js', 'shell.js',
  'model-view.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js', 'nozzle-limits.js', 'file-faults.js', 'results.js', 'files.js', 'export-files.js', 'flight-export.js', 'wendle-state.js', 'case-requests.js', 'case-card.js', 'ombrant-state.js', 'ombrant-link.js', 'prediction-state.js', 'eb-prediction.js'];

const DESIGN = 'ktd_aaaaaaaaaaaaaaaaaaaaaaaa';
const CASE = { id: 'wcc_0123456789abcdef01234567', revision: 4, name: 'Tube 54' };

function savedMotor() {
  const m = motor([grain(60 * mm, 100 * mm), grain(50 * mm, 100 * mm)]);
  m.id = DESIGN;
  m.revision = 2;
  m.limits.max_pressure = 6e6;
  return m;
}

function check(key, value, unit, code = null, refusal = null, shrinks = 0) {
  return { key, value, unit, provenance: null, basis: null, code, refusal, shrinks };
}

function view(overrides = {}) {
  return {
    id: 'wnd_s1', case: CASE, motor: { id: DESIGN, revision: 2 }, values: [], reason: 'The liner takes 1.5 mm.', created_utc: '2026-12-16T10:00:00Z',
    checks: [check('grain_od', 0.05, 'm', null, null, 1), check('max_pressure', 6.5e6, 'Pa'),
      check('grain_length', 300, 'mm', 'wrong_unit', 'grain_length must be in m, and came in mm.')],
    for_this: true, revision_note: null, superseded: null, digest: 'd1', motor_name: null, ...overrides,
  };
}

// The page with `m` on screen; `answers` maps a command to its answer (a
// value, a function of the arguments, or an Error).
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
  if (page.document.readyState === 'loading') await new Promise((resolve) => page.document.addEventListener('DOMContentLoaded', resolve));
  page.get('TIMERS').clock = fakeClock();
  page.get('tellParts')('bind');
  page.get('load')(m, '/home/u/Motors/test.kty');
  await page.get('crRefresh')();
  await settle();
  page.calls = calls;
  page.$ = (id) => page.document.getElementById(id);
  page.sent = (name) => calls.filter(([n]) => n === name).map(([, args]) => args);
  return page;
}

async function click(page, node) {
  node.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
  await settle();
  await settle();
}

const READY = { installed: true, version: '3.2.0', takes_requests: true, newer: null };
const NEWER = 'Wendle on this computer is newer than this Ketterly: its presence record is of version 2, and Ketterly reads version 1. Update Ketterly to send Wendle a motor.';

test('a case can be asked for only from a Wendle that takes requests, for a saved, unchanged design that simulates', async () => {
  const page = await casePage(savedMotor(), { wendle_state: READY });
  const S = page.get('S');
  const CR = page.get('CR');
  const blocked = page.get('caseRequestBlocked');
  S.sim = { steps: [{}] };
  S.simError = null;
  const cases = [
    [{ installed: false, version: '', takes_requests: false }, savedMotor(), false, 'Wendle has not been run on this computer. Install it and open it once.'],
    [{ installed: true, version: '2.0', takes_requests: false }, savedMotor(), false, 'Wendle 2.0 cannot take a motor from Ketterly yet. Update Wendle, or use Fit to a Ketterly motor in Wendle.'],
    [{ installed: true, version: '4.0', takes_requests: false, newer: NEWER }, savedMotor(), false, NEWER],
    [READY, { ...savedMotor(), id: undefined }, false, 'Save the design first. Wendle links the case to the saved design.'],
    [READY, savedMotor(), true, 'Save your changes first, so Wendle designs for the saved revision.'],
    [READY, savedMotor(), false, null],
  ];
  for (const [state, m, dirty, reason] of cases) {
    CR.state = state;
    S.motor = m;
    S.dirty = dirty;
    assert.equal(blocked(), reason);
  }
  S.sim = null;
  assert.equal(blocked(), 'Fix the design so it simulates first.');
  page.close();
});

test('the dialog labels its ratings from the preview, preselects the engine\'s choice and sends the wants in metres', async () => {
  const preview = {
    ambient_pa: 101325, peak_standard: 5101325, peak_erosive: null, erosive_status: { state: 'none', method: null, reason: null },
    limit_own: 6301325, limit_in_force: 6301325, limit_is_case_rating: true, own_limit_unknown: true,
    target_limit: 6.2e6, target_limit_basis: 'Ketterly\'s pressure limit', target_peak: 5e6, target_peak_basis: 'the standard simulation\'s peak',
    rate_for: 'peak', rate_note: 'x',
  };
  const page = await casePage(savedMotor(), {
    wendle_state: READY, case_request_preview: preview,
    send_case_request: { id: 'wnq_x', opened: false, erosive_status: { state: 'failed', method: 'M-TL', reason: 'No constants. ' }, erosive_run: null, meop_target: 5e6 },
  });
  await page.get('openCaseRequest')();
  await settle();
  const rate = page.$('cr-rate');
  assert.equal(rate.options[0].textContent, 'The linked case\'s rating (6.20 MPa gauge)');
  assert.equal(rate.options[1].textContent, 'The predicted peak (5.00 MPa gauge)');
  assert.equal(rate.value, 'peak');
  assert.equal(page.$('cr-send').disabled, false);
  const runs = page.$('cr-runs').textContent;
  assert.match(runs, /There is no erosive prediction for this design, so Wendle gets the standard burn only \(peak 5\.00 MPa gauge\)/);
  assert.match(runs, /The pressure limit on this design \(6\.20 MPa gauge\) is the linked case's rating, not a limit of your own/);

  page.$('cr-spacer').value = '12.5';
  page.$('cr-hardware').value = 'imperial';
  await click(page, page.$('cr-send'));
  const [sent] = page.sent('send_case_request');
  assert.equal(sent.path, '/home/u/Motors/test.kty');
  assert.equal(sent.motor.id, DESIGN);
  assert.deepEqual(sent.wants, { retention: 'compare', material: '6061-T6', hardware: 'imperial', spacer_allowance: 0.0125, rate_for: 'peak' });
  const note = page.$('export-note').textContent;
  assert.match(note, /^Sent to Wendle, to be rated for 5\.00 MPa gauge\. Open Wendle: it offers to design the case for this motor\./);
  assert.match(note, /the erosive prediction \(M-TL\) could not be run\. No constants\.$/);
  page.close();
});

test('the dialog remembers the live erosive run before the preview and the send, and takes the engine\'s run back', async () => {
  const fresh = { method: 'M-MA', key: 'k'.repeat(64), revision: 2, peak_pressure: 5.3e6 };
  const preview = {
    ambient_pa: 101325, peak_standard: 5101325, peak_erosive: 5401325, erosive_status: { state: 'current', method: 'M-MA', reason: null },
    limit_own: 6e6, limit_in_force: 6e6, limit_is_case_rating: false, own_limit_unknown: false,
    target_limit: 5898675, target_limit_basis: 'Ketterly\'s pressure limit', target_peak: 5.3e6, target_peak_basis: 'the erosive prediction\'s peak',
    rate_for: 'limit', rate_note: null,
  };
  const page = await casePage(savedMotor(), {
    wendle_state: READY, case_request_preview: preview,
    send_case_request: { id: 'wnq_x', opened: true, erosive_status: { state: 'stale', method: 'M-MA', reason: 'No constants.' }, erosive_run: fresh, meop_target: 5898675 },
  });
  page.get('registerPart')('test-prediction', { livePrediction: () => ({ method: 'M-MA', summary: { peak_pressure: 5.4e6 } }) });
  await page.get('openCaseRequest')();
  await settle();
  assert.deepEqual(page.sent('case_request_preview')[0].motor.erosive_run, { method: 'M-MA' });
  assert.match(page.$('cr-runs').textContent, /Wendle gets the erosive prediction \(M-MA, peak 5\.30 MPa gauge\)/);
  await click(page, page.$('cr-send'));
  assert.deepEqual(page.sent('send_case_request')[0].motor.erosive_run, { method: 'M-MA' });
  assert.deepEqual(plain(page.get('S').motor.erosive_run), fresh);
  assert.deepEqual(plain(page.get('CS').loads), { id: DESIGN, status: { state: 'stale', method: 'M-MA', reason: 'No constants.' } });
  assert.match(page.$('export-note').textContent, /Wendle is opening on it\.Wendle is getting the standard burn only: the erosive prediction \(M-MA\) could not be run for this revision\. No constants\.$/);
  assert.equal(page.get('S').dirty, false);

  // The Export page's steps know the request waits once the case part has read it.
  assert.equal(page.get('exportStanding')().caseWaiting, null);
  page.get('CR').waiting = { created_utc: '2026-12-17T18:45:00Z', revision: 2, meop_target: 5898675, older: 0 };
  assert.equal(page.get('exportStanding')().caseWaiting, '2026-12-17T18:45:00Z');
  page.close();
});

test('a failed preview keeps sending disabled and says why', async () => {
  const page = await casePage(savedMotor(), { wendle_state: READY, case_request_preview: new Error('The design has no grains.') });
  await page.get('openCaseRequest')();
  await settle();
  assert.equal(page.$('cr-runs').textContent, 'The design has no grains.');
  assert.equal(page.$('cr-send').disabled, true);
  page.close();
});

test('suggestions are drawn from the engine\'s checks: refused values cannot be ticked, another design\'s suggestion is blocked', async () => {
  const other = view({ id: 'wnd_s2', for_this: false, motor: { id: 'ktd_bbbbbbbbbbbbbbbbbbbbbbbb', revision: 1 }, motor_name: 'Long BATES',
    checks: [check('grain_od', 0.05, 'm', 'not_this_motor', 'This suggestion is for design ktd_bbbbbbbbbbbbbbbbbbbbbbbb, and the design open is unsaved.'),
      check('max_pressure', 6.5e6, 'Pa', 'not_this_motor', 'This suggestion is for design ktd_bbbbbbbbbbbbbbbbbbbbbbbb, and the design open is unsaved.')] });
  const page = await casePage(savedMotor(), {
    wendle_state: READY,
    case_suggestions: { waiting: [view(), other], unreadable: [{ file: 'wnd_bad.json', reason: 'It is named as a case suggestion and is not one Ketterly can read.' },
      { file: 'wnd_twice.json', reason: 'It is a case suggestion Ketterly cannot read (duplicate field `label`).' }] },
    case_request_waiting: { id: 'wnq_1', created_utc: '2026-12-15T09:00:00Z', revision: 1, meop_target: 5e6, older: 0 },
  });
  const box = page.$('case-requests');
  const [first, second] = box.querySelectorAll('.cr-suggestion');
  assert.match(first.textContent, /^Wendle suggests, from Tube 54 \(revision 4\):/);
  const ticks = [...first.querySelectorAll('input[type=checkbox]')].map((b) => [b.dataset.key, b.checked, b.disabled]);
  assert.deepEqual(ticks, [['grain_od', true, false], ['max_pressure', true, false], ['grain_length', false, true]]);
  assert.match(first.textContent, /Grain OD at most 50\.0 mm 1 grain is wider than this\. Ketterly asks before making it smaller\./);
  assert.match(first.textContent, /Pressure limit from its rating, 6\.50 MPa gauge/);
  assert.match(first.textContent, /Grain stack at most 300 mm Cannot be applied: Wendle sent it in mm, a unit Ketterly does not take for it\./);
  // Said once, naming the design, never by its id.
  assert.deepEqual([...second.querySelectorAll('.cr-value')].map((row) => row.textContent.trim()),
    ['Grain OD at most 50.0 mm', 'Pressure limit from its rating, 6.50 MPa gauge']);
  assert.equal(second.querySelector('p.problem').textContent, 'This suggestion is for Long BATES, another design; open that design to accept it.');
  assert.doesNotMatch(second.textContent, /ktd_/);
  assert.equal(second.querySelector('button.primary').disabled, true);
  assert.match(box.textContent, /Wendle sent something Ketterly cannot read \(wnd_bad\.json\)\. It is named as a case suggestion/);
  assert.equal(box.querySelectorAll('.cr-unreadable')[1].textContent,
    'Wendle sent something Ketterly cannot read (wnd_twice.json). It is a case suggestion Ketterly cannot read: the "label" part is given twice. File it');
  assert.match(box.querySelector('.cr-waiting').textContent, /not yet answered \(for revision 1; the design is now revision 2, so send it again from the Export page\)\. Open Wendle/);
  page.close();
});

test('the ticks follow the design a suggestion was judged for: refused for another design, ticked once its own is open', async () => {
  const refused = 'This suggestion is for design ' + DESIGN + ', and the design open is unsaved.';
  // The engine's judgement of one suggestion for the design it is given.
  const judged = (args) => ({ unreadable: [], waiting: [args.motor.id === DESIGN ? view()
    : view({ for_this: false, checks: view().checks.map((c) => ({ ...c, code: 'not_this_motor', refusal: refused, shrinks: 0 })) })] });
  const unsaved = { ...savedMotor(), id: undefined, revision: undefined };
  const page = await casePage(unsaved, { wendle_state: READY, case_suggestions: judged });
  const boxes = () => [...page.$('case-requests').querySelectorAll('.cr-suggestion input[type=checkbox]')].map((b) => [b.checked, b.disabled]);
  const accept = () => page.$('case-requests').querySelector('.cr-suggestion button.primary');
  assert.deepEqual(boxes(), [[false, true], [false, true], [false, true]]);
  assert.equal(accept().disabled, true);

  // The design it was made for comes in: drawn before its own reading is in,
  // then judged for it.
  page.get('load')(savedMotor(), '/home/u/Motors/test.kty');
  await settle();
  await settle();
  assert.deepEqual(boxes(), [[true, false], [true, false], [false, true]]);
  assert.equal(accept().disabled, false);
  // The user's own tick is kept through the next reading.
  const box = page.$('case-requests').querySelectorAll('.cr-suggestion input[type=checkbox]')[1];
  box.checked = false;
  box.dispatchEvent(new page.window.Event('change'));
  await page.get('crRefresh')();
  await settle();
  assert.deepEqual(boxes(), [[true, false], [false, false], [false, true]]);
  page.close();
});

test('each suggested value reads as it was sent, in the chosen units when it came in SI, with no raw key', async () => {
  const checks = [check('grain_od', 0.05, 'm'), check('grain_length', 90, 'mm', 'wrong_unit', 'grain_length must be in m, and came in mm.'),
    check('max_pressure', 6.5e6, 'Pa'), check('nozzle_throat', 0.015, 'm', 'unknown_key', 'Ketterly has no case value called nozzle_throat.'),
    check('grain_length', 90, 'm', 'outside_physical', 'grain_length = 90 m is not a size or pressure a motor case can have.')];
  const cases = [
    ['imperial', ['Grain OD at most 1.969 in', 'Grain stack at most 90 mm Cannot be applied: Wendle sent it in mm, a unit Ketterly does not take for it.',
      'Pressure limit from its rating, 943 psi gauge', 'Nozzle throat 0.591 in Cannot be applied: Ketterly has no value of this kind to apply.',
      'Grain stack at most 3,543.307 in Cannot be applied: It is not a size or pressure a motor case can have.']],
    ['si', ['Grain OD at most 50.0 mm', 'Grain stack at most 90 mm Cannot be applied: Wendle sent it in mm, a unit Ketterly does not take for it.',
      'Pressure limit from its rating, 6.50 MPa gauge', 'Nozzle throat 15.0 mm Cannot be applied: Ketterly has no value of this kind to apply.',
      'Grain stack at most 90,000.0 mm Cannot be applied: It is not a size or pressure a motor case can have.']],
  ];
  for (const [units, rows] of cases) {
    const page = await casePage(savedMotor(), { wendle_state: READY, case_suggestions: { waiting: [view({ checks })], unreadable: [] } }, { units });
    const shown = [...page.$('case-requests').querySelectorAll('.cr-value')].map((row) => row.textContent.trim());
    assert.deepEqual(shown, rows, units);
    page.close();
  }
});

test('accepting asks before narrowing grains, sends the decisions and applies exactly what the engine accepted', async () => {
  const accepted = {
    case: CASE,
    accepted: [{ key: 'grain_od', value: 0.05, unit: 'm', provenance: null, basis: null }, { key: 'max_pressure', value: 6.5e6, unit: 'Pa', provenance: null, basis: null }],
    declined: [{ key: 'grain_length', code: 'wrong_unit', reason: '…' }],
    reply: {},
  };
  const page = await casePage(savedMotor(), { wendle_state: READY, case_suggestions: { waiting: [view()], unreadable: [] }, answer_case_suggestion: accepted });
  const accept = page.$('case-requests').querySelector('.cr-suggestion button.primary');
  await click(page, accept);
  assert.equal(page.$('confirm-title').textContent, 'Make the grains smaller?');
  assert.equal(page.$('confirm-text').textContent, '1 grain is wider than the 50.0 mm this case takes. Make it 50.0 mm across? The cores stay as they are, so the web gets thinner. Undo takes it back.');
  const fit = [...page.$('confirm-buttons').querySelectorAll('button')].find((b) => b.textContent === 'Make them fit');
  await click(page, fit);
  const [answer] = page.sent('answer_case_suggestion');
  assert.equal(answer.id, 'wnd_s1');
  assert.equal(answer.digest, 'd1');
  assert.deepEqual(answer.decisions, [{ key: 'grain_od', accept: true }, { key: 'max_pressure', accept: true }, { key: 'grain_length', accept: false }]);
  const m = plain(page.get('S').motor);
  assert.deepEqual(m.grains.map((g) => g.od), [0.05, 0.05]);
  assert.deepEqual(m.case, CASE);
  assert.equal(m.limits.max_pressure, 6.5e6 + 101325);
  assert.deepEqual(m.case_limits, { case_id: CASE.id, own_max_pressure: 6e6 });
  assert.equal(page.get('S').undo.length, 1);
  page.close();
});

test('leaving the grains declines the grain OD; declining all accepts nothing and changes nothing', async () => {
  const page = await casePage(savedMotor(), { wendle_state: READY, case_suggestions: { waiting: [view()], unreadable: [] },
    answer_case_suggestion: { case: CASE, accepted: [], declined: [], reply: {} } });
  await click(page, page.$('case-requests').querySelector('.cr-suggestion button.primary'));
  await click(page, [...page.$('confirm-buttons').querySelectorAll('button')].find((b) => b.textContent === 'Leave the grains'));
  await click(page, [...page.$('case-requests').querySelectorAll('.cr-suggestion button')].find((b) => b.textContent === 'Decline all'));
  const [leave, decline] = page.sent('answer_case_suggestion');
  assert.deepEqual(leave.decisions.map((d) => d.accept), [false, true, false]);
  assert.deepEqual(decline.decisions.map((d) => d.accept), [false, false, false]);
  assert.deepEqual(plain(page.get('S').motor.grains.map((g) => g.od)), [0.06, 0.05]);
  assert.equal(page.get('S').undo.length, 0);
  page.close();
});

test('an answer names the version shown; a version Wendle put in its place is answered afresh from its own checks', async () => {
  const listed = { waiting: [view()], unreadable: [] };
  const changed = 'Wendle changed this suggestion while you were answering it; look at it again.';
  const page = await casePage(savedMotor(), { wendle_state: READY, case_suggestions: () => listed,
    answer_case_suggestion: (args) => (args.digest === 'd2' ? { case: CASE, accepted: [], declined: [], reply: {} } : new Error(changed)) });
  const boxes = () => [...page.$('case-requests').querySelectorAll('.cr-suggestion input[type=checkbox]')];
  boxes()[1].checked = false;
  boxes()[1].dispatchEvent(new page.window.Event('change'));
  // Wendle replaced it meanwhile: the engine refuses the answer, and the card shows the new version.
  listed.waiting = [view({ digest: 'd2' })];
  await click(page, [...page.$('case-requests').querySelectorAll('.cr-suggestion button')].find((b) => b.textContent === 'Decline all'));
  assert.equal(page.$('confirm-text').textContent, changed);
  await click(page, [...page.$('confirm-buttons').querySelectorAll('button')][0]);
  assert.deepEqual(boxes().map((b) => b.checked), [true, true, false]);
  await click(page, [...page.$('case-requests').querySelectorAll('.cr-suggestion button')].find((b) => b.textContent === 'Decline all'));
  assert.deepEqual(page.sent('answer_case_suggestion').map((a) => a.digest), ['d1', 'd2']);
  page.close();
});

test('filing an unreadable file names it to the engine and a failure is said in an alert', async () => {
  const page = await casePage(savedMotor(), { wendle_state: READY,
    case_suggestions: { waiting: [], unreadable: [{ file: 'wnd_bad.json', reason: 'Bad.' }] }, file_case_suggestion: new Error('Could not file wnd_bad.json: busy') });
  await click(page, page.$('case-requests').querySelector('.cr-unreadable button'));
  assert.deepEqual(page.sent('file_case_suggestion'), [{ file: 'wnd_bad.json' }]);
  assert.equal(page.$('confirm-title').textContent, 'Could not file it');
  assert.equal(page.$('confirm-text').textContent, 'Could not file wnd_bad.json: busy');
  page.close();
});

test('the Export page\'s Wendle line says where the request stands', async () => {
  const page = await casePage(savedMotor(), { wendle_state: { installed: false, version: '', takes_requests: false } });
  const line = () => page.$('cr-export-line');
  assert.equal(line().querySelector('button').disabled, true);
  assert.match(line().textContent, /Wendle has not been run on this computer/);
  page.get('S').sim = { steps: [{}] };
  page.get('CR').state = READY;
  page.get('CR').waiting = { created_utc: '2026-12-15T09:00:00Z' };
  // The request's UTC time is the evening before in Honolulu.
  await inTimeZone('Pacific/Honolulu', () => page.get('crRender')());
  assert.equal(line().querySelector('button').disabled, false);
  assert.match(line().textContent, /Asked on Dec 14, 2026, not answered yet\. The answer comes to the Case card on the Design page\./);
  // The other hand-offs drawn again keep the Wendle line, in its place among them.
  page.get('renderBrennockExports')();
  const order = () => [...page.$('bk-export-buttons').children].map((n) => n.id);
  assert.deepEqual(order(), ['bk-library', 'bk-prediction', 'bk-test-plans', 'cr-export-line', 'bk-ombrant']);
  line().remove();
  page.get('crRender')();
  assert.deepEqual(order(), ['bk-library', 'bk-prediction', 'bk-test-plans', 'cr-export-line', 'bk-ombrant']);
  page.close();
});
