import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, loadScripts, plain } from './page.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

const CARD = `<!DOCTYPE html><html><body>
<nav class="side"><button class="nav active" data-view="design"></button><button class="nav" data-view="burn"></button></nav>
<main><section class="view" id="view-design">
<section class="card" id="results-card"><h2>Results <span id="status"></span></h2>
<div id="error" hidden></div><div id="verdict" hidden></div><div id="erosion-note" hidden></div>
<div id="tiles"></div><div id="warnings" hidden></div></section>
<section class="card" id="flux-card"><span id="flux-caption"></span><div id="profile"></div><div id="flux-chart"></div></section>
</section><section class="view" id="view-burn" hidden></section></main></body></html>`;

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'shell.js', 'core-shapes.js', 'file-faults.js', 'results.js', 'prediction-state.js', 'eb-prediction.js'];

const MOTOR = {
  name: 'Test',
  grains: [{ od: 0.0508, length: 0.1 }, { od: 0.0508, length: 0.1 }],
  nozzle: { throat_d: 0.0127, sizing: { mode: 'fixed' } },
  propellant: { name: 'Blue Thunder', source: '' },
  limits: { max_mass_flux: 703.0695796391593, max_pressure: 6894757.293168, min_port_throat: 2 },
};

function summary(over = {}) {
  return {
    designation: 'H128', total_impulse: 250, burn_time: 1.95, avg_thrust: 128, peak_thrust: 160,
    peak_pressure: 5e6, avg_pressure: 4e6, initial_kn: 200, peak_kn: 260, isp: 180, propellant_mass: 0.14,
    volume_loading: 0.7, peak_flux: 500, peak_flux_z: 0.2, peak_flux_t: 0.01, initial_port_throat: 2.5,
    throat_d: 0.0127, throat_d_end: 0.0127, min_aft_port_d: 0, flux_ok: true, pressure_ok: true, port_throat_ok: true,
    ...over,
  };
}

function answer(over = {}, rest = {}) {
  return { summary: summary(over), steps: [], stations: [0.1, 0.2], snapshots: [{ t: 0, web: 0, flux: [100, 300] }, { t: 1, web: 0.005, flux: [200, 250] }], warnings: [], ...rest };
}

// A page with the Results card whose `simulate` answers are handed out by the test.
function resultsPage({ units = 'imperial' } = {}) {
  const calls = [];
  const bridge = {
    invoke: (name, args) => new Promise((resolve, reject) => calls.push({ name, args, resolve, reject })),
    listen: () => () => {},
  };
  const page = loadPage(SCRIPTS, { html: CARD, bridge, storage: { 'ketterly-units': units } });
  const clock = fakeClock();
  page.window.__clock = clock;
  page.get('TIMERS.clock = globalThis.__clock');
  page.get('S.motor = ' + JSON.stringify(MOTOR));
  const sims = () => calls.filter((c) => c.name === 'simulate');
  // The browser's frames come when the test says: a frame, then what the page queued after its paint.
  const frames = [];
  page.window.requestAnimationFrame = (f) => frames.push(f);
  const painted = async () => {
    for (const f of frames.splice(0)) f(0);
    await new Promise((resolve) => setTimeout(resolve, 10));
  };
  return { ...page, clock, sims, frames, painted };
}

test('ten edits 50 ms apart start one simulation, 180 ms after the last', () => {
  const { get, clock, sims, document } = resultsPage();
  for (let i = 0; i < 10; i++) {
    get('scheduleSim()');
    clock.advance(i < 9 ? 50 : 0);
  }
  assert.equal(document.getElementById('status').textContent, 'Simulating…');
  assert.ok(document.getElementById('results-card').classList.contains('stale'));
  clock.advance(179);
  assert.equal(sims().length, 0);
  clock.advance(1);
  assert.equal(sims().length, 1);
  assert.deepEqual(plain(sims()[0].args.motor), MOTOR);
});

test('the design sent is a copy: an edit during the run does not change what it computes', () => {
  const { get, sims } = resultsPage();
  get('runSim()');
  get('S.motor.grains[0].od = 0.1');
  assert.equal(sims()[0].args.motor.grains[0].od, 0.0508);
});

test('a slow answer that arrives after a newer run has started changes nothing on screen', async () => {
  const { get, sims, clock, document } = resultsPage();
  get('runSim()');
  clock.advance(300);
  get('runSim()');
  clock.advance(40);
  sims()[1].resolve(answer({ designation: 'H200' }));
  await settle();
  sims()[0].resolve(answer({ designation: 'G80' }));
  await settle();
  assert.equal(get('S.sim.summary.designation'), 'H200');
  assert.match(document.getElementById('tiles').textContent, /H200/);
  assert.doesNotMatch(document.getElementById('tiles').textContent, /G80/);
  assert.equal(document.getElementById('status').textContent, '0.04 s');
});

test('a newer run still pending keeps the card stale when an older answer arrives', async () => {
  const { get, sims, document } = resultsPage();
  get('scheduleSim(); runSim()');
  get('runSim()');
  sims()[0].resolve(answer());
  await settle();
  assert.ok(document.getElementById('results-card').classList.contains('stale'));
  assert.equal(get('S.sim'), null);
});

test('a design that does not simulate shows the error box, no verdict, no tiles, an empty status and an empty flux chart', async () => {
  const { get, sims, document, painted } = resultsPage();
  get('runSim()');
  sims()[0].resolve(answer());
  await settle();
  await painted();
  assert.ok(document.querySelector('#flux-chart svg'));
  get('scheduleSim(); runSim()');
  sims()[1].reject('The grain has no propellant left to burn.');
  await settle();
  await painted();
  const error = document.getElementById('error');
  assert.equal(error.hidden, false);
  assert.equal(error.querySelector('b').textContent, 'This design cannot be simulated');
  assert.match(error.textContent, /The grain has no propellant left to burn\.$/);
  assert.equal(document.getElementById('verdict').hidden, true);
  assert.equal(document.getElementById('warnings').hidden, true);
  assert.equal(document.getElementById('tiles').children.length, 0);
  assert.equal(document.getElementById('status').textContent, '');
  assert.equal(document.getElementById('flux-chart').children.length, 0);
  assert.equal(document.getElementById('flux-caption').textContent, '');
  assert.equal(get('S.sim'), null);
  assert.equal(get('S.simError'), 'The grain has no propellant left to burn.');
  assert.ok(!document.getElementById('results-card').classList.contains('stale'));
});

test('peak flux at 0.01 s reads "at ignition", at 0.02 s "at 0.02 s"', () => {
  const { get } = loadScripts(['units.js', 'format.js', 'prediction-state.js', 'file-faults.js', 'results.js']);
  const what = (t) => get(`limitProblems(${JSON.stringify(summary({ flux_ok: false, peak_flux: 800, peak_flux_t: t }))}, ${JSON.stringify(MOTOR)}, null)[0].what`);
  assert.equal(what(0.01), 'Mass flux reaches 1.14 lb/in²·s (limit 1.00), 7.87 in from the head end at ignition.');
  assert.match(what(0.02), / from the head end at 0\.02 s\.$/);
});

test('the Kn advice follows the throat sizing and the aft port decides the flux hint', () => {
  const { get } = loadScripts(['units.js', 'format.js', 'prediction-state.js', 'file-faults.js', 'results.js'], { storage: { 'ketterly-units': 'si' } });
  const problems = (over, mode) => plain(get(`limitProblems(${JSON.stringify(summary(over))}, ${JSON.stringify({ ...MOTOR, nozzle: { sizing: { mode } } })}, null)`));
  assert.equal(problems({ pressure_ok: false }, 'peak_pressure')[0].hint, 'Lower the target pressure.');
  assert.equal(problems({ pressure_ok: false }, 'fixed')[0].hint, 'Use a larger throat.');
  assert.equal(problems({ pressure_ok: false }, 'initial_kn')[0].hint, 'Lower the target Kn.');
  assert.equal(problems({ pressure_ok: false }, 'fixed')[0].what, 'Chamber pressure peaks at 5.00 MPa (limit 6.89).');
  const tooClose = problems({ flux_ok: false, min_aft_port_d: 0.048 }, 'peak_kn')[0].hint;
  assert.equal(tooClose, 'At the nozzle end the flux depends only on the pressure and the port. Holding the limit there needs an aft port of 48.0 mm, ' +
    'too close to the 50.8 mm grain, so no core shape can meet it: lower the target Kn, or use a larger motor diameter.');
  assert.equal(problems({ flux_ok: false, min_aft_port_d: 0.03 }, 'fixed')[0].hint, 'Erosive burning is likely there. At the nozzle end the flux ' +
    'depends only on the pressure and the port: holding the limit needs an aft port of at least 30.0 mm across (equivalent round). ' +
    'Widen the core toward the nozzle end, or let Studies find a shape.');
  assert.equal(problems({ flux_ok: false }, 'fixed')[0].hint, 'Erosive burning is likely there. Widen the core toward the nozzle end, or let Studies find a shape.');
  assert.deepEqual(problems({ port_throat_ok: false, initial_port_throat: 1.234 }, 'fixed')[0],
    { what: 'Port-to-throat starts at 1.23 (minimum 2.0).', hint: 'Widen the core at the nozzle end, or use a smaller throat.' });
});

test('with three problems the verdict reads "Outside 3 limits"; with none, the flux share of the limit', async () => {
  const { get, sims, document } = resultsPage();
  get('runSim()');
  sims()[0].resolve(answer({ flux_ok: false, pressure_ok: false, port_throat_ok: false, peak_flux: 800, peak_pressure: 8e6, initial_port_throat: 1.5 }));
  await settle();
  const verdict = document.getElementById('verdict');
  assert.equal(verdict.className, 'verdict bad');
  assert.equal(verdict.querySelector('b').textContent, 'Outside 3 limits');
  assert.equal(verdict.querySelectorAll('li .what').length, 3);
  assert.equal(get('verdictHeading(1)'), 'Outside a limit');
  assert.deepEqual([...document.querySelectorAll('#tiles .tile.bad .k')].map((k) => k.textContent), ['Peak mass flux', 'Peak pressure', 'Port / throat']);

  get('runSim()');
  sims()[1].resolve(answer({ peak_flux: 351.53 }));
  await settle();
  assert.equal(verdict.className, 'verdict ok');
  assert.equal(verdict.textContent, 'Within every limit Mass flux peaks at 0.50 lb/in²·s, 50% of the limit.');
  const tiles = [...document.querySelectorAll('#tiles .tile .k')].map((k) => k.textContent);
  assert.deepEqual(tiles, ['Motor', 'Peak mass flux', 'Peak pressure', 'Kn', 'Burn time', 'Propellant', 'Throat', 'Port / throat', 'Delivered Isp']);
  assert.equal(document.querySelector('#tiles .tile').title, get('TILE_TIPS.Motor'));
  assert.equal(document.querySelector('#tiles .tile.hero.wide .s').textContent, '250 N·s total impulse');
});

test('erosion lines: a rise of 0.4% has no arrow; 5% more peak pressure is worse, 5% more burn time is not', () => {
  const { get } = loadScripts(['units.js', 'format.js', 'prediction-state.js', 'file-faults.js', 'results.js']);
  const change = (std, pred, worse, bad) => plain(get(`eroChange(${std}, ${pred}, ${worse}, ${bad})`));
  assert.equal(change(100, 100.4, 1, false).arrow, '');
  assert.equal(change(100, 100.4, 1, false).worse, false);
  assert.equal(change(5e6, 5.25e6, 1, false).arrow, ' ▲5%');
  assert.equal(change(5e6, 5.25e6, 1, false).worse, true);
  assert.equal(change(2, 2.1, 0, false).worse, false);
  assert.equal(change(2, 2.1, 0, false).arrow, ' ▲5%');
  assert.equal(change(100, 90, 1, false).arrow, ' ▼10%');
  assert.equal(change(100, 90, 1, false).worse, false);
  assert.equal(change(100, 100, 1, true).worse, true);
  assert.equal(change(0, 5, 1, false).pc, 0);
});

test('percentages below one are whole percents too, in the erosion lines and the notes', () => {
  const { get } = loadScripts(['units.js', 'format.js', 'prediction-state.js', 'file-faults.js', 'results.js']);
  const arrow = (std, pred) => get(`eroChange(${std}, ${pred}, 0, false)`).arrow;
  const cases = [[1675, 1684, ' ▲1%'], [100, 99.4, ' ▼1%'], [100, 101.6, ' ▲2%'], [100, 100.49, '']];
  for (const [std, pred, want] of cases) assert.equal(arrow(std, pred), want, `${std} to ${pred}`);
});

test('a warning that gives 12.7 mm shows 0.50 in in imperial units and 13 mm in SI', () => {
  const text = 'For this throat, an exit of about 12.7 mm suits the average pressure.';
  const imperial = loadScripts(['units.js', 'format.js', 'prediction-state.js', 'file-faults.js', 'results.js']);
  assert.equal(imperial.get(`inUnits(${JSON.stringify(text)})`), 'For this throat, an exit of about 0.50 in suits the average pressure.');
  const si = loadScripts(['units.js', 'format.js', 'prediction-state.js', 'file-faults.js', 'results.js'], { storage: { 'ketterly-units': 'si' } });
  assert.equal(si.get(`inUnits(${JSON.stringify(text)})`), 'For this throat, an exit of about 13 mm suits the average pressure.');
  assert.equal(si.get('inUnits("about 3 mmHg, 2.5 mm and 7 mm.")'), 'about 3 mmHg, 3 mm and 7 mm.');
});

test('the warnings box names an example propellant and carries the simulation warnings in display units', async () => {
  const { get, sims, document } = resultsPage();
  get('S.motor.propellant = { name: "Wimpy Red <b>", source: "Ketterly example" }');
  get('runSim()');
  sims()[0].resolve(answer({}, { warnings: ['The exit is 25.4 mm.', 'Second.'] }));
  await settle();
  const box = document.getElementById('warnings');
  assert.equal(box.hidden, false);
  const lines = box.querySelectorAll('.warn-line');
  assert.equal(lines.length, 2);
  assert.equal(lines[0].textContent, 'Example propellant. These results are for "Wimpy Red <b>", not yours. Press Change… on the Propellant card to use yours.');
  assert.equal(lines[1].textContent, 'The exit is 1.00 in. Second.');
});

test('the flux chart draws ignition, the worst per station and the limit from the head end', () => {
  const { get } = loadScripts(['units.js', 'format.js', 'design-state.js', 'prediction-state.js', 'file-faults.js', 'results.js']);
  const series = plain(get(`fluxSeries(${JSON.stringify(answer())}, ${JSON.stringify(MOTOR)})`));
  assert.deepEqual(series.ignition, [[0, 0], [0.1, 100], [0.2, 300]]);
  assert.deepEqual(series.worst, [[0, 0], [0.1, 200], [0.2, 300]]);
  assert.deepEqual(series.limit, [[0, 703.0695796391593], [0.2, 703.0695796391593]]);
  assert.equal(get(`fluxSeries(${JSON.stringify(answer({}, { snapshots: [] }))}, null)`), null);
});

test('the motor designation of a prediction matches the native rule', () => {
  const { get } = loadScripts(['units.js', 'format.js', 'prediction-state.js', 'file-faults.js', 'results.js']);
  assert.equal(get('motorDesignation(250, 128.4)'), 'H128');
  assert.equal(get('motorDesignation(2.5, 3)'), 'A3');
  assert.equal(get('motorDesignation(160, 80.5)'), 'G81');
  assert.equal(get('motorDesignation(0, 10)'), '');
});

test('a live erosive prediction adds its lines under the tiles and its own limit problem', async () => {
  const { get, sims, document } = resultsPage({ units: 'si' });
  // What the research tools publish: the prediction that is current for this design.
  get(`registerPart('research', { livePrediction: () => ({ method: 'M-MP', summary: { peak_pressure: 7.5e6, peak_flux: 520, burn_time: 1.9, total_impulse: 255, peak_eps: 1.3 }, steps: [{ thrust: 150 }, { thrust: 170 }] }) })`);
  get('runSim()');
  sims()[0].resolve(answer());
  await settle();
  const verdict = document.getElementById('verdict');
  assert.equal(verdict.querySelector('b').textContent, 'Outside a limit');
  assert.equal(verdict.querySelector('.what').textContent, 'With erosive burning (M-MP), chamber pressure peaks at 7.50 MPa (limit 6.89).');
  assert.match(verdict.querySelector('.hint').textContent, /^The standard simulation is under the limit because it leaves erosion out\./);
  const pressure = [...document.querySelectorAll('#tiles .tile')].find((t) => t.querySelector('.k').textContent === 'Peak pressure');
  assert.ok(pressure.classList.contains('bad'));
  assert.equal(pressure.querySelector('.ero').textContent, 'with erosion: 7.50 MPa ▲50%');
  assert.ok(pressure.querySelector('.ero').classList.contains('worse'));
  const motor = document.querySelector('#tiles .tile.hero .ero');
  assert.equal(motor.textContent, 'with erosion: H134, 255 N·s ▲2%');
  assert.ok(!motor.classList.contains('worse'));
  assert.match(document.getElementById('erosion-note').textContent, /^Under each number: the same motor with erosive burning \(M-MP\)\./);
});

test('an answer\'s tiles are drawn at once; the parts that also read it draw after the tiles have painted, and only for the newest run', async () => {
  const { get, sims, document, frames, painted } = resultsPage();
  const told = [];
  get('registerPart')('probe', { simulated: () => told.push(get('S.sim.summary.designation')) });
  get('runSim()');
  sims()[0].resolve(answer());
  await settle();
  assert.equal(document.querySelectorAll('#tiles .tile').length, 9, 'the tiles are there');
  assert.equal(document.querySelector('#flux-chart svg'), null, 'the flux chart waits');
  assert.deepEqual(told, []);
  assert.equal(frames.length, 1);
  frames.shift()(0);
  assert.deepEqual(told, [], 'not in the frame, which runs before its paint');
  await painted();
  assert.deepEqual(told, ['H128']);
  assert.ok(document.querySelector('#flux-chart svg'));
  // An answer overtaken before its paint tells nothing: the newer one will.
  get('runSim()');
  sims()[1].resolve(answer({ designation: 'H99' }));
  await settle();
  get('runSim()');
  await painted();
  assert.deepEqual(told, ['H128']);
});

test('a live prediction over a limit the standard simulation keeps puts the verdict outside it, as its red erosion line says', async () => {
  // SI: flux limit 703 kg/(m²·s), pressure limit 6.89 MPa; the standard run peaks at 500 and 5 MPa.
  const cases = [
    { pred: { peak_flux: 900, peak_pressure: 6e6 }, heading: 'Outside a limit', whats: ['With erosive burning (M-LR), mass flux reaches 900 kg/m²·s (limit 703).'] },
    { pred: { peak_flux: 900, peak_pressure: 7.5e6 }, heading: 'Outside 2 limits', whats: ['With erosive burning (M-LR), mass flux reaches 900 kg/m²·s (limit 703).', 'With erosive burning (M-LR), chamber pressure peaks at 7.50 MPa (limit 6.89).'] },
    { pred: { peak_flux: 510, peak_pressure: 5.1e6 }, heading: 'Within every limit, with and without erosive burning', whats: [] },
  ];
  for (const { pred, heading, whats } of cases) {
    const { get, sims, document } = resultsPage({ units: 'si' });
    get(`registerPart('research', { livePrediction: () => ({ method: 'M-LR', summary: ${JSON.stringify({ burn_time: 1.9, total_impulse: 255, peak_eps: 1.3, ...pred })}, steps: [] }) })`);
    get('runSim()');
    sims()[0].resolve(answer());
    await settle();
    const verdict = document.getElementById('verdict');
    assert.equal(verdict.querySelector('b').textContent, heading);
    assert.equal(verdict.className, whats.length ? 'verdict bad' : 'verdict ok');
    assert.deepEqual([...verdict.querySelectorAll('.what')].map((w) => w.textContent), whats);
    const fluxLine = [...document.querySelectorAll('#tiles .tile')].find((t) => t.querySelector('.k').textContent === 'Peak mass flux').querySelector('.ero');
    assert.equal(fluxLine.classList.contains('worse'), whats.length > 0, 'the flux\'s erosion line is red exactly when the verdict is');
    if (whats.length) {
      assert.equal(verdict.querySelector('.hint').textContent,
        'The standard simulation is under the limit because it leaves erosion out. Widen the core toward the nozzle end, or let Studies find a shape.');
    }
  }
});
