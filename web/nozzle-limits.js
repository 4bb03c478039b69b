// The Nozzle and Limits cards of the Design page, and the binding of their
// boxes, the motor name box and the Model card's view buttons. Values are held
// in SI in S.motor; each edit records an undo point (keyed by its box for
// typed values), changes the record, then calls changed().
import { PSI_PA, U, fromDisp, toDisp, unitSystem } from './units.js';
import { fmt, fqu, inputNum, setInput } from './format.js';
import { $ } from './base.js';
import { registerPart, tellParts } from './parts.js';
import { S, beforeChange, changed, setDirty } from './design-state.js';

// Targets used when a sizing mode is picked before any simulation result.
const DEFAULT_START_KN = 200;
const DEFAULT_PEAK_KN = 250;
// Without a simulation, a throat that erodes is started as if the motor ran
// this long at this average pressure.
const DEFAULT_BURN_S = 2;
const DEFAULT_AVG_PRESSURE_PA = 3e6;
const EROSION_START_GROWTH = 0.05;

const SIZING_TARGET_LABELS = {
  peak_pressure: () => 'Target peak pressure (' + U('pressure').u + ')',
  initial_kn: () => 'Target starting Kn',
  peak_kn: () => 'Target peak Kn',
};

// The last simulation's summary, or null.
function lastSimSummary() {
  return (S.sim && S.sim.summary) || null;
}

function isPositiveNumber(x) {
  return typeof x === 'number' && Number.isFinite(x) && x > 0;
}

// The human scale of the pressure-mode erosion coefficient: the burn-rate unit
// per 1000 psi in imperial units, per MPa in SI.
function erosionScale() {
  const rate = U('rate').u;
  return unitSystem() === 'si' ? { pa: 1e6, label: rate + ' per MPa' } : { pa: 1000 * PSI_PA, label: rate + ' per 1000 psi' };
}

// Switching the throat sizing keeps the motor where the last simulation (its
// summary s, or null) put it.
function applySizingMode(motor, mode, s) {
  const nozzle = motor.nozzle;
  if (mode === 'fixed') {
    if (s && isPositiveNumber(s.throat_d)) nozzle.throat_d = s.throat_d;
    nozzle.sizing = { mode: 'fixed' };
  } else if (mode === 'peak_pressure') {
    nozzle.sizing = { mode, value: s && isPositiveNumber(s.peak_pressure) ? s.peak_pressure : 0.8 * motor.limits.max_pressure };
  } else if (mode === 'initial_kn') {
    nozzle.sizing = { mode, value: s && isPositiveNumber(s.initial_kn) ? Math.round(s.initial_kn) : DEFAULT_START_KN };
  } else if (mode === 'peak_kn') {
    nozzle.sizing = { mode, value: s && isPositiveNumber(s.peak_kn) ? Math.round(s.peak_kn) : DEFAULT_PEAK_KN };
  }
  return nozzle;
}

// A new throat-erosion mode starts at a value that opens the throat by about
// 5 % by burnout.
function applyErosionMode(nozzle, mode, s) {
  const d0 = s && isPositiveNumber(s.throat_d) ? s.throat_d : nozzle.throat_d;
  const grow = EROSION_START_GROWTH * d0;
  const t = s && isPositiveNumber(s.burn_time) ? s.burn_time : DEFAULT_BURN_S;
  const integral = (s ? s.avg_pressure : DEFAULT_AVG_PRESSURE_PA) * t;
  if (mode === 'rate') nozzle.erosion = { mode, rate: grow / t };
  else if (mode === 'pressure') nozzle.erosion = { mode, coefficient: integral > 0 ? grow / integral : 1e-11 };
  else if (mode === 'measured') nozzle.erosion = { mode, end_d: d0 + grow };
  else nozzle.erosion = { mode: 'none' };
  return nozzle;
}

function erosionMode(nozzle) {
  return (nozzle.erosion && nozzle.erosion.mode) || 'none';
}

// The efficiency typed as a percentage, held as a fraction in 0.01..1.
export function efficiencyFromPercent(percent) {
  return Math.min(1, Math.max(0.01, percent / 100));
}

// The erosion box's number in display units, and back to SI.
function erosionShown(erosion) {
  switch (erosion.mode) {
    case 'rate': return toDisp('rate', erosion.rate);
    case 'pressure': return toDisp('rate', erosion.coefficient * erosionScale().pa);
    case 'measured': return toDisp('len', erosion.end_d);
    default: return NaN;
  }
}

function erosionFromShown(erosion, shown) {
  switch (erosion.mode) {
    case 'rate': erosion.rate = fromDisp('rate', shown); break;
    case 'pressure': erosion.coefficient = fromDisp('rate', shown) / erosionScale().pa; break;
    case 'measured': erosion.end_d = fromDisp('len', shown); break;
    default: break;
  }
  return erosion;
}

// The note under the erosion box, with s the last simulation summary.
function erosionNoteText(nozzle, s) {
  const mode = erosionMode(nozzle);
  if (mode !== 'none' && s && s.throat_d_end > s.throat_d) {
    return 'The throat opens from ' + fqu('len', s.throat_d) + ' to ' + fqu('len', s.throat_d_end) + ' over the burn, '
      + fmt(100 * (s.throat_d_end / s.throat_d - 1), 1) + '% wider.';
  }
  const start = s && isPositiveNumber(s.throat_d) ? s.throat_d : nozzle.throat_d;
  if (mode === 'measured' && nozzle.erosion.end_d <= start) {
    return 'The measured throat is not larger than the starting throat, so there is no erosion to model.';
  }
  return '';
}

function nozzleSummaryText(nozzle) {
  return '(' + fmt(nozzle.efficiency * 100, 0) + '%, ' + fmt(nozzle.div_half_angle, 0) + '° cone'
    + (erosionMode(nozzle) !== 'none' ? ', throat erodes' : '') + ')';
}

function limitsSummaryText(limits) {
  return '(port/throat ' + fmt(limits.min_port_throat, 1) + ', ' + limits.resolution + ')';
}

// ---------------------------------------------------------------------------
// Drawing.

function nlSetText(id, text) {
  const node = $(id);
  if (node) node.textContent = text;
}

function nlSelectValue(id, value) {
  const select = $(id);
  if (select && document.activeElement !== select) select.value = value;
}

function renderNozzle() {
  const nozzle = S.motor && S.motor.nozzle;
  if (!nozzle) return;
  const mode = (nozzle.sizing && nozzle.sizing.mode) || 'fixed';
  const s = lastSimSummary();
  nlSelectValue('noz-sizing', mode);
  const wrap = $('noz-target-wrap');
  if (wrap) wrap.hidden = mode === 'fixed';
  if (mode !== 'fixed') {
    nlSetText('noz-target-label', SIZING_TARGET_LABELS[mode] ? SIZING_TARGET_LABELS[mode]() : '');
    setInput($('noz-target'), mode === 'peak_pressure' ? 'pressure' : null, nozzle.sizing.value);
  }
  const throat = $('noz-throat');
  if (throat) {
    throat.disabled = mode !== 'fixed';
    throat.title = mode === 'fixed' ? 'Throat diameter.' : 'Worked out from the target; switch Throat to Fixed diameter to type one.';
    const shown = mode !== 'fixed' && s && isPositiveNumber(s.throat_d) ? s.throat_d : nozzle.throat_d;
    setInput(throat, 'len', shown);
  }
  setInput($('noz-exit'), 'len', nozzle.exit_d);
  setInput($('noz-eff'), null, nozzle.efficiency * 100);
  setInput($('noz-angle'), null, nozzle.div_half_angle);
  nlSetText('noz-summary', nozzleSummaryText(nozzle));
  renderErosionSetting();
}

function renderErosionSetting() {
  const nozzle = S.motor && S.motor.nozzle;
  if (!nozzle) return;
  const mode = erosionMode(nozzle);
  nlSelectValue('noz-erosion', mode);
  const wrap = $('noz-erosion-wrap');
  if (wrap) wrap.hidden = mode === 'none';
  const box = $('noz-erosion-value');
  if (mode === 'rate') {
    nlSetText('noz-erosion-label', 'Rate the diameter grows (' + U('rate').u + ')');
    if (box) box.title = 'How fast the throat diameter grows, on average.';
  } else if (mode === 'pressure') {
    nlSetText('noz-erosion-label', 'Growth (' + erosionScale().label + ')');
    if (box) box.title = 'The diameter grows at this rate for each unit of chamber pressure, as openMotor models it.';
  } else if (mode === 'measured') {
    nlSetText('noz-erosion-label', 'Throat after firing (' + U('len').u + ')');
    if (box) box.title = 'The throat diameter you measured after the firing. Ketterly works out the erosion that takes the throat from its starting size to this.';
  }
  if (box && mode !== 'none' && document.activeElement !== box) {
    const decimals = mode === 'pressure' ? Math.max(5, U('rate').d) : U(mode === 'measured' ? 'len' : 'rate').d;
    box.value = inputNum(erosionShown(nozzle.erosion), decimals);
  }
  nlSetText('noz-erosion-note', erosionNoteText(nozzle, lastSimSummary()));
}

function renderLimits() {
  const limits = S.motor && S.motor.limits;
  if (!limits) return;
  setInput($('lim-flux'), 'flux', limits.max_mass_flux);
  setInput($('lim-pressure'), 'pressure', limits.max_pressure);
  setInput($('lim-pt'), null, limits.min_port_throat);
  setInput($('lim-amb'), 'pressure', limits.ambient_pressure);
  nlSelectValue('lim-res', limits.resolution || 'normal');
  nlSetText('lim-summary', limitsSummaryText(limits));
}

// ---------------------------------------------------------------------------
// Binding, once at start-up.

// A typed number of box `id`: ignored unless finite and accepted by `ok`;
// otherwise an undo point keyed by the box, the change, then changed().
function bindTyped(id, store, ok = () => true) {
  const box = $(id);
  if (!box) return;
  box.addEventListener('input', () => {
    const text = box.value.trim();
    const shown = text === '' ? NaN : Number(text);
    if (!Number.isFinite(shown) || !ok(shown) || !S.motor) return;
    beforeChange(id);
    store(shown);
    changed();
  });
}

function bindNozzle() {
  const nozzle = () => S.motor.nozzle;
  const sizing = $('noz-sizing');
  if (sizing) {
    sizing.addEventListener('change', () => {
      if (!S.motor) return;
      beforeChange();
      applySizingMode(S.motor, sizing.value, lastSimSummary());
      renderNozzle();
      changed();
    });
  }
  bindTyped('noz-target', (v) => {
    nozzle().sizing.value = nozzle().sizing.mode === 'peak_pressure' ? fromDisp('pressure', v) : v;
  }, (v) => v > 0);
  bindTyped('noz-throat', (v) => { nozzle().throat_d = fromDisp('len', v); });
  bindTyped('noz-exit', (v) => { nozzle().exit_d = fromDisp('len', v); });
  bindTyped('noz-eff', (v) => {
    nozzle().efficiency = efficiencyFromPercent(v);
    renderNozzle();
  });
  bindTyped('noz-angle', (v) => {
    nozzle().div_half_angle = v;
    renderNozzle();
  });
  // A clamped efficiency shows what was kept once the box is left.
  const eff = $('noz-eff');
  if (eff) eff.addEventListener('change', () => { if (S.motor) eff.value = inputNum(nozzle().efficiency * 100, 0); });
  const erosion = $('noz-erosion');
  if (erosion) {
    erosion.addEventListener('change', () => {
      if (!S.motor) return;
      beforeChange();
      applyErosionMode(nozzle(), erosion.value, lastSimSummary());
      renderNozzle();
      changed();
    });
  }
  bindTyped('noz-erosion-value', (v) => {
    erosionFromShown(nozzle().erosion, v);
    renderErosionSetting();
  }, (v) => v >= 0 && erosionMode(S.motor.nozzle) !== 'none');
}

function bindLimits() {
  const limits = () => S.motor.limits;
  bindTyped('lim-flux', (v) => { limits().max_mass_flux = fromDisp('flux', v); });
  bindTyped('lim-pressure', (v) => {
    limits().max_pressure = fromDisp('pressure', v);
    tellParts('limitTyped');
  });
  bindTyped('lim-pt', (v) => {
    limits().min_port_throat = v;
    renderLimits();
  });
  bindTyped('lim-amb', (v) => { limits().ambient_pressure = fromDisp('pressure', v); });
  const res = $('lim-res');
  if (res) {
    res.addEventListener('change', () => {
      if (!S.motor) return;
      beforeChange();
      limits().resolution = res.value;
      renderLimits();
      changed();
    });
  }
}

// The motor's name is not part of what is simulated.
function bindMotorName() {
  const box = $('motor-name');
  if (!box) return;
  box.addEventListener('input', () => {
    if (!S.motor) return;
    beforeChange('name');
    S.motor.name = box.value;
    setDirty(true);
    document.title = '• ' + (box.value || 'Ketterly') + ' — Ketterly';
  });
}

function bindDesignInputs() {
  if (!document.body || document.body.dataset.designInputsBound) return;
  document.body.dataset.designInputsBound = '1';
  bindNozzle();
  bindLimits();
  bindMotorName();
}

registerPart('nozzle-limits', {
  bind: bindDesignInputs,
  render: () => {
    renderNozzle();
    renderLimits();
  },
  simulated: renderNozzle,
});
