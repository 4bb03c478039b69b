// The Studies page's results: the words above a search result, the progress
// line, the taper's verdict, the comparison's grain counts, the sensitivity
// rows' labels, and in jsdom a study run end to end against a stand-in
// bridge: progress, Stop, the result table, applying as one undo step, the
// sweep's map, a comparison where every entry failed, and text from the
// engine kept as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { loadScripts, loadPage, plain, webDir } from './page.mjs';
import { motor, grain, mm } from './design-cards.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'steps.js', 'step-words.js', 'help.js', 'shell.js',
  'model-view.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js', 'nozzle-limits.js', 'file-faults.js', 'results.js', 'files.js', 'prediction-state.js', 'eb-prediction.js', 'studies.js', 'study-results.js'];

function words(units = 'si') {
  const s = loadScripts(SCRIPTS.filter((n) => !['chart.js', 'shell.js', 'model-view.js', 'nozzle-limits.js', 'files.js'].includes(n)), { storage: { 'ketterly-units': units } });
  return (name) => s.get(name);
}

const si = words('si');

const LIMITS = { max_pressure: 5e6, max_mass_flux: 700 };

function searchRequest(over = {}) {
  return {
    motor: { limits: LIMITS },
    variables: [{ label: 'Core diameter', paths: ['grains.0.sections.0.start.core_d'], min: 0.01, max: 0.02 }],
    objective: { kind: 'maximize', value: 'total_impulse' },
    targets: [],
    limit_flux: true,
    limit_pressure: true,
    solve: null,
    ...over,
  };
}

function result(best, over = {}) {
  return { evaluations: 120, stopped: false, draft_feasible: false, best: { feasible: true, values: [0.015], ...best }, ...over };
}

const summary = (over = {}) => ({ total_impulse: 1900, avg_thrust: 550, peak_thrust: 700, peak_pressure: 3e6, peak_flux: 400, designation: 'K550', ...over });

test('the first words say how the search went', () => {
  const searchNotes = si('searchNotes');
  const first = (r) => searchNotes(r, searchRequest())[0];
  assert.equal(first(result({ summary: summary() })), 'The best of 120 designs, meeting every target and limit.');
  assert.equal(first(result({ summary: summary() }, { stopped: true })), 'The best of 120 designs (stopped early), meeting every target and limit.');
  assert.match(first(result({ feasible: false, summary: summary() }, { draft_feasible: true })), /^The best of 120 designs\. It meets every target and limit at the draft resolution/);
  assert.equal(first(result({ feasible: false, summary: summary() }, { stopped: true })),
    'No design in these ranges meets every target and limit. This is the closest of 120; widen the ranges, vary more, or relax a target or limit.');
  const notes = searchNotes(result({ summary: summary() }, { finish_note: 'Finished with erosive burning.' }), searchRequest());
  assert.equal(notes[1], 'Finished with erosive burning.');
});

test('a Most result names the limit it is pressed against from 96 % of it', () => {
  const searchNotes = si('searchNotes');
  const holds = (peak, targets = []) => searchNotes(result({ summary: summary({ peak_pressure: peak }) }), searchRequest({ targets })).find((n) => n.startsWith('What stops'));
  assert.equal(holds(0.97 * 5e6), 'What stops it going further: peak pressure (4.85 of 5.00 MPa) is at or near the limit.');
  assert.equal(holds(0.95 * 5e6), undefined);
  assert.equal(holds(0.97 * 5e6, [{ metric: 'avg_thrust', min: null, max: 560 }]),
    'What stops it going further: peak pressure (4.85 of 5.00 MPa) and average thrust (550 of 560 N) are at or near the limit.');
  assert.equal(holds(0.97 * 5e6, [{ metric: 'avg_thrust', min: null, max: 560 }, { metric: 'total_impulse', min: null, max: 1950 }]),
    'What stops it going further: peak pressure (4.85 of 5.00 MPa), average thrust (550 of 560 N) and total impulse (1,900 of 1,950 N·s) are at or near the limit.');
  assert.equal(holds(3e6, [{ metric: 'burn_time', min: 1.5, max: null }]), undefined, 'a minimum far below');
  const low = searchNotes(result({ summary: summary({ burn_time: 1.55 }) }), searchRequest({ targets: [{ metric: 'burn_time', min: 1.5, max: null }] }));
  assert.ok(low.includes('What stops it going further: burn time (1.55, at least 1.50 s) is at or near the limit.'), low.join('\n'));
  // Not for a result that misses a target, nor when the pressure limit is not kept.
  assert.equal(searchNotes(result({ feasible: false, summary: summary({ peak_pressure: 0.99 * 5e6 }) }), searchRequest()).find((n) => n.startsWith('What stops')), undefined);
  assert.equal(searchNotes(result({ summary: summary({ peak_pressure: 0.99 * 5e6 }) }), searchRequest({ limit_pressure: false })).find((n) => n.startsWith('What stops')), undefined);
});

test('an up-to goal within 2 % is on target; 3 % short is not', () => {
  const searchNotes = si('searchNotes');
  const request = searchRequest({ objective: { kind: 'up_to', value: { metric: 'avg_thrust', value: 500 } } });
  const note = (thrust) => searchNotes(result({ summary: summary({ avg_thrust: thrust }) }), request).find((n) => n.startsWith('Its average thrust'));
  assert.equal(note(491), 'Its average thrust, 491 N, is on the 500 target; of the designs that reach it, this one has the most total impulse.');
  assert.equal(note(485), 'Its average thrust is 485 N, not the 500 target: the ranges cannot reach it. Widen them, or vary more.');
});

test('the solved variable, the curve error and the variables at the edge of their ranges', () => {
  const searchNotes = si('searchNotes');
  const variables = [
    { label: 'Core diameter', paths: ['grains.0.sections.0.start.core_d'], min: 0.01, max: 0.02 },
    { label: 'Grain length', paths: ['grains.0.length'], min: 0.1, max: 0.2 },
    { label: 'Throat diameter (fixes the throat)', paths: ['nozzle.throat_d'], min: 0.008, max: 0.012 },
  ];
  const request = searchRequest({
    variables, targets: [{ metric: 'avg_thrust', min: 500, max: 600 }], solve: { variable: 2, target: 0 },
    objective: { kind: 'match_curve', value: [[0, 1], [1, 0]] },
  });
  const notes = searchNotes(result({ summary: summary(), values: [0.01004, 0.19996, 0.012], curve_error: 0.0345 }), request);
  assert.deepEqual(plain(notes.slice(1)), [
    'The throat diameter was solved for each design to hit the average thrust target.',
    'Its thrust curve is within 3.5% of the target\'s peak thrust, as an RMS difference over the burn.',
    'The core diameter and the grain length ended at the edge of their ranges; a wider range may do better.',
  ]);
  const one = searchNotes(result({ summary: summary(), values: [0.0151, 0.19996, 0.008] }), searchRequest({ variables }));
  assert.equal(one.at(-1), 'The grain length and the throat diameter (fixes the throat) ended at the edge of their ranges; a wider range may do better.');
  assert.equal(searchNotes(result({ summary: summary(), values: [0.015, 0.15, 0.0101] }), searchRequest({ variables })).length, 1, 'values well inside their ranges');
});

test('the progress line names the stage, the best so far and a miss', () => {
  const progressLine = si('progressLine');
  const best = { summary: summary(), feasible: true };
  const request = searchRequest();
  assert.equal(progressLine({ evaluations: 40, best }, request, false), 'Evaluated 40 designs · best so far K550, total impulse 1,900 N·s');
  assert.equal(progressLine({ evaluations: 40, best: { ...best, feasible: false }, stage: 1, stages: 3 }, request, true),
    'Grain type 2 of 3 · Evaluated 40 designs · best so far K550, total impulse 1,900 N·s (misses a target or limit)');
  assert.equal(progressLine({ evaluations: 8, best, stage: 0, stages: 2 }, searchRequest({ objective: { kind: 'closest', value: { metric: 'peak_pressure', value: 4e6 } } }), false),
    'Search 1 of 2 · Evaluated 8 designs · best so far K550, peak pressure 3.00 MPa');
  assert.equal(progressLine({ evaluations: 8, best: { ...best, curve_error: 0.123 } }, searchRequest({ objective: { kind: 'match_curve', value: [] } }), false),
    'Evaluated 8 designs · best so far K550, curve within 12.3%');
  assert.equal(progressLine({ evaluations: 8, best: { feasible: true } }, request, false), null, 'no summary, no line');
});

test('a taper holds the flux up to 1.05 times the target', () => {
  const taperNote = si('taperNote');
  assert.deepEqual(plain(taperNote({ peak_flux: 1.04 * 500, min_aft_port_d: 0.02 }, 500, 0.05)),
    { held: true, note: 'The core reshaped for level mass flux. Check it on the Design page after applying; fewer points are easier to machine.' });
  assert.deepEqual(plain(taperNote({ peak_flux: 1.06 * 500, min_aft_port_d: 0.02 }, 500, 0.05)),
    { held: false, note: 'The flux still reaches 530 kg/m²·s. This is the closest shape; try more points, a smaller smallest core, or a higher target.' });
  assert.deepEqual(plain(taperNote({ peak_flux: 1.06 * 500, min_aft_port_d: 0.046 }, 500, 0.05)), {
    held: false,
    note: 'The target cannot be held at this Kn: at the nozzle end it needs an aft port of 46.0 mm, nearly the whole 50.0 mm grain. This is the closest shape; lower the Kn or pressure, or raise the target.',
  });
});

test('grain counts, tick decimals and the sensitivity rows\' labels', () => {
  const counts = si('compareGrainCounts');
  for (const [text, expected] of [['', [0]], ['2, 3;4 3', [2, 3, 4]], ['0 21 x 2.5 5', [5]], ['  ', [0]]]) assert.deepEqual(plain(counts(text)), expected, text);
  const spanFmt = si('spanFmt');
  for (const [values, expected] of [[[1, 1.5], 3], [[100, 900], 0], [[0.001, 0.002], 4], [[250, 250], 0], [[2, 2], 2]]) assert.equal(spanFmt(values), expected, values.join(' '));
  const label = (units) => {
    const w = words(units);
    const step = w('throatStep')();
    return ['throat_up', 'throat_down', 'rate_up', 'rate_down', 'density_down', 'cstar_down'].map((c) => w('sensitivityLabel')(c, step.text, 0.05));
  };
  assert.deepEqual(label('imperial'), ['Throat +0.005 in', 'Throat −0.005 in', 'Burn rate +5%', 'Burn rate −5%', 'Density −3% (voids)', 'c* −3%']);
  assert.deepEqual(label('si').slice(0, 2), ['Throat +0.1 mm', 'Throat −0.1 mm']);
});

test('the Found cell is marked by its targets, else by the way a Most or Least goal wanted', () => {
  const foundMark = si('foundMark');
  const request = searchRequest({ targets: [{ metric: 'avg_thrust', min: 500, max: 600 }] });
  const cases = [
    ['avg_thrust', 550, 600.0005, 'better'],   // within a relative 1e-6 of the maximum
    ['avg_thrust', 550, 600.01, 'worse'],
    ['total_impulse', 1000, 1100, 'better'],
    ['total_impulse', 1000, 900, 'worse'],
    ['total_impulse', 1000, 1000.0000001, ''],
    ['peak_flux', 400, 300, ''],
  ];
  for (const [key, now, found, expected] of cases) assert.equal(foundMark(key, now, found, request), expected, `${key} ${found}`);
});

// ---------------------------------------------------------------------------
// The page in jsdom.

function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}

const SIM = { summary: summary({ throat_d: 10 * mm, avg_pressure: 3e6 }), steps: [{ t: 0, thrust: 0 }, { t: 0.5, thrust: 600 }, { t: 1, thrust: 0 }] };

async function studiesPage({ answers = {}, units = 'si', m = motor([grain(50 * mm, 100 * mm), grain(50 * mm, 100 * mm)]), scripts = SCRIPTS } = {}) {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const calls = [];
  const handlers = new Map();
  const bridge = {
    invoke: async (name, args) => {
      calls.push([name, JSON.parse(JSON.stringify(args ?? {}))]);
      const answer = typeof answers[name] === 'function' ? answers[name](args) : answers[name];
      if (answer instanceof Error) throw answer.message;
      return answer === undefined ? null : answer;
    },
    listen: (name, handler) => {
      handlers.set(name, handler);
      return () => handlers.delete(name);
    },
  };
  const page = loadPage(scripts, { html, storage: { 'ketterly-units': units }, bridge });
  if (page.document.readyState === 'loading') await new Promise((resolve) => page.document.addEventListener('DOMContentLoaded', resolve));
  page.get('TIMERS').clock = fakeClock();
  page.get('bindShell')();
  page.get('tellParts')('bind');
  page.get('load')(m, null);
  page.get('S').sim = SIM;
  page.get('showView')('studies');
  await settle();
  page.calls = calls;
  page.emit = (name, payload) => handlers.get(name)(payload);
  page.$ = (id) => page.document.getElementById(id);
  page.sent = (name) => calls.filter(([n]) => n === name).map(([, args]) => args);
  page.tick = (label) => {
    const row = [...page.document.querySelectorAll('#vars-list .st-var')].find((r) => r.querySelector('label').textContent.trim().startsWith(label));
    assert.ok(row, `no variable ${label}`);
    const box = row.querySelector('input[type="checkbox"]');
    box.checked = true;
    box.dispatchEvent(new page.window.Event('change', { bubbles: true }));
  };
  page.tab = (name) => page.document.querySelector(`#study-tabs button[data-tab="${name}"]`).click();
  page.status = () => page.$('st-status').textContent;
  return page;
}

test('a search shows progress while it runs, its table, and applies as one undo step', async () => {
  const answer = deferred();
  // The design found, with its 18 mm core, simulates to the impulse the study found for it.
  const simulate = ({ motor: m }) => (m.grains[0].sections[0].start.core_d === 18 * mm ? { ...SIM, summary: { ...SIM.summary, total_impulse: 2100 } } : SIM);
  const page = await studiesPage({ answers: { study_optimize: () => answer.promise, study_cancel: null, simulate } });
  page.emit('study-progress', { evaluations: 3, best: { summary: summary(), feasible: true } });
  assert.equal(page.status(), '', 'progress with nothing running is ignored');
  page.tick('Core diameter');
  page.tick('Throat diameter');
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'Searching…');
  assert.equal(page.$('st-run').disabled, true);
  assert.equal(page.$('st-stop').hidden, false);
  const [{ request }] = page.sent('study_optimize');
  assert.deepEqual(request.variables.map((v) => [v.label, v.paths.length]), [['Core diameter', 2], ['Throat diameter (fixes the throat)', 1]]);

  page.emit('study-progress', { evaluations: 40, best: { summary: summary(), feasible: false } });
  assert.equal(page.status(), 'Evaluated 40 designs · best so far K550, total impulse 1,900 N·s (misses a target or limit)');
  page.$('st-stop').click();
  await settle();
  assert.equal(page.sent('study_cancel').length, 1);

  const before = JSON.stringify(page.get('S').motor);
  const found = JSON.parse(before);
  for (const g of found.grains) g.sections[0].start.core_d = 18 * mm;
  found.nozzle = { ...found.nozzle, throat_d: 11 * mm, sizing: { mode: 'fixed' } };
  answer.resolve({
    motor: found, evaluations: 57, stopped: true, draft_feasible: false,
    best: { feasible: true, values: [18 * mm, 11 * mm], summary: summary({ total_impulse: 2100 }), start_thrust: 500, stack_length: 0.2 },
  });
  await settle();
  assert.equal(page.$('st-run').disabled, false);
  assert.equal(page.$('st-stop').hidden, true);
  assert.equal(page.$('st-result').querySelector('.st-note').textContent, 'The best of 57 designs (stopped early), meeting every target and limit.');
  const row = (key) => [...page.document.querySelectorAll(`#st-result-table tr[data-metric="${key}"] td`)].map((td) => [td.textContent, td.className]);
  assert.deepEqual(row('total_impulse'), [['1,900', ''], ['2,100', 'better']]);
  assert.equal(page.document.querySelector(`#st-result-table tr[data-metric="total_impulse"] th`).textContent, 'Total impulse (N·s) · goal');
  const varRow = [...page.document.querySelectorAll('#st-result-table tr.st-var-row')].map((r) => r.textContent);
  assert.deepEqual(varRow, ['Core diameter (mm)15.018.0'], 'the throat is a row of its own above, not a variable row');
  assert.equal(page.$('st-apply').hidden, false);

  page.$('st-apply').click();
  await settle();
  const S = page.get('S');
  assert.deepEqual(plain(S.motor.grains.map((g) => g.sections[0].start.core_d)), [18 * mm, 18 * mm]);
  assert.equal(page.status(), 'Applied to the design. Ctrl+Z undoes it.');
  assert.equal(page.$('st-apply').hidden, true);
  assert.equal(S.undo.length, 1, 'one undo step');
  // Once the design taken is simulated, the Now column is that design.
  page.get('TIMERS').clock.advance(page.get('SIM_DELAY_MS'));
  await settle();
  assert.equal(page.get('S').sim.summary.total_impulse, 2100);
  page.get('tellParts')('simulated');  // as the Results card does once the answer has painted
  assert.deepEqual(row('total_impulse'), [['2,100', ''], ['2,100', '']]);
  assert.deepEqual([...page.document.querySelectorAll('#st-result-table tr.st-var-row')].map((r) => r.textContent), ['Core diameter (mm)18.018.0']);
  const coreRange = () => {
    const r = [...page.document.querySelectorAll('#vars-list .st-var')].find((x) => x.querySelector('label').textContent.trim().startsWith('Core diameter'));
    return [r.querySelector('.st-var-min').value, r.querySelector('.st-var-max').value];
  };
  const appliedRange = coreRange();
  page.document.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true }));
  assert.equal(JSON.stringify(S.motor), before, 'Ctrl+Z brings the design back');
  // The ranges were made from the applied design's 18 mm core; after the undo
  // they follow the 15 mm core on screen again.
  assert.notDeepEqual(coreRange(), appliedRange);
  assert.deepEqual(coreRange(), ['9', '21']);
});

// The taper tab has no burn model to choose, so its step goes; the Design
// page's own Model card, with its 3D view, stays whatever tab is chosen.
test('the taper tab hides the burn model step and leaves the Design page its 3D model', async () => {
  const page = await studiesPage();
  const designModel = page.document.querySelector('#view-design section[data-part="model"]');
  const burnModel = page.document.querySelector('#study-step-3 #model-card');
  for (const [tab, modelStep] of [['taper', false], ['optimize', true], ['taper', false], ['sweep', true]]) {
    page.tab(tab);
    assert.equal(designModel.hidden, false, `the Design page's Model card, with the ${tab} tab`);
    assert.equal(page.$('viewer').closest('[hidden]'), page.$('view-design'), `only the Design view hides the 3D view, with the ${tab} tab`);
    assert.equal(!burnModel.hidden && !page.$('study-step-3').hidden, modelStep, `the burn model step, with the ${tab} tab`);
  }
});

test('nothing is sent while the goal has a problem, and the page says why', async () => {
  const page = await studiesPage({ answers: { study_optimize: {} } });
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'Tick at least one thing to vary.');
  page.tick('Core diameter');
  page.$('st-dir').value = 'closest';
  page.$('st-dir').dispatchEvent(new page.window.Event('change', { bubbles: true }));
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'Enter the value the goal aims for.');
  assert.equal(page.sent('study_optimize').length, 0);
  assert.equal(page.document.querySelector('#study-stepbar .nextline').textContent, 'Enter the value the goal aims for.');
});

test('a sweep counts its designs and lines its map up: the first setting across, the second down', async () => {
  const answer = deferred();
  const page = await studiesPage({ answers: { study_sweep: () => answer.promise } });
  const drawn = [];
  page.window.heatMap = (container, desc) => drawn.push(desc);
  page.tab('sweep');
  page.tick('Core diameter');
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'Simulating 11 designs…');
  answer.resolve({ points: [], simulated: 0, stopped: false });
  await settle();
  assert.equal(page.status(), '0 designs simulated.');

  page.tick('Length of each grain');
  page.$('sw-steps').value = '3';
  const grid = deferred();
  page.calls.length = 0;
  page.window.ketterly.invoke = async (name, args) => (name === 'study_sweep' ? grid.promise : null);
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'Simulating 9 designs…');
  const points = [];
  for (let i = 0; i < 3; i++) for (let j = 0; j < 3; j++) points.push({ ok: true, values: [(10 + i) * mm, (100 + j) * mm], summary: { peak_flux: 10 * i + j } });
  grid.resolve({ points, simulated: points.length, stopped: false });
  await settle();
  assert.equal(drawn.length, 1);
  const map = drawn[0];
  assert.deepEqual(plain(map.xs).map((x) => Math.round(x)), [10, 11, 12]);
  assert.deepEqual(plain(map.ys).map((y) => Math.round(y)), [100, 101, 102]);
  assert.equal(map.value(2, 1), 21);
  assert.equal(map.value(0, 2), 2);
  assert.equal(page.status(), '9 designs simulated.');
  assert.equal(page.$('st-chart').querySelector('.st-sweep-note').textContent, 'Each point is a full burn simulation at draft resolution. Hover for values.');
});

test('a sweep of two settings at 11 steps simulates 121 designs; three are refused', async () => {
  const page = await studiesPage({ answers: { study_sweep: () => new Promise(() => {}) } });
  page.tab('sweep');
  for (const label of ['Core diameter', 'Length of each grain', 'Outside diameter']) page.tick(label);
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'A sweep takes one or two things to vary; untick the rest.');
  const box = [...page.document.querySelectorAll('#vars-list .st-var input[type="checkbox"]')].find((b) => b.checked && b.dataset.key.includes('.od'));
  box.checked = false;
  box.dispatchEvent(new page.window.Event('change', { bubbles: true }));
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'Simulating 121 designs…');
});

test('a comparison where every entry failed lists each error and shows no design', async () => {
  const page = await studiesPage({
    answers: {
      study_compare: (args) => args.request.candidates.map((c) => ({ label: c.kind, candidate: c, variables: [], error: c.kind === 'round' ? '<b>round</b> failed' : undefined })),
    },
  });
  page.tab('compare');
  page.$('cmp-grains').value = '2, 3';
  page.$('st-run').click();
  await settle();
  const [{ request }] = page.sent('study_compare');
  assert.deepEqual(request.candidates, [
    { kind: 'round', count: 0, grains: 2 }, { kind: 'round', count: 0, grains: 3 },
    { kind: 'finocyl', count: 6, grains: 2 }, { kind: 'finocyl', count: 6, grains: 3 },
    { kind: 'moon', count: 0, grains: 2 }, { kind: 'moon', count: 0, grains: 3 },
  ]);
  assert.equal(page.status(), '0 of 6 grain types searched.');
  const cells = [...page.document.querySelectorAll('#st-ranking-table tbody tr')].map((r) => r.lastElementChild.textContent);
  assert.deepEqual(cells, ['<b>round</b> failed', '<b>round</b> failed', 'No result.', 'No result.', 'No result.', 'No result.']);
  assert.equal(page.document.querySelector('#st-ranking b'), null, 'the engine\'s text stays text');
  assert.equal(page.$('st-result').textContent, '');
  assert.equal(page.$('st-apply').hidden, true);
});

test('an engine error is shown as it comes, as text', async () => {
  const page = await studiesPage({ answers: { study_optimize: new Error('Core diameter: the upper bound must be above the lower bound. <img src=x>') } });
  page.tick('Core diameter');
  page.$('st-run').click();
  await settle();
  const box = page.$('st-result').querySelector('.error');
  assert.equal(box.textContent, 'Core diameter: the upper bound must be above the lower bound. <img src=x>');
  assert.equal(page.$('st-result').querySelector('img'), null);
  assert.equal(page.get('ST').running, false);
});

test('a trade-off lists its levels from the goal\'s best to the other\'s, dims the beaten and shows the picked one', async () => {
  const level = (impulse, flux, over = {}) => ({
    level: flux, dominated: false,
    motor: motor([grain(50 * mm, 100 * mm)]),
    best: { feasible: true, values: [0.015], summary: summary({ total_impulse: impulse, peak_flux: flux }), ...over.best },
    ...over,
  });
  const levels = [level(2000, 600), level(1900, 500), level(1700, 520, { dominated: true }), level(1500, 400)];
  const page = await studiesPage({ answers: { study_tradeoff: { entries: levels, searches: 4, stopped: false }, simulate: SIM } });
  page.tab('tradeoff');
  page.tick('Core diameter');
  page.$('to-points').value = '4';
  page.$('st-run').click();
  await settle();
  const [{ request }] = page.sent('study_tradeoff');
  assert.deepEqual({ against: request.against, lower: request.lower_is_better, points: request.points, goal: request.base.objective },
    { against: 'peak_flux', lower: true, points: 4, goal: { kind: 'maximize', value: 'total_impulse' } });
  assert.equal(page.status(), '4 designs on the curve.');
  const rows = [...page.document.querySelectorAll('#st-tradeoff-table tbody tr')].map((tr) => [tr.children[1].textContent, tr.lastElementChild.textContent,
    ['picked', 'dim'].filter((c) => tr.classList.contains(c)).join(' ')]);
  assert.deepEqual(rows, [
    ['2,000', 'Best total impulse', 'picked'],
    ['1,900', '', ''],
    ['1,700', 'Beaten by another', 'dim'],
    ['1,500', 'Best peak mass flux', ''],
  ]);
  assert.equal(page.$('st-result').querySelector('.st-note').textContent, 'Design 1 of 4 on the curve.');
  page.document.querySelectorAll('#st-tradeoff-table tbody tr')[3].dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  assert.equal(page.get('ST').pick, 3);
  assert.equal(page.$('st-result').querySelector('.st-note').textContent, 'Design 4 of 4 on the curve.');
  assert.equal(page.document.querySelectorAll('#st-tradeoff-table tr.picked').length, 1);
  // A goal that is not Most or Least cannot be traded off.
  page.$('st-dir').value = 'closest';
  page.$('st-goal-value').value = '500';
  page.$('st-run').click();
  await settle();
  assert.equal(page.status(), 'A trade-off needs a Most or Least goal.');
});

// Using a design found asks one simulation, the Results card's: both curves
// are then the found one's, already drawn. Undo takes the design off the
// Design page, and the page goes back to how it stood before, offering it
// again, its Now curve following the design undone to; redo puts it back.
test('a design used is simulated once, and undo offers it again while redo takes it back', async () => {
  const foundSteps = [{ t: 0, thrust: 0 }, { t: 0.4, thrust: 800 }, { t: 0.8, thrust: 0 }];
  const level = (impulse, flux) => ({
    level: flux, dominated: false,
    motor: motor([grain(50 * mm, 100 * mm)]),
    best: { feasible: true, values: [0.015], summary: summary({ total_impulse: impulse, peak_flux: flux }) },
  });
  const simulate = ({ motor: m }) => (m.grains.length === 1 ? { ...SIM, steps: foundSteps } : SIM);
  const page = await studiesPage({ answers: { study_tradeoff: { entries: [level(2000, 600), level(1500, 400)], searches: 6, stopped: false }, simulate } });
  const S = page.get('S');
  const before = JSON.stringify(S.motor);
  page.tab('tradeoff');
  page.tick('Core diameter');
  page.$('st-run').click();
  await settle();
  await settle();
  assert.equal(page.status(), '2 designs on the curve.');
  const curves = () => plain(page.get('STUDY_SHOW').curves);
  const points = (steps) => steps.map((x) => [x.t, x.thrust]);
  const simulations = () => page.sent('simulate').length;
  const key = (k) => page.document.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: k, ctrlKey: true, bubbles: true }));
  // Each step, then the Results card's simulation of what it left on screen.
  const rows = [
    ['use', () => page.$('st-apply').click(), { applied: true, status: 'Applied to the design. Ctrl+Z undoes it.', now: foundSteps }],
    ['undo', () => key('z'), { applied: false, status: '2 designs on the curve.', now: SIM.steps, design: before }],
    ['redo', () => key('y'), { applied: true, status: 'Applied to the design. Ctrl+Z undoes it.', now: foundSteps }],
    ['undo again', () => key('z'), { applied: false, status: '2 designs on the curve.', now: SIM.steps, design: before }],
  ];
  for (const [what, act, want] of rows) {
    const asked = simulations();
    act();
    await settle();
    if (want.design) assert.equal(JSON.stringify(S.motor), want.design, what);
    assert.equal(page.get('ST').applied, want.applied, what);
    assert.equal(page.status(), want.status, what);
    assert.equal(page.$('st-apply').hidden, want.applied, what);
    assert.equal(page.$('st-sens').hidden, want.applied, what);
    assert.equal(page.$('st-apply').classList.contains('primary'), !want.applied, `${what}: the button to press next`);
    page.get('TIMERS').clock.advance(page.get('SIM_DELAY_MS'));
    await settle();
    page.get('tellParts')('simulated');
    assert.equal(simulations() - asked, 1, `${what}: one simulation`);
    assert.deepEqual(curves().now, points(want.now), `${what}: the Now curve`);
    assert.deepEqual(curves().found, points(foundSteps), what);
  }
  page.$('st-apply').click();
  assert.equal(page.get('S').motor.grains.length, 1, 'used again after the undo');
});

// An erosive win's curves are the erosive prediction's, with the Burn page's
// method: using it asks for none, the Found curve standing for both; an undo
// asks for the Now curve of the design it put back, once; a redo for none.
test('an erosive win used asks for no prediction, and its undo for the curve of the design put back', async () => {
  const foundSteps = [{ t: 0, thrust: 0 }, { t: 0.3, thrust: 900 }, { t: 0.6, thrust: 0 }];
  const answer = {
    motor: motor([grain(50 * mm, 100 * mm)]), evaluations: 20, stopped: false, draft_feasible: true,
    best: { feasible: true, erosive: true, values: [0.015], summary: summary(), peak_eps: 1.2 },
  };
  const predict = ({ motor: m }) => ({ summary: summary(), steps: m.grains.length === 1 ? foundSteps : SIM.steps });
  const scripts = [...SCRIPTS.slice(0, -2), 'ombrant-state.js', 'erosive-inputs.js', 'eb-checklist.js', 'studies.js', 'study-results.js'];
  const page = await studiesPage({ answers: { study_optimize: answer, predict_erosive: predict, simulate: SIM }, scripts });
  page.get('P').method = 'M-TL';
  page.tick('Core diameter');
  page.$('st-run').click();
  await settle();
  await settle();
  const predictions = () => page.sent('predict_erosive').length;
  const curves = () => plain(page.get('STUDY_SHOW').curves);
  const points = (steps) => steps.map((x) => [x.t, x.thrust]);
  assert.equal(predictions(), 2, 'the found design and the design now, at once');
  const key = (k) => page.document.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: k, ctrlKey: true, bubbles: true }));
  const rows = [
    ['use', () => page.$('st-apply').click(), 0, foundSteps],
    ['undo', () => key('z'), 1, SIM.steps],
    ['redo', () => key('y'), 0, foundSteps],
  ];
  for (const [what, act, asked, now] of rows) {
    const before = predictions();
    act();
    await settle();
    await settle();
    assert.equal(predictions() - before, asked, `${what}: predictions asked`);
    assert.deepEqual(curves().now, points(now), `${what}: the Now curve`);
    assert.deepEqual(curves().found, points(foundSteps), what);
  }
});

test('a trade-off greys only the beaten and those over a limit, and a missed row says what it misses', async () => {
  const level = (impulse, flux, pressure, over = {}) => ({
    level: flux, dominated: false,
    motor: motor([grain(50 * mm, 100 * mm)]),
    best: { feasible: true, values: [0.015], summary: summary({ total_impulse: impulse, peak_flux: flux, peak_pressure: pressure }) },
    ...over,
  });
  const limit = motor([grain(50 * mm, 100 * mm)]).limits.max_pressure;
  const over = level(1800, 450, 1.1 * limit, { dominated: true });
  over.best.feasible = false;
  const levels = [level(2000, 600, 0.5 * limit), level(1950, 480, 0.5 * limit), over, level(1500, 400, 0.5 * limit)];
  const page = await studiesPage({ answers: { study_tradeoff: { entries: levels, searches: 4, stopped: false }, simulate: SIM } });
  page.tab('tradeoff');
  page.tick('Core diameter');
  page.$('st-run').click();
  await settle();
  const rows = [...page.document.querySelectorAll('#st-tradeoff-table tbody tr')].map((tr) => [tr.lastElementChild.textContent, tr.classList.contains('dim')]);
  assert.deepEqual(rows, [
    ['Best total impulse', false],
    ['', false],  // no other design beats it: on the curve, not greyed
    ['Misses the pressure limit', true],
    ['Best peak mass flux', false],
  ]);
  page.document.querySelectorAll('#st-tradeoff-table tbody tr')[2].click();
  assert.equal(page.$('st-result').querySelector('.st-note').textContent, 'Design 3 misses the pressure limit.');
});

test('a missed row names each target and limit it misses', () => {
  const missesText = si('missesText');
  const m = { limits: { max_pressure: 5e6, max_mass_flux: 700, min_port_throat: 2, max_stack_length: 0.3 } };
  const request = searchRequest({
    variables: [{ label: 'Grain length', paths: ['grains.0.length'], min: 0.05, max: 0.2 }],
    targets: [{ metric: 'burn_time', min: 2, max: null }, { metric: 'total_impulse', min: null, max: 2000 }],
    limit_port_throat: true,
  });
  const point = (s, more = {}) => ({ feasible: false, summary: summary({ burn_time: 3, ...s }), stack_length: 0.2, ...more });
  const cases = [
    [point({ peak_pressure: 6e6, burn_time: 1.5 }), 'misses the pressure limit and the burn time target'],
    [point({ peak_flux: 800, initial_port_throat: 1.5 }), 'misses the mass flux limit and the port-to-throat limit'],
    [point({}, { stack_length: 0.31 }), 'misses the case length'],
    [point({ total_impulse: 2100 }), 'misses the total impulse target'],
    [point({ total_impulse: 2000 * (1 + 1e-12) }), 'misses a target or limit'],
    [{ feasible: false }, 'misses a target or limit'],
  ];
  for (const [p, expected] of cases) assert.equal(missesText(p, request, m), expected);
  // A limit the request leaves off is not named.
  assert.equal(missesText(point({ peak_pressure: 6e6 }), { ...request, limit_pressure: false }, m), 'misses a target or limit');
});

test('a stopped comparison says how many grain types it searched', () => {
  const compareClosing = si('compareClosing');
  const done = { result: { stopped: false } };
  assert.equal(compareClosing([done, done], 2), '2 of 2 grain types searched.');
  assert.equal(compareClosing([done, { result: { stopped: true } }, { error: 'Stopped before this one ran.' }], 3),
    'Stopped: 2 of 3 grain types searched.');
  assert.equal(compareClosing([done, { error: 'A solid grain has nothing to size.' }], 2), '1 of 2 grain types searched.');
});

test('sensitivity reads each case against the design as found and warns when the pressure goes over', async () => {
  const base = summary({ peak_pressure: 4.8e6, peak_flux: 500 });
  const rows = [
    { case: 'throat_up', summary: summary({ avg_thrust: 539, peak_pressure: 4.5e6, peak_flux: 500 }) },
    { case: 'throat_down', summary: summary({ avg_thrust: 561, peak_pressure: 5.2e6, peak_flux: 500 }) },
    { case: 'rate_up', summary: summary({ designation: 'L600', peak_pressure: 4.8e6, peak_flux: 500 }) },
    { case: 'rate_down', summary: null, error: 'The chamber never reached its burn pressure.' },
    { case: 'density_down', summary: null },
    { case: 'cstar_down', summary: { ...base } },
  ];
  const found = { motor: motor([grain(50 * mm, 100 * mm)]), evaluations: 5, stopped: false, best: { feasible: true, values: [15 * mm], summary: base } };
  found.motor.limits.max_pressure = 5e6;
  found.motor.limits.max_mass_flux = 700;
  const page = await studiesPage({ answers: { study_optimize: found, simulate: SIM, study_sensitivity: { base, rows } } });
  page.tick('Core diameter');
  page.$('st-run').click();
  await settle();
  page.$('st-sens').click();
  await settle();
  const [{ request }] = page.sent('study_sensitivity');
  assert.deepEqual([request.throat_delta, request.rate_delta, request.erosive], [0.0001, 0.05, null]);
  const table = [...page.document.querySelectorAll('#st-sens-table tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent + (c.classList.contains('worse') ? '!' : '')));
  assert.deepEqual(table, [
    ['As found', '550 N', '1,900 N·s', '–', '4.80 MPa', '500 kg/m²·s', 'K550'],
    ['Throat +0.1 mm', '-2.0%', '+0.0%', '+0.0%', '-6.3%', '+0.0%', 'K550'],
    ['Throat −0.1 mm', '+2.0%', '+0.0%', '+0.0%', '+8.3%!', '+0.0%', 'K550'],
    ['Burn rate +5%', '+0.0%', '+0.0%', '+0.0%', '+0.0%', '+0.0%', 'L600!'],
    ['Burn rate −5%', 'The chamber never reached its burn pressure.!'],
    ['Density −3% (voids)', 'Could not be simulated.!'],
    ['c* −3%', '+0.0%', '+0.0%', '+0.0%', '+0.0%', '+0.0%', 'K550'],
  ]);
  assert.equal(page.$('st-sens-out').querySelector('h3').textContent, 'Sensitivity');
  assert.equal(page.$('st-sens-out').querySelector('p.warn').textContent,
    'Peak pressure goes over the limit with the throat −0.1 mm. Leave more margin under the pressure limit.');
});

test('a taper is sent in SI from its boxes and its reshaped design shown, whether it comes alone or beside its summary', async () => {
  for (const wrapped of [false, true]) {
    const shaped = motor([grain(50 * mm, 100 * mm)]);
    shaped.grains[0].sections[0].end = { core_d: 20 * mm, tip_d: 0, width: 0, offset: 0 };
    const held = { ...SIM, summary: { ...SIM.summary, peak_flux: 520, min_aft_port_d: 20 * mm } };
    const page = await studiesPage({ answers: { flux_taper: wrapped ? { motor: shaped, summary: held.summary } : shaped, simulate: held } });
    page.tab('taper');
    page.$('tp-target').value = '500';
    page.$('tp-min').value = '12';
    page.$('tp-points').value = '';
    page.$('st-run').click();
    await settle();
    const [args] = page.sent('flux_taper');
    assert.deepEqual({ grain: args.grain, target: args.target, minCoreD: Math.round(args.minCoreD * 1e6), points: args.points },
      { grain: 0, target: 500, minCoreD: 12000, points: 8 }, 'a points box that is not a number sends 8');
    const afterTaper = page.calls.slice(page.calls.findIndex(([name]) => name === 'flux_taper')).find(([name]) => name === 'simulate');
    assert.deepEqual(plain(afterTaper[1].motor.grains), plain(shaped.grains), wrapped ? 'the answer\'s motor' : 'the answer itself');
    assert.deepEqual(plain(page.get('ST').result.grains), plain(shaped.grains));
    assert.equal(page.$('st-result').querySelector('.st-note').textContent,
      'The core reshaped for level mass flux. Check it on the Design page after applying; fewer points are easier to machine.');
    assert.equal(page.$('st-apply').hidden, false);
  }
});

// Each kind of study Stop cut short says how far it got from what its answer
// says, and its step is not done: no tick, and the line under the bar is not
// the one of a finished study.
test('a stopped study of each kind says how far it got, and its step is not done', async () => {
  const point = (ok) => (ok ? { ok: true, feasible: true, values: [15 * mm], summary: summary() } : { ok: false, feasible: false, values: [15 * mm], error: 'Stopped.', summary: null });
  const level = { level: null, dominated: false, motor: motor([grain(50 * mm, 100 * mm)]), best: { feasible: true, values: [0.015], summary: summary() } };
  const shaped = motor([grain(50 * mm, 100 * mm)]);
  const nothing = { motor: motor([grain(50 * mm, 100 * mm), grain(50 * mm, 100 * mm)]), history: [], evaluations: 0, stopped: true, draft_feasible: false,
    best: { ok: false, feasible: false, values: [15 * mm], error: 'Stopped before any design was evaluated.', summary: null } };
  const cases = [
    { tab: 'sweep', answers: { study_sweep: { points: [point(true), point(false), point(false)], simulated: 1, stopped: true } },
      status: 'Stopped: 1 of 3 designs simulated.' },
    { tab: 'tradeoff', answers: { study_tradeoff: { entries: [level], searches: 6, stopped: true } },
      status: 'Stopped: 1 of 6 designs on the curve.' },
    { tab: 'optimize', answers: { study_optimize: result({}, { motor: motor([grain(50 * mm, 100 * mm)]), evaluations: 37, stopped: true }) },
      status: 'Stopped after 37 designs evaluated; the search had not finished.', offered: true },
    { tab: 'optimize', answers: { study_optimize: nothing }, status: 'Stopped before any design was evaluated.', offered: false },
    { tab: 'taper', answers: { flux_taper: { motor: shaped, summary: null, passes: 3, converged: false, stopped: true, last_change: 0.1 } },
      status: 'Stopped after 3 passes, before the shape settled.', offered: true },
    { tab: 'taper', answers: { flux_taper: { motor: shaped, summary: null, passes: 4, converged: true, stopped: true, last_change: 0.001 } },
      status: 'Stopped after 4 passes, before the reshaped design was simulated at its own resolution.', offered: true },
  ];
  for (const c of cases) {
    // Simulations never answer here: a stopped taper is shown without waiting for one of its shape.
    const page = await studiesPage({ answers: { ...c.answers, simulate: () => new Promise(() => {}) } });
    page.tab(c.tab);
    if (c.tab === 'taper') {
      page.$('tp-target').value = '500';
      page.$('tp-min').value = '12';
    } else {
      page.tick('Core diameter');
    }
    page.$('st-run').click();
    await settle();
    const what = c.status;
    assert.equal(page.status(), c.status, what);
    assert.equal(page.get('ST').stopped, true, what);
    const chips = [...page.document.querySelectorAll('#study-stepbar .stepchip')];
    const last = chips[chips.length - 1];
    assert.notEqual(last.dataset.state, 'done', `${what}: the step is not done`);
    assert.notEqual(last.querySelector('.step-n').textContent, '✓', `${what}: no tick`);
    assert.equal(last.querySelector('.chip-sum').textContent, c.status.replace(/\.$/, ''), what);
    const nextline = page.document.querySelector('#study-stepbar .nextline');
    assert.equal(nextline.classList.contains('alldone'), false, `${what}: the line is not a finished study's`);
    assert.ok(nextline.textContent.startsWith(c.status.replace(/\.$/, '')), `${what}: ${nextline.textContent}`);
    if ('offered' in c) assert.equal(page.$('st-apply').hidden, !c.offered, `${what}: Use this design offered`);
  }
});

// Used, then edited on the Design page: Ctrl+Z would take back the edit, not
// the design found, and the page says so; undoing the edit brings back the
// words of the design found as it was put there, and undoing that the ones
// before it.
test('a design used and then edited is said to be edited since, and undo walks back through both', async () => {
  const found = motor([grain(50 * mm, 100 * mm)]);
  const page = await studiesPage({ answers: { study_optimize: result({}, { motor: found }), simulate: SIM } });
  page.tick('Core diameter');
  page.$('st-run').click();
  await settle();
  const closing = page.status();
  page.$('st-apply').click();
  await settle();
  assert.equal(page.status(), 'Applied to the design. Ctrl+Z undoes it.');
  const S = page.get('S');
  const nextline = () => page.document.querySelector('#study-stepbar .nextline').textContent;
  const key = (k) => page.document.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: k, ctrlKey: true, bubbles: true }));
  page.get('beforeChange')('grain-length');
  S.motor.grains[0].length = 120 * mm;
  page.get('changed')();
  await settle();
  assert.equal(page.status(), 'Applied to the design, which has been edited since.');
  assert.equal(nextline(), 'The design found was put on the Design page and has been edited since. To study it further, tick what may change.');
  assert.equal(page.$('st-apply').hidden, true, 'the design found is not offered again');
  key('z');
  await settle();
  assert.equal(S.motor.grains[0].length, 100 * mm, 'the edit undone');
  assert.equal(page.status(), 'Applied to the design. Ctrl+Z undoes it.');
  key('z');
  await settle();
  assert.equal(S.motor.grains.length, 2, 'the design found taken back');
  assert.equal(page.status(), closing);
  assert.equal(page.$('st-apply').hidden, false);
  key('y');
  key('y');
  await settle();
  assert.equal(S.motor.grains[0].length, 120 * mm, 'both redone');
  assert.equal(page.status(), 'Applied to the design, which has been edited since.');
});
