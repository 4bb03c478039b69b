import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { designPage, motor, grain, mm, type, fire } from './design-cards.mjs';

function nozzle(units = 'imperial') {
  return loadScripts(['units.js', 'format.js', 'design-state.js', 'nozzle-limits.js'], { storage: { 'ketterly-units': units } }).get;
}

const near = (actual, expected, what, tol = 1e-12) => assert.ok(Math.abs(actual - expected) <= tol, `${what}: ${actual} is not ${expected}`);

test('switching the sizing keeps the motor where the last simulation put it', () => {
  const get = nozzle();
  const apply = (m, mode, s) => plain(get('applySizingMode')(m, mode, s).sizing);
  const summary = { peak_kn: 312.4, initial_kn: 187.6, peak_pressure: 4.2e6, throat_d: 12.3 * mm };
  const m = motor([grain(0.05, 0.1)]);
  assert.deepEqual(apply(m, 'initial_kn', summary), { mode: 'initial_kn', value: 188 });
  assert.deepEqual(apply(m, 'peak_kn', summary), { mode: 'peak_kn', value: 312 });
  assert.deepEqual(apply(m, 'peak_pressure', summary), { mode: 'peak_pressure', value: 4.2e6 });
  assert.deepEqual(apply(m, 'fixed', summary), { mode: 'fixed' });
  assert.equal(m.nozzle.throat_d, 12.3 * mm, 'the sized throat becomes the fixed one');

  // Before any simulation result.
  const fresh = motor([grain(0.05, 0.1)]);
  assert.deepEqual(apply(fresh, 'peak_pressure', null), { mode: 'peak_pressure', value: 0.8 * 6894757.293168 });
  assert.deepEqual(apply(fresh, 'initial_kn', null), { mode: 'initial_kn', value: 200 });
  assert.deepEqual(apply(fresh, 'peak_kn', { peak_kn: 0 }), { mode: 'peak_kn', value: 250 });
  apply(fresh, 'fixed', null);
  assert.equal(fresh.nozzle.throat_d, 10 * mm, 'no simulation leaves the throat as it was');
});

test('the efficiency typed as a percentage is held to 0.01..1', () => {
  const eff = nozzle()('efficiencyFromPercent');
  for (const [typed, stored] of [[150, 1], [0, 0.01], [-20, 0.01], [92, 0.92], [100, 1], [1, 0.01]]) assert.equal(eff(typed), stored, String(typed));
});

test('a new erosion mode opens the throat about 5% by burnout', () => {
  const get = nozzle();
  const apply = (mode, s, throat = 10 * mm) => plain(get('applyErosionMode')({ throat_d: throat, erosion: { mode: 'none' } }, mode, s).erosion);
  const s = { throat_d: 10 * mm, burn_time: 2, avg_pressure: 4e6 };
  const rate = apply('rate', s);
  assert.equal(rate.mode, 'rate');
  near(rate.rate, 0.25 * mm, 'mm/s');
  near(apply('measured', s).end_d, 10.5 * mm, 'measured throat');
  near(apply('pressure', s).coefficient, 0.5 * mm / (4e6 * 2), 'coefficient', 1e-24);
  assert.deepEqual(apply('none', s), { mode: 'none' });
  // Without a simulation: the throat as entered, 2 s at 3 MPa.
  near(apply('rate', null, 20 * mm).rate, 0.5 * mm, 'rate without a simulation');
  near(apply('pressure', null, 20 * mm).coefficient, 1 * mm / 6e6, 'coefficient without a simulation', 1e-24);
  assert.equal(apply('pressure', { throat_d: 0.01, burn_time: 2, avg_pressure: 0 }).coefficient, 1e-11);
});

test('the pressure-mode coefficient on a human scale, both ways', () => {
  const cases = [['si', '0.01', 'mm/s per MPa'], ['imperial', '0.002714', 'in/s per 1000 psi']];
  for (const [units, shown, label] of cases) {
    const get = nozzle(units);
    assert.equal(get('erosionScale()').label, label);
    const erosion = { mode: 'pressure', coefficient: 1e-11 };
    assert.equal(get('inputNum')(get('erosionShown')(erosion), 5), shown, units);
    const back = plain(get('erosionFromShown')({ mode: 'pressure' }, get('erosionShown')(erosion)));
    near(back.coefficient, 1e-11, units, 1e-25);
  }
});

test('the erosion note', () => {
  const get = nozzle('si');
  const note = get('erosionNoteText');
  const noz = (erosion) => ({ throat_d: 10 * mm, erosion });
  assert.equal(note(noz({ mode: 'rate', rate: 1e-4 }), { throat_d: 10 * mm, throat_d_end: 10.4 * mm }),
    'The throat opens from 10.0 mm to 10.4 mm over the burn, 4.0% wider.');
  assert.equal(note(noz({ mode: 'measured', end_d: 10 * mm }), { throat_d: 10 * mm, throat_d_end: 10 * mm }),
    'The measured throat is not larger than the starting throat, so there is no erosion to model.');
  assert.equal(note(noz({ mode: 'measured', end_d: 9 * mm }), null),
    'The measured throat is not larger than the starting throat, so there is no erosion to model.');
  assert.equal(note(noz({ mode: 'none' }), { throat_d: 10 * mm, throat_d_end: 11 * mm }), '');
  assert.equal(note(noz({ mode: 'measured', end_d: 11 * mm }), null), '');
});

test('switching to starting Kn after a simulation, then to a fixed throat, on the card', async () => {
  const page = await designPage(motor([grain(0.05, 0.1)]));
  page.S.sim = { summary: { peak_kn: 312.4, initial_kn: 187.6, throat_d: 0.5 * 0.0254 } };
  page.get('renderNozzle()');
  const sizing = page.$('noz-sizing');
  assert.equal(sizing.value, 'peak_kn');
  assert.equal(page.$('noz-throat').disabled, true);
  assert.equal(page.$('noz-throat').value, '0.5', 'the sized throat of the last simulation');
  sizing.value = 'initial_kn';
  fire(page, sizing, 'change');
  assert.deepEqual(plain(page.S.motor.nozzle.sizing), { mode: 'initial_kn', value: 188 });
  assert.equal(page.$('noz-target-label').textContent, 'Target starting Kn');
  assert.equal(page.$('noz-target').value, '188');
  sizing.value = 'fixed';
  fire(page, sizing, 'change');
  assert.equal(page.$('noz-throat').disabled, false);
  assert.equal(page.$('noz-target-wrap').hidden, true);
  near(page.S.motor.nozzle.throat_d, 0.5 * 0.0254, 'fixed throat');
  assert.equal(page.S.undo.length, 2);
  assert.equal(page.S.dirty, true);
});

test('typed nozzle values: efficiency held and shown back, pressure target in Pa, nothing for a bad text', async () => {
  const page = await designPage(motor([grain(0.05, 0.1)]));
  const eff = page.$('noz-eff');
  eff.focus();
  type(page, eff, '150');
  assert.equal(page.S.motor.nozzle.efficiency, 1);
  fire(page, eff, 'change');
  assert.equal(eff.value, '100');
  type(page, eff, '0');
  assert.equal(page.S.motor.nozzle.efficiency, 0.01);
  assert.equal(page.$('noz-summary').textContent, '(1%, 15° cone)');

  const sizing = page.$('noz-sizing');
  sizing.value = 'peak_pressure';
  fire(page, sizing, 'change');
  assert.equal(page.$('noz-target-label').textContent, 'Target peak pressure (psi)');
  assert.equal(page.$('noz-target').value, '800', '80% of the 1000 psi limit');
  type(page, page.$('noz-target'), '750');
  near(page.S.motor.nozzle.sizing.value, 750 * 6894.757293168, 'target in Pa', 1e-6);
  type(page, page.$('noz-target'), '-3');
  type(page, page.$('noz-target'), '');
  near(page.S.motor.nozzle.sizing.value, 750 * 6894.757293168, 'ignored targets', 1e-6);

  type(page, page.$('noz-exit'), '1.25');
  near(page.S.motor.nozzle.exit_d, 1.25 * 0.0254, 'exit in metres');
});

test('the erosion box per mode, in SI', async () => {
  const page = await designPage(motor([grain(0.05, 0.1)]), { units: 'si' });
  page.S.sim = { summary: { throat_d: 10 * mm, throat_d_end: 10 * mm, burn_time: 2, avg_pressure: 3e6 } };
  const select = page.$('noz-erosion');
  assert.equal(page.$('noz-erosion-wrap').hidden, true);
  select.value = 'rate';
  fire(page, select, 'change');
  assert.equal(page.$('noz-erosion-wrap').hidden, false);
  assert.equal(page.$('noz-erosion-label').textContent, 'Rate the diameter grows (mm/s)');
  assert.equal(page.$('noz-erosion-value').value, '0.25');
  assert.equal(page.$('noz-summary').textContent, '(95%, 15° cone, throat erodes)');
  select.value = 'measured';
  fire(page, select, 'change');
  assert.equal(page.$('noz-erosion-label').textContent, 'Throat after firing (mm)');
  assert.equal(page.$('noz-erosion-value').value, '10.5');
  type(page, page.$('noz-erosion-value'), '10');
  near(page.S.motor.nozzle.erosion.end_d, 0.01, 'measured throat in metres');
  assert.equal(page.$('noz-erosion-note').textContent, 'The measured throat is not larger than the starting throat, so there is no erosion to model.');
  type(page, page.$('noz-erosion-value'), '-1');
  near(page.S.motor.nozzle.erosion.end_d, 0.01, 'a negative value is ignored');
});

test('limits: shown in display units, typed back in SI; the name box marks the design dirty without a simulation', async () => {
  const page = await designPage(motor([grain(0.05, 0.1)]), { units: 'si' });
  assert.equal(page.$('lim-pressure').value, '6.895');
  assert.equal(page.document.querySelector('#limits-card [data-q="pressure"]').textContent, 'Max pressure (MPa)');
  assert.equal(page.$('lim-summary').textContent, '(port/throat 2.0, normal)');
  type(page, page.$('lim-pressure'), '5.5');
  near(page.S.motor.limits.max_pressure, 5.5e6, 'max pressure', 1e-6);
  type(page, page.$('lim-flux'), '500');
  assert.equal(page.S.motor.limits.max_mass_flux, 500);
  type(page, page.$('lim-pt'), '1.5');
  assert.equal(page.$('lim-summary').textContent, '(port/throat 1.5, normal)');
  const res = page.$('lim-res');
  res.value = 'fine';
  fire(page, res, 'change');
  assert.equal(page.S.motor.limits.resolution, 'fine');
  assert.equal(page.$('lim-summary').textContent, '(port/throat 1.5, fine)');
  assert.equal(page.S.undo.length, 4);

  page.S.dirty = false;
  const name = page.$('motor-name');
  type(page, name, 'Heavy hauler');
  assert.equal(page.S.motor.name, 'Heavy hauler');
  assert.equal(page.S.dirty, true);
  assert.equal(page.document.title, '• Heavy hauler — Ketterly');
  type(page, name, '');
  assert.equal(page.document.title, '• Ketterly — Ketterly');
  assert.equal(page.S.undo.length, 5, 'typing the name makes one undo point');
});

test('the Model card view buttons set the view and ask for the meshes again, once per click', async () => {
  const page = await designPage(motor([grain(0.05, 0.1)]));
  const asked = [];
  page.window.scheduleMeshes = (refit) => asked.push(refit);
  page.get('bindDesignInputs()');  // a second binding adds nothing
  page.document.querySelector('#view-mode button[data-mode="cutaway"]').click();
  assert.equal(page.S.viewMode, 'cutaway');
  assert.deepEqual(asked, [true]);
  const selected = [...page.document.querySelectorAll('#view-mode button[aria-selected="true"]')].map((b) => b.dataset.mode);
  assert.deepEqual(selected, ['cutaway']);
});
