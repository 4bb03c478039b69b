import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, loadScripts, plain } from './page.mjs';

const pure = loadScripts(['design-state.js', 'model-view.js']);

test('the model view is 200 to 380 px high, following the motor\'s shape', () => {
  const height = pure.get('modelViewHeight');
  assert.equal(height(500, [{ od: 0.05, length: 1 }]), 200, 'a 1 m by 50 mm motor in a 500 px card');
  assert.equal(height(500, [{ od: 0.1, length: 0.1 }]), 380, 'a 100 mm by 100 mm motor');
  assert.equal(height(0, [{ od: 0.05, length: 0.25 }]), 246, 'no width: 500 px assumed');
  assert.equal(height(500, [{ od: 0.05, length: 0.125 }, { od: 0.05, length: 0.125 }]), 246, 'the stack length counts');
  assert.equal(height(500, []), 200, 'no grains');
});

test('grain views colour each pair burning then inhibited; mandrel pieces cycle, metallic', () => {
  const meshes = (n) => ({ meshes: Array.from({ length: n }, (_, i) => ({ positions: [i], indices: [] })) });
  const grain = plain(pure.get('modelMeshes')(meshes(4), 'cutaway'));
  assert.deepEqual(grain.map((m) => m.color), ['#a3a8ae', '#c9a86e', '#a3a8ae', '#c9a86e']);
  assert.ok(grain.every((m) => m.capColor === '#6f757c' && !m.metal));
  const mandrel = plain(pure.get('modelMeshes')(meshes(5), 'mandrel'));
  assert.equal(mandrel.length, 5);
  assert.ok(mandrel.every((m) => m.metal === true));
  assert.deepEqual(mandrel.map((m) => m.positions[0]), [0, 1, 2, 3, 4]);
  assert.deepEqual(plain(pure.get('modelMeshes')(null, 'grain')), []);
});

const HTML = `<!DOCTYPE html><html><body>
  <span id="view-mode"><button data-mode="grain" aria-selected="true">Grain</button><button data-mode="cutaway" aria-selected="false">Cutaway</button><button data-mode="mandrel" aria-selected="false">Mandrel</button></span>
  <div id="viewer"><p id="viewer-msg"></p></div><p id="mandrel-note"></p></body></html>`;

// The page with a fake viewer and a bridge whose answers the test settles.
function modelPage() {
  const pending = [];
  const bridge = {
    invoke: (name, args) => new Promise((resolve, reject) => pending.push({ name, args, resolve, reject })),
    listen: () => () => {},
  };
  const p = loadPage(['units.js', 'format.js', 'base.js', 'design-state.js', 'model-view.js', 'prediction-state.js', 'file-faults.js', 'results.js'], { html: HTML, bridge });
  // The card wires its buttons once the document has loaded, as at the page's start.
  p.document.addEventListener('DOMContentLoaded', () => p.get('bindModelView()'));
  const shown = [];
  const viewer = { ready: true, cleared: 0, show: (meshes, options) => shown.push({ meshes, options }), clear() { this.cleared++; } };
  p.window.Viewer = viewer;
  p.get('S').motor = { name: 'm', grains: [{ od: 0.05, length: 1 }] };
  const timers = [];
  p.window.setTimeout = (f, ms) => { timers.push({ f, ms }); return timers.length; };
  p.window.clearTimeout = (id) => { if (timers[id - 1]) timers[id - 1].f = null; };
  const runTimers = () => { for (const t of timers.splice(0)) if (t.f) t.f(); };
  const settle = () => new Promise((resolve) => setImmediate(resolve));
  return { ...p, pending, shown, viewer, runTimers, settle, timers };
}

test('only the newest mesh answer is drawn; the mandrel notes go under the view', async () => {
  const p = modelPage();
  p.get('S').viewMode = 'mandrel';
  p.get('loadMeshes(true)');
  p.get('loadMeshes(false)');
  assert.equal(p.pending.length, 2);
  assert.equal(p.pending[0].name, 'preview_meshes');
  assert.equal(p.pending[0].args.mode, 'mandrel');
  assert.notEqual(p.pending[0].args.motor, p.get('S.motor'), 'a deep copy of the design');
  p.pending[1].resolve({ meshes: [{ positions: [0, 0, 0], indices: [] }], notes: ['Grain 1: pulls out.', 'Grain 2: needs a printed core.'] });
  await p.settle();
  p.pending[0].resolve({ meshes: [], notes: ['old'] });
  await p.settle();
  assert.equal(p.shown.length, 1, 'the older answer is dropped');
  assert.equal(p.shown[0].options.cutaway, false);
  assert.equal(p.document.getElementById('mandrel-note').textContent, 'Grain 1: pulls out. Grain 2: needs a printed core.');
  assert.equal(p.document.getElementById('viewer-msg').textContent, 'Drag to turn, scroll to zoom, right-drag to pan.');
  assert.equal(p.document.getElementById('viewer').style.height, '200px');
});

test('a failed request empties the view and shows its text as it comes', async () => {
  const p = modelPage();
  p.get('S').viewMode = 'cutaway';
  p.get('loadMeshes(false)');
  assert.equal(p.pending[0].args.mode, 'grain', 'the cutaway asks for the grain meshes');
  p.pending[0].reject('The 3D preview is not available in this version yet.');
  await p.settle();
  assert.equal(p.viewer.cleared, 1);
  assert.equal(p.shown.length, 0);
  assert.equal(p.document.getElementById('viewer-msg').textContent, 'The 3D preview is not available in this version yet.');
  assert.equal(p.document.getElementById('mandrel-note').textContent, '');
});

test('requests wait 260 ms after the last call; a refit asked on the way is kept', async () => {
  const p = modelPage();
  p.get('scheduleMeshes(true)');
  for (let i = 0; i < 9; i++) p.get('scheduleMeshes()');
  assert.equal(p.pending.length, 0);
  assert.ok(p.timers.every((t) => t.ms === 260));
  p.runTimers();
  assert.equal(p.pending.length, 1, 'ten calls, one request');
  p.pending[0].resolve({ meshes: [], notes: [] });
  await p.settle();
  assert.equal(p.shown[0].options.refit, true);
});

test('the view buttons switch the mode, mark the choice and reframe', async () => {
  const p = modelPage();
  await p.settle();  // bound once the document has loaded
  p.document.querySelector('#view-mode button[data-mode="cutaway"]').click();
  assert.equal(p.get('S.viewMode'), 'cutaway');
  const selected = [...p.document.querySelectorAll('#view-mode button')].map((b) => b.getAttribute('aria-selected'));
  assert.deepEqual(selected, ['false', 'true', 'false']);
  p.runTimers();
  assert.equal(p.pending.length, 1);
});

test('while a simulation waits or runs, the model waits for its results, then is asked for once', async () => {
  const p = modelPage();
  p.get('S').simPending = true;
  p.get('scheduleMeshes(true)');
  p.runTimers();
  assert.equal(p.pending.length, 0, 'no request while the simulation is under way');
  p.get('S').simPending = false;
  p.get('modelAfterResults()');
  assert.equal(p.pending.length, 1, 'asked once the results are in');
  p.pending[0].resolve({ meshes: [], notes: [] });
  await p.settle();
  assert.equal(p.shown[0].options.refit, true, 'the refit asked on the way is kept');
  p.get('modelAfterResults()');
  assert.equal(p.pending.length, 1, 'a model that is up to date is not asked for again');
});

test('a model owed while its view is off screen is asked for when the view comes on screen', async () => {
  const p = modelPage();
  let report = null;
  p.window.IntersectionObserver = class {
    constructor(callback) { report = (isIntersecting) => callback([{ isIntersecting }]); }
    observe() {}
  };
  p.get('watchModelOnScreen')(p.document.getElementById('viewer'));
  report(false);
  p.get('scheduleMeshes()');
  p.runTimers();
  assert.equal(p.pending.length, 0, 'nothing asked while off screen');
  report(true);
  assert.equal(p.pending.length, 1, 'asked as it comes on screen');
  report(false);
  report(true);
  assert.equal(p.pending.length, 1, 'coming back with nothing changed asks nothing');
});

// Each edit as the page makes it: the design changed, then the pause.
function edit(p, change) {
  change(p.get('S'));
  p.get('scheduleMeshes()');
  p.runTimers();
}

async function answerNewest(p, answer = { meshes: [], notes: [] }) {
  const request = p.pending.at(-1);
  if (answer instanceof Error) request.reject(answer.message);
  else request.resolve(answer);
  await p.settle();
}

test('an edit asks for the model again only when the grains or the view changed', async () => {
  const p = modelPage();
  p.get('S').motor.nozzle = { throat_d: 0.01 };
  p.get('scheduleMeshes(true)');
  p.runTimers();
  await answerNewest(p);
  const cases = [
    ['the throat', (S) => { S.motor.nozzle.throat_d = 0.012; }, 0],
    ['the name and the limits', (S) => { S.motor.name = 'n'; S.motor.limits = { max_pressure: 5e6 }; }, 0],
    ['a grain\'s diameter', (S) => { S.motor.grains[0].od = 0.06; }, 1],
    ['a grain added', (S) => { S.motor.grains.push({ od: 0.06, length: 0.5 }); }, 1],
    ['a section\'s shape', (S) => { S.motor.grains[1].sections = [{ kind: 'round', length: 0.5, start: { core_d: 0.02 } }]; }, 1],
    ['undo to the same grains', (S) => { S.motor = JSON.parse(JSON.stringify(S.motor)); }, 0],
    ['the mandrel view', (S) => { S.viewMode = 'mandrel'; }, 1],
    ['the throat, in the mandrel view', (S) => { S.motor.nozzle.throat_d = 0.011; }, 0],
    ['a grain removed', (S) => { S.motor.grains.pop(); }, 1],
  ];
  for (const [what, change, asks] of cases) {
    const before = p.pending.length;
    edit(p, change);
    assert.equal(p.pending.length - before, asks, what);
    if (asks) await answerNewest(p);
  }
  assert.equal(p.pending.at(-1).args.mode, 'mandrel');
  assert.equal(p.pending.at(-1).args.motor.grains.length, 1);
});

test('after a refusal, and while the simulation refuses the design, every edit asks for the model again', async () => {
  const p = modelPage();
  const S = p.get('S');
  S.motor.nozzle = { throat_d: 0 };
  p.get('scheduleMeshes(true)');
  p.runTimers();
  await answerNewest(p, new Error('The nozzle needs a throat diameter above zero.'));
  assert.equal(p.document.getElementById('viewer-msg').textContent, 'The nozzle needs a throat diameter above zero.');
  // The throat made good: the refusal is not kept on screen.
  edit(p, (s) => { s.motor.nozzle.throat_d = 0.01; });
  assert.equal(p.pending.length, 2);
  await answerNewest(p);
  assert.equal(p.document.getElementById('viewer-msg').textContent, 'Drag to turn, scroll to zoom, right-drag to pan.');
  // A throat the simulation refuses: the model is asked for, and refused as well.
  S.simError = 'The nozzle needs a throat diameter above zero.';
  edit(p, (s) => { s.motor.nozzle.throat_d = 0; });
  assert.equal(p.pending.length, 3);
  await answerNewest(p, new Error('The nozzle needs a throat diameter above zero.'));
  assert.equal(p.viewer.cleared, 2);
  S.simError = null;
  edit(p, (s) => { s.motor.nozzle.throat_d = 0.01; });
  assert.equal(p.pending.length, 4);
  await answerNewest(p);

  // Refused for a design that has moved on meanwhile: asked again for the design as it is now.
  edit(p, (s) => { s.motor.nozzle.throat_d = 0; s.motor.grains[0].od = 0.06; });
  assert.equal(p.pending.length, 5);
  edit(p, (s) => { s.motor.nozzle.throat_d = 0.01; });
  assert.equal(p.pending.length, 5, 'the grains are those asked for');
  await answerNewest(p, new Error('The nozzle needs a throat diameter above zero.'));
  p.runTimers();
  assert.equal(p.pending.length, 6);
  assert.equal(p.pending[5].args.motor.nozzle.throat_d, 0.01);
});

test('the mandrel notes follow a change of units without a new model', async () => {
  const p = modelPage();
  p.get('S').viewMode = 'mandrel';
  p.get('scheduleMeshes(true)');
  p.runTimers();
  await answerNewest(p, { meshes: [], notes: ['Grain 1: a 25.4 mm core pulls out.'] });
  const note = p.document.getElementById('mandrel-note');
  p.get('setUnitSystem')('si');
  p.get('tellParts')('unitsChanged');
  assert.equal(note.textContent, 'Grain 1: a 25 mm core pulls out.');
  p.get('setUnitSystem')('imperial');
  p.get('tellParts')('unitsChanged');
  assert.equal(note.textContent, 'Grain 1: a 1.00 in core pulls out.');
  assert.equal(p.pending.length, 1);
});
