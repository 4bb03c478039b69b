// The Studies page's request: targets and their bounds, motor classes, the
// solve choice, the thrust curve to match (pasted or read from a file), what
// may vary for a design, the checks that stop a study and the request sent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { motor, grain, roundSection, mm } from './design-cards.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'steps.js', 'step-words.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js',
  'prediction-state.js', 'file-faults.js', 'results.js', 'studies.js', 'study-results.js'];

function page(units = 'si') {
  const s = loadScripts(SCRIPTS, { storage: { 'ketterly-units': units } });
  return (name) => s.get(name);
}

const studies = page();

function close(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) <= 1e-9 * Math.max(1, Math.abs(expected)), `${what}: ${actual} is not ${expected}`);
}

test('a target row gives its bounds in SI, or none without a value', () => {
  const targetBounds = studies('targetBounds');
  const cases = [
    [{ op: 'at_most', a: 5e6 }, { min: null, max: 5e6 }],
    [{ op: 'at_least', a: 300 }, { min: 300, max: null }],
    [{ op: 'about', a: 550, tol: 0 }, { min: 549.725, max: 550.275 }],  // under 0.05 % counts as 0.05 %
    [{ op: 'about', a: 550, tol: 1 }, { min: 544.5, max: 555.5 }],
    [{ op: 'about', a: -200, tol: 10 }, { min: -220, max: -180 }],
    [{ op: 'between', a: 800, b: 500 }, { min: 500, max: 800 }],
    [{ op: 'between', a: 500, b: null }, null],
    [{ op: 'at_most', a: null }, null],
    [{ op: 'about', a: NaN, tol: 1 }, null],
  ];
  for (const [row, expected] of cases) {
    const got = plain(targetBounds(row));
    if (expected === null) assert.equal(got, null, JSON.stringify(row));
    else {
      for (const side of ['min', 'max']) {
        if (expected[side] === null) assert.equal(got[side], null, JSON.stringify(row) + ' ' + side);
        else close(got[side], expected[side], JSON.stringify(row) + ' ' + side);
      }
    }
  }
});

test('a motor class adds its impulse range and, with a thrust, the average thrust', () => {
  const addDesignation = studies('addDesignation');
  const k = plain(addDesignation('k550', []));
  assert.deepEqual(k.targets, [
    { metric: 'total_impulse', op: 'between', a: 1280, b: 2560, tol: 1 },
    { metric: 'avg_thrust', op: 'about', a: 550, b: null, tol: 1 },
  ]);
  assert.equal(k.status, 'Added K (1,280 to 2,560 N·s) and 550 N average thrust.');

  const a = plain(addDesignation(' A ', []));
  assert.deepEqual(a.targets, [{ metric: 'total_impulse', op: 'between', a: 0, b: 2.5, tol: 1 }]);
  assert.equal(a.status, 'Added A (0.00 to 2.50 N·s).');
  assert.equal(plain(addDesignation('K-550', [])).targets.length, 2, 'one dash between the letter and the thrust');

  for (const refused of ['P550', 'K550N', '550', '', 'KK', 'K--550']) {
    assert.deepEqual(plain(addDesignation(refused, [])), { error: 'Enter a motor class such as K550: a letter, then the average thrust in newtons.' }, refused);
  }

  // A second class without a thrust replaces the impulse range but keeps the
  // average-thrust target; only a class with a thrust replaces that.
  const second = plain(addDesignation('L', k.targets)).targets;
  assert.deepEqual(second, [
    { metric: 'avg_thrust', op: 'about', a: 550, b: null, tol: 1 },
    { metric: 'total_impulse', op: 'between', a: 2560, b: 5120, tol: 1 },
  ]);
  const third = plain(addDesignation('L600', second)).targets;
  assert.deepEqual(third.map((t) => [t.metric, t.a]), [['total_impulse', 2560], ['avg_thrust', 600]]);
});

test('a solve choice needs a nozzle setting and a narrow enough solvable target', () => {
  const solveChoice = studies('solveChoice');
  const throat = { label: 'Throat diameter', paths: ['nozzle.throat_d'] };
  const core = { label: 'Core diameter', paths: ['grains.0.sections.0.start.core_d'] };
  const thrust = (a, b) => ({ metric: 'avg_thrust', op: 'between', a, b, tol: 1 });
  const cases = [
    ['500 to 700 N (ratio 1.4)', [core, throat], [thrust(500, 700)], 'optimize', { variable: 1, target: 0 }],
    ['500 to 800 N (ratio 1.6)', [core, throat], [thrust(500, 800)], 'optimize', null],
    ['a one-sided target', [throat], [{ metric: 'peak_pressure', op: 'at_most', a: 5e6 }], 'optimize', { variable: 0, target: 0 }],
    ['total impulse cannot be solved', [throat], [{ metric: 'total_impulse', op: 'at_least', a: 500 }], 'optimize', null],
    ['no nozzle setting', [core], [thrust(500, 700)], 'optimize', null],
    ['a sweep never solves', [throat], [thrust(500, 700)], 'sweep', null],
    // The index is into the targets sent: a row without a value is not sent.
    ['after a target without a value', [throat], [{ metric: 'burn_time', op: 'about', a: null, tol: 1 }, thrust(500, 700)], 'optimize', { variable: 0, target: 0 }],
  ];
  for (const [what, chosen, targets, tab, expected] of cases) {
    assert.deepEqual(plain(solveChoice(chosen, targets, tab)), expected, what);
  }
  const text = studies('solveText')({ variable: 0, target: 0 }, [{ label: 'Throat diameter (fixes the throat)', paths: ['nozzle.throat_d'] }], [thrust(500, 700)]);
  assert.equal(text, 'Solve the throat diameter for each design to hit average thrust 600 N');
});

const RASP = `; a RASP file from a motor maker
K550 54 410 0 0.8 1.6 Maker
0.50 600
0.05 300.5
; a comment line
1.20 0

0.0 0
`;

test('a pasted curve keeps its numeric lines sorted by time, and the note says what it holds', () => {
  const parseCurve = studies('parseCurve');
  const points = plain(parseCurve(RASP));
  assert.deepEqual(points, [[0, 0], [0.05, 300.5], [0.5, 600], [1.2, 0]]);
  assert.deepEqual(plain(parseCurve('0,1\n2;3\n4\t5\n# 9 9\n+6 -7\n.5 8')), [[0, 1], [0.5, 8], [2, 3], [4, 5], [6, -7]]);
  const note = studies('curveNote');
  assert.equal(note(RASP, points), '4 points, 1.20 s, peak 600 N');
  assert.equal(note('0 10', [[0, 10]]), 'Needs at least two time and thrust pairs.');
  assert.equal(note('   ', []), '');
});

test('a curve file read in the page names the rows it left out, and a large file is refused', () => {
  const read = plain(studies('curveFromFile')('0 0\n0.1 abc\n0.2 200\n-x 4\n0.3\n1 0\n'));
  assert.deepEqual(read.points, [[0, 0], [0.2, 200], [1, 0]]);
  assert.equal(read.lines, '0 0\n0.2 200\n1 0');
  assert.equal(read.message, 'Lines 2, 4 and 5 are not a time and a thrust, so they were left out.');
  assert.equal(plain(studies('curveFromFile')('0 0\n1 x\n2 0')).message, 'Line 2 is not a time and a thrust, so it was left out.');
  assert.equal(plain(studies('curveFromFile')(RASP)).message, '', 'a RASP header and comments are not bad rows');
  const problem = studies('curveFileProblem');
  assert.equal(problem({ name: 'big.eng', size: 2 * 1024 * 1024 }),
    'The file big.eng is larger than 1 MB, too large for a thrust curve. Choose the .eng or text file of the curve itself.');
  assert.equal(problem({ name: 'k550.eng', size: 900 }), null);
});

test('this design\'s curve is thinned to about 60 points and keeps the last', () => {
  const steps = Array.from({ length: 131 }, (_, i) => ({ t: i * 0.01, thrust: 100 + i + 0.4 }));
  const lines = studies('curveOfSteps')(steps).split('\n');
  assert.equal(lines.length, 45);  // every 3rd of 131 steps, then the last
  assert.equal(lines[0], '0.000 100');
  assert.equal(lines[1], '0.030 103');
  assert.equal(lines.at(-2), '1.290 229');
  assert.equal(lines.at(-1), '1.300 230');
  assert.equal(studies('curveOfSteps')(steps.slice(0, 130)).split('\n').length, 44, 'the last step taken once when it falls on the stride');
});

test('the thrust off the rail averages the first quarter second by trapezoids', () => {
  const startThrust = studies('startThrust');
  const steps = (pairs) => pairs.map(([t, thrust]) => ({ t, thrust }));
  const cases = [
    // 0.5·100·0.1 + 100·0.1 + 100·0.05 over 0.25 s; the step past 0.25 s is cut there.
    ['cut at 0.25 s', [[0, 0], [0.1, 100], [0.2, 100], [0.3, 100]], 80],
    // The step from 0.2 to 0.4 s crosses 0.25 s at 100 + 0.25·200 = 150.
    ['interpolated at the cut', [[0, 100], [0.2, 100], [0.4, 300]], (100 * 0.2 + 125 * 0.05) / 0.25],
    ['a burn shorter than 0.25 s', [[0, 0], [0.1, 100]], 50],
    ['one step', [[0, 42]], 42],
  ];
  for (const [what, pairs, expected] of cases) close(startThrust(steps(pairs)), expected, what);
  assert.equal(startThrust([]), null);
});

test('a metric reads the summary and the extras of an evaluated design', () => {
  const metricOf = studies('metricOf');
  const summary = { total_impulse: 1000, avg_thrust: 0, peak_thrust: 500, initial_port_throat: 2.5, throat_d: 0.012 };
  const cases = [
    ['total_impulse', {}, 1000],
    ['port_throat', {}, 2.5],
    ['throat_diameter', {}, 0.012],
    ['peak_to_average', {}, 500 / 1e-9],
    ['peak_erosive_ratio', {}, 1],
    ['peak_erosive_ratio', { peak_eps: 1.3 }, 1.3],
    ['start_thrust', { start_thrust: 320 }, 320],
    ['start_thrust', {}, null],
    ['stack_length', { stack_length: 0.4 }, 0.4],
  ];
  for (const [key, extras, expected] of cases) assert.equal(metricOf(key, summary, extras), expected, key);
  assert.equal(metricOf('total_impulse', null, {}), null);
  assert.equal(studies('metricName')('total_impulse'), 'Total impulse (N·s)');
  assert.equal(studies('metricName')('peak_kn'), 'Peak Kn');
  assert.equal(studies('metricText')('volume_loading', 0.8123), '81.2');
  assert.equal(studies('metricText')('burn_time', null), '–');
});

function taperedSection(length, kind, start, end) {
  return { length, kind, count: kind === 'star' ? 6 : 0, start: { core_d: 0, tip_d: 0, width: 0, offset: 0, ...start }, end: end ? { core_d: 0, tip_d: 0, width: 0, offset: 0, ...end } : null };
}

const byLabel = (list) => Object.fromEntries(list.map((v) => [v.label, v]));

test('four identical grains are listed once, every path fanned out to each grain', () => {
  const m = motor([0, 1, 2, 3].map(() => grain(50 * mm, 100 * mm)));
  const list = plain(studies('studyVariables')(m, { throat_d: 11 * mm }));
  const grains = list.filter((v) => v.group !== 'Nozzle');
  assert.deepEqual([...new Set(grains.map((v) => v.group))], ['Every grain (4)']);
  const core = byLabel(grains)['Core diameter'];
  assert.deepEqual(core.paths, [0, 1, 2, 3].map((g) => `grains.${g}.sections.0.start.core_d`));
  assert.equal(core.key, core.paths.join('|'));
  close(core.min, 0.6 * 15 * mm, 'core from');
  close(core.max, 1.4 * 15 * mm, 'core to');
  assert.deepEqual(grains.map((v) => v.label), ['Core diameter', 'Length of each grain', 'Outside diameter of each grain']);
  // A sized throat lists its target, then the throat itself from the simulation.
  const nozzle = byLabel(list.filter((v) => v.group === 'Nozzle'));
  assert.deepEqual(Object.keys(nozzle), ['Target peak Kn', 'Throat diameter (fixes the throat)', 'Exit diameter']);
  assert.deepEqual([nozzle['Target peak Kn'].min, nozzle['Target peak Kn'].max].map((x) => Math.round(x)), [175, 325]);
  close(nozzle['Throat diameter (fixes the throat)'].max, 1.6 * 11 * mm, 'throat from the simulation');
  // Grains that differ are each their own group, named in requests by the grain.
  m.grains[1].length = 80 * mm;
  const apart = studies('studyVariables')(m, null);
  assert.deepEqual([...new Set(apart.map((v) => v.group))], ['Grain 1', 'Grain 2', 'Grain 3', 'Grain 4', 'Nozzle']);
  assert.equal(studies('variableName')(apart.find((v) => v.group === 'Grain 2')), 'Grain 2: core diameter');
});

test('sections that meet share one variable; a cone from a point has no start', () => {
  const studyVariables = studies('studyVariables');
  const meeting = motor([grain(50 * mm, 100 * mm, [
    taperedSection(40 * mm, 'round', { core_d: 10 * mm }, { core_d: 14 * mm }),
    taperedSection(60 * mm, 'round', { core_d: 14 * mm }, { core_d: 20 * mm }),
  ])]);
  const labels = plain(studyVariables(meeting, null)).filter((v) => v.group === 'Core');
  assert.deepEqual(labels.map((v) => [v.label, v.paths]), [
    ['Core diameter at head end, section 1', ['grains.0.sections.0.start.core_d']],
    ['Core diameter where sections 1 and 2 meet', ['grains.0.sections.0.end.core_d', 'grains.0.sections.1.start.core_d']],
    ['Length of section 1', ['grains.0.sections.0.length']],
    ['Core diameter at nozzle end, section 2', ['grains.0.sections.1.end.core_d']],
    ['Grain length', ['grains.0.length']],
    ['Outside diameter', ['grains.0.od']],
  ]);
  const length = labels.find((v) => v.label === 'Length of section 1');
  assert.deepEqual([length.min, length.max].map((x) => Math.round(x * 1e6)), [10000, 90000]);
  assert.equal(length.tip, 'Moves where sections 1 and 2 meet; the grain keeps its length.');

  const cone = motor([grain(50 * mm, 100 * mm, [taperedSection(100 * mm, 'round', { core_d: 0 }, { core_d: 20 * mm })])]);
  assert.deepEqual(plain(studyVariables(cone, null)).filter((v) => v.group === 'Core').map((v) => v.label),
    ['Cone diameter at nozzle end', 'Grain length', 'Outside diameter']);
});

test('the default range of each core dimension follows its kind', () => {
  const D = 50 * mm;
  const studyVariables = studies('studyVariables');
  const ranges = (sec) => Object.fromEntries(plain(studyVariables(motor([grain(D, 100 * mm, [sec])]), null))
    .filter((v) => v.group === 'Core' && v.paths[0].includes('.sections.')).map((v) => [v.label, [v.min / D, v.max / D].map((x) => Math.round(x * 1000) / 1000)]));
  assert.deepEqual(ranges(taperedSection(100 * mm, 'd_grain', { offset: 0.1 * D })), { 'Flat offset': [-0.1, 0.3] });
  assert.deepEqual(ranges(taperedSection(100 * mm, 'd_grain', { offset: -0.4 * D })), { 'Flat offset': [-0.45, -0.2] });
  assert.deepEqual(ranges(taperedSection(100 * mm, 'c_slot', { width: 0.05 * D, offset: 0 })), { 'Slot width': [0.04, 0.07], 'Slot offset': [-0.2, 0.2] });
  assert.deepEqual(ranges(taperedSection(100 * mm, 'finocyl', { core_d: 0.3 * D, tip_d: 0.7 * D, width: 0.06 * D })),
    { 'Core diameter': [0.18, 0.42], 'Fin tip diameter': [0.42, 0.9], 'Fin width': [0.05, 0.084] });
  // A centred moon core's offset of 0 gets a usable range rather than an
  // inverted one, starting off the axis: at 0 the moon is a round core.
  assert.deepEqual(ranges(taperedSection(100 * mm, 'moon', { core_d: 0.4 * D, offset: 0 })), { 'Core diameter': [0.24, 0.56], 'Offset from axis': [0.05, 0.2] });
});

test('ranges the user has not typed follow the design on screen; typed ranges and ticks stay', () => {
  const studyVariables = studies('studyVariables');
  const varState = studies('varState');
  const typeVarBound = studies('typeVarBound');
  const chosenVariables = studies('chosenVariables');
  const wide = plain(studyVariables(motor([grain(60 * mm, 100 * mm)]), null));
  const narrow = plain(studyVariables(motor([grain(40 * mm, 100 * mm)]), null));
  const od = (list) => list.find((v) => v.label === 'Outside diameter');
  const length = (list) => list.find((v) => v.label === 'Grain length');
  const vars = {};
  varState(vars, od(wide)).on = true;
  const typed = varState(vars, length(wide));
  typed.on = true;
  // One bound typed: the other keeps the range shown when it was typed.
  typeVarBound(length(wide), typed, 'min', 0.07);
  const range = (list) => Object.fromEntries(plain(chosenVariables(list, vars, 'optimize')).map((v) => [v.label, [v.min, v.max]]));
  // The same design edited (or another design, or an undo) gives another list of defaults.
  const after = range(narrow);
  close(after['Outside diameter'][0], 0.85 * 40 * mm, 'lowest outside diameter');
  close(after['Outside diameter'][1], 40 * mm, 'highest outside diameter');
  assert.equal(after['Grain length'][0], 0.07);
  close(after['Grain length'][1], length(wide).max, 'the untyped bound of a typed range stays as it was shown');
  close(range(wide)['Outside diameter'][1], 60 * mm, 'and back again');
});

test('ticking the throat unticks the sizing target, and the reverse', () => {
  const m = motor([grain(50 * mm, 100 * mm)]);
  const list = studies('studyVariables')(m, null);
  const vars = {};
  const tick = studies('tickVariable');
  const chosen = () => plain(studies('chosenVariables')(list, vars, 'optimize')).map((v) => v.label);
  tick(vars, list, 'nozzle.sizing.value', true);
  tick(vars, list, 'grains.0.sections.0.start.core_d', true);
  assert.deepEqual(chosen(), ['Core diameter', 'Target peak Kn']);
  tick(vars, list, 'nozzle.throat_d', true);
  assert.deepEqual(chosen(), ['Core diameter', 'Throat diameter (fixes the throat)']);
  tick(vars, list, 'nozzle.sizing.value', true);
  assert.deepEqual(chosen(), ['Core diameter', 'Target peak Kn']);
  // A comparison lists and sends the nozzle settings only.
  assert.deepEqual(plain(studies('chosenVariables')(list, vars, 'compare')).map((v) => v.label), ['Target peak Kn']);
});

const form = (over = {}) => ({
  tab: 'optimize',
  motor: motor([grain(50 * mm, 100 * mm)]),
  goal: { dir: 'maximize', metric: 'total_impulse', value: NaN, points: [] },
  targets: [],
  limits: { flux: true, pressure: true, portThroat: false },
  steps: '11',
  model: 'standard',
  erosive: { method: 'M-MP', params: null, run: null },
  solve: true,
  ...over,
});

test('what stops a study before it starts', () => {
  const goalProblems = studies('goalProblems');
  const none = { goal: null, model: null, target: null };
  const cases = [
    ['a Most goal', form(), none],
    ['a curve of one point', form({ goal: { dir: 'match_curve', metric: 'total_impulse', points: [[0, 1]] } }),
      { ...none, goal: 'Give the thrust curve to match: paste it, load an .eng file, or use this design\'s curve.' }],
    ['a curve of two points', form({ goal: { dir: 'match_curve', metric: 'total_impulse', points: [[0, 1], [1, 0]] } }), none],
    ['closest without a value', form({ goal: { dir: 'closest', metric: 'avg_thrust', value: NaN } }), { ...none, goal: 'Enter the value the goal aims for.' }],
    ['up to with a value', form({ goal: { dir: 'up_to', metric: 'avg_thrust', value: 400 } }), none],
    ['the erosive ratio on the standard model', form({ goal: { dir: 'minimize', metric: 'peak_erosive_ratio' } }),
      { ...none, model: 'The peak erosive ratio needs the erosive burn model: choose it under Burn model.' }],
    ['the erosive ratio with erosion', form({ goal: { dir: 'minimize', metric: 'peak_erosive_ratio' }, model: 'erosive' }), none],
    ['a target on the ratio, and one without a value', form({ targets: [{ metric: 'peak_erosive_ratio', op: 'at_most', a: 1.2 }, { metric: 'burn_time', op: 'about', a: null, tol: 1 }] }),
      { ...none, model: 'The peak erosive ratio needs the erosive burn model: choose it under Burn model.', target: 'Enter the value for the burn time target, or remove it.' }],
  ];
  for (const [what, f, expected] of cases) assert.deepEqual(plain(goalProblems(f)), expected, what);
});

test('the request carries the design, the chosen ranges, the goal and the bounded targets', () => {
  const f = form({
    goal: { dir: 'up_to', metric: 'peak_flux', value: 650, points: [] },
    targets: [
      { metric: 'avg_thrust', op: 'between', a: 500, b: 700, tol: 1 },
      { metric: 'burn_time', op: 'about', a: null, tol: 1 },
      { metric: 'peak_pressure', op: 'at_most', a: 5e6, tol: 1 },
    ],
    steps: '99',
  });
  const chosen = [
    { label: 'Core diameter', paths: ['grains.0.sections.0.start.core_d'], min: 0.01, max: 0.02, q: 'len', group: 'Core' },
    { label: 'Throat diameter (fixes the throat)', paths: ['nozzle.throat_d'], min: 0.008, max: 0.014, q: 'len', group: 'Nozzle' },
  ];
  const request = plain(studies('studyRequest')(f, chosen));
  assert.deepEqual(request, {
    motor: plain(f.motor),
    variables: [
      { label: 'Core diameter', paths: ['grains.0.sections.0.start.core_d'], min: 0.01, max: 0.02 },
      { label: 'Throat diameter (fixes the throat)', paths: ['nozzle.throat_d'], min: 0.008, max: 0.014 },
    ],
    objective: { kind: 'up_to', value: { metric: 'peak_flux', value: 650 } },
    targets: [{ metric: 'avg_thrust', min: 500, max: 700 }, { metric: 'peak_pressure', min: null, max: 5e6 }],
    limit_flux: true,
    limit_pressure: true,
    limit_port_throat: false,
    steps: 41,
    resolution: 'draft',
    model: 'standard',
    erosive: null,
    solve: { variable: 1, target: 0 },
  });
  const req = (over) => plain(studies('studyRequest')(form(over), chosen));
  assert.equal(req({ steps: 'many' }).steps, 11);
  assert.equal(req({ steps: '2' }).steps, 3);
  assert.deepEqual(req({ goal: { dir: 'maximize', metric: 'avg_thrust' } }).objective, { kind: 'maximize', value: 'avg_thrust' });
  assert.deepEqual(req({ goal: { dir: 'match_curve', metric: 'total_impulse', points: [[0, 10], [1, 0]] } }).objective,
    { kind: 'match_curve', value: [[0, 10], [1, 0]] });
  assert.deepEqual(req({ model: 'erosive' }).erosive, { method: 'M-MP', params: null, run: null });
  assert.equal(req({ solve: false, targets: f.targets }).solve, null, 'the solve box unticked');
  assert.equal(req({ tab: 'sweep', targets: f.targets }).solve, null, 'a sweep never solves');
  // The design sent is a copy: the search cannot touch the design on screen.
  const sent = studies('studyRequest')(f, chosen);
  sent.motor.grains[0].od = 1;
  assert.equal(f.motor.grains[0].od, 50 * mm);
});

test('a goal value typed in the page\'s unit is sent in SI', () => {
  const imperial = page('imperial');
  close(imperial('metricFromDisp')('peak_pressure', 1000), 6894757.293168, 'psi');
  close(imperial('metricFromDisp')('volume_loading', 80), 0.8, 'percent');
  assert.equal(imperial('metricName')('peak_flux'), 'Peak mass flux (lb/in²·s)');
  assert.equal(studies('metricName')('peak_flux'), 'Peak mass flux (kg/m²·s)');
});
