// The Design page's simulation and results: the design is simulated again a
// short moment after the last edit, only the newest answer is shown, and the
// Results card, the flux chart and the views that read the answer are redrawn.
import { U, toDisp } from './units.js';
import { MISSING_TEXT, fmt, fq, fqu } from './format.js';
import { $, cssVar, el, invoke } from './base.js';
import { askParts, registerPart, tellParts } from './parts.js';
import { S, deepCopy, stackLengthOf } from './design-state.js';
import { lineChart } from './chart.js';
import { showView } from './shell.js';
import { P, predictionShowsErosion } from './prediction-state.js';
import { EI } from './erosive-inputs.js';
import { errorText } from './file-faults.js';
import { TIMERS, afterPaint, cancelLater, later } from './timers.js';

// A run starts this long after the last edit, so a burst of typing makes one run.
export const SIM_DELAY_MS = 180;
// Peak flux earlier than this reads "at ignition".
const IGNITION_S = 0.02;
// An erosion line's change is shown from this many percent, and counts as worse from WORSE_PC.
const ARROW_PC = 0.5;
const WORSE_PC = 5;
// The erosion note turns into a warning from this share of the flux limit.
const FLUX_WARN_SHARE = 0.7;
const FLUX_CHART_HEIGHT = 240;

// The pending run.
export const SIM = {
  timer: null,
};

const TILE_TIPS = {
  'Motor': 'The motor class letter and average thrust, worked out from the total impulse shown below it.',
  'Peak mass flux': 'The highest mass flux anywhere in the core at any moment of the burn, against the limit. Above the limit, erosive burning is likely toward the nozzle end.',
  'Peak pressure': 'The highest chamber pressure during the burn, against the casing limit.',
  'Kn': 'Burning area over throat area at ignition, with its peak during the burn. Kn sets the chamber pressure.',
  'Burn time': 'Time from ignition until the propellant is used up, with the average thrust over that time.',
  'Propellant': 'Mass of propellant in the grains, and how much of the casing bore it fills (volume loading).',
  'Throat': 'Throat diameter: sized to hold the nozzle\'s target, or as entered when the throat is Fixed.',
  'Port / throat': 'Aft port area over throat area at ignition. Below the minimum, the flow can choke in the port.',
  'Delivered Isp': 'Specific impulse after the c* and nozzle efficiencies, with the peak thrust.',
  'Delivered c*': 'Characteristic velocity after the c* efficiency: how much chamber pressure each kg/s of propellant gas makes against a given throat.',
  'Burn rate at the pressure limit': 'The burn rate a·Pⁿ at the casing\'s pressure limit.',
  'Kn at the pressure limit': 'The Kn that would give exactly the pressure limit with this propellant. Design under it.',
};

const ERO_LINE_TIP = 'The same number from the prediction with erosive burning. The large figure above leaves erosion out.';

function resultsNode(id) {
  return globalThis.document ? document.getElementById(id) : null;
}

function setSimStatus(text) {
  const line = resultsNode('status');
  if (line) line.textContent = text;
}

function markResultsStale(stale) {
  const card = resultsNode('results-card');
  if (card) card.classList.toggle('stale', stale);
}

export function scheduleSim() {
  cancelLater(SIM.timer);
  setSimStatus('Simulating…');
  markResultsStale(true);
  S.simPending = true;
  SIM.timer = later(() => {
    SIM.timer = null;
    return runSim();
  }, SIM_DELAY_MS);
}

async function runSim() {
  if (!S.motor) {
    setSimStatus('');
    markResultsStale(false);
    S.simPending = false;
    return;
  }
  const seq = ++S.seq;
  const motor = deepCopy(S.motor);
  const started = TIMERS.clock.now();
  let answer = null;
  let failure = null;
  try {
    answer = await invoke('simulate', { motor });
  } catch (error) {
    failure = errorText(error);
  }
  if (seq !== S.seq) return;  // a newer run owns the screen
  if (failure == null) {
    S.sim = answer;
    S.simError = null;
    setSimStatus(((TIMERS.clock.now() - started) / 1000).toFixed(2) + ' s');
  } else {
    S.sim = null;
    S.simError = failure;
    setSimStatus('');
  }
  markResultsStale(false);
  S.simPending = false;
  // The tiles first, painted before every other part that reads the answer
  // draws: the flux chart, the Nozzle card, the Burn page, the 3D model.
  renderResults();
  afterPaint(() => {
    if (seq === S.seq) tellParts('simulated');
  });
}

// ---- Words of the verdict ----

function simLimits() {
  return (S.motor && S.motor.limits) || {};
}

function sizingMode(motor) {
  const sizing = motor && motor.nozzle && motor.nozzle.sizing;
  return (sizing && sizing.mode) || 'fixed';
}

// What to do about Kn, which follows how the throat is sized.
function knAdvice(mode) {
  if (mode === 'peak_pressure') return 'lower the target pressure';
  if (mode === 'fixed') return 'use a larger throat';
  return 'lower the target Kn';
}

function sentence(text) {
  return text.charAt(0).toUpperCase() + text.slice(1) + '.';
}

function largestGrainOd(motor) {
  return Math.max(0, ...((motor && motor.grains) || []).map((g) => g.od || 0));
}

function fluxWhen(t) {
  return t < IGNITION_S ? 'at ignition' : 'at ' + fmt(t, 2) + ' s';
}

// The live erosive prediction, when the research tools are there and hold one.
function simPrediction() {
  const p = askParts('livePrediction');
  return p && p.summary ? p : null;
}

// "{code} {name}" of a method, else its code, else a general word.
function methodLabel(code) {
  const entry = Array.isArray(P.methods) ? P.methods.find((m) => m.code === code) : null;
  if (entry && entry.name) return entry.code + ' ' + entry.name;
  return code || 'an erosive method';
}

// Which limits the live prediction's peaks go past: one test for the verdict
// and the tiles, so the verdict never reads well beside a red erosion line.
function predictionOverLimits(pred, limits) {
  const p = pred ? pred.summary : null;
  return {
    flux: Boolean(p) && p.peak_flux > limits.max_mass_flux,
    pressure: Boolean(p) && p.peak_pressure > limits.max_pressure,
  };
}

// The limits the design breaks, each {what, hint}.
function limitProblems(s, motor, pred) {
  const limits = (motor && motor.limits) || {};
  const advice = knAdvice(sizingMode(motor));
  const problems = [];
  if (!s.flux_ok) {
    const what = 'Mass flux reaches ' + fqu('flux', s.peak_flux) + ' (limit ' + fq('flux', limits.max_mass_flux) + '), ' +
      fqu('len', s.peak_flux_z, -1) + ' from the head end ' + fluxWhen(s.peak_flux_t) + '.';
    const port = s.min_aft_port_d > 0 ? s.min_aft_port_d : 0;
    const od = largestGrainOd(motor);
    let hint;
    if (port > 0 && port >= 0.9 * od) {
      hint = 'At the nozzle end the flux depends only on the pressure and the port. Holding the limit there needs an aft port of ' +
        fqu('len', port) + ', too close to the ' + fqu('len', od) + ' grain, so no core shape can meet it: ' + advice +
        ', or use a larger motor diameter.';
    } else {
      hint = 'Erosive burning is likely there. ' +
        (port > 0 ? 'At the nozzle end the flux depends only on the pressure and the port: holding the limit needs an aft port of at least ' +
          fqu('len', port) + ' across (equivalent round). ' : '') +
        'Widen the core toward the nozzle end, or let Studies find a shape.';
    }
    problems.push({ what, hint });
  }
  if (!s.pressure_ok) {
    problems.push({
      what: 'Chamber pressure peaks at ' + fqu('pressure', s.peak_pressure) + ' (limit ' + fq('pressure', limits.max_pressure) + ').',
      hint: sentence(advice),
    });
  }
  const over = predictionOverLimits(pred, limits);
  if (over.flux) {
    problems.push({
      what: 'With erosive burning (' + methodLabel(pred.method) + '), mass flux reaches ' + fqu('flux', pred.summary.peak_flux) +
        ' (limit ' + fq('flux', limits.max_mass_flux) + ').',
      hint: (s.flux_ok ? 'The standard simulation is under the limit because it leaves erosion out. ' : '') +
        'Widen the core toward the nozzle end, or let Studies find a shape.',
    });
  }
  if (over.pressure) {
    problems.push({
      what: 'With erosive burning (' + methodLabel(pred.method) + '), chamber pressure peaks at ' + fqu('pressure', pred.summary.peak_pressure) +
        ' (limit ' + fq('pressure', limits.max_pressure) + ').',
      hint: s.pressure_ok
        ? 'The standard simulation is under the limit because it leaves erosion out. Widen the core toward the nozzle end, or use a larger throat.'
        : sentence(advice),
    });
  }
  if (!s.port_throat_ok) {
    problems.push({
      what: 'Port-to-throat starts at ' + fmt(s.initial_port_throat, 2) + ' (minimum ' + fmt(limits.min_port_throat, 1) + ').',
      hint: 'Widen the core at the nozzle end, or use a smaller throat.',
    });
  }
  return problems;
}

function verdictHeading(count) {
  return count === 1 ? 'Outside a limit' : 'Outside ' + count + ' limits';
}

// ---- Tiles ----

// The motor class letter and rounded average thrust, as the native side writes it.
function motorDesignation(totalImpulse, avgThrust) {
  if (!(totalImpulse > 0)) return '';
  const places = totalImpulse > 2.5 ? Math.min(25, Math.ceil(Math.log2(totalImpulse / 2.5))) : 0;
  const thrust = Number.isFinite(avgThrust) ? Math.sign(avgThrust) * Math.round(Math.abs(avgThrust)) : 0;
  return String.fromCharCode(65 + places) + String(thrust === 0 ? 0 : thrust);
}

// The change of an erosion line against the standard number, and how it reads.
function eroChange(std, pred, worse = 0, bad = false) {
  const pc = std === 0 ? 0 : 100 * (pred - std) / std;
  const mag = Math.abs(pc);
  let arrow = '';
  // Whole percents: fmt would keep three figures of a change below 1%.
  const shown = fmt(Math.max(1, Math.round(mag)), 0) + '%';
  if (mag >= ARROW_PC - 1e-9) arrow = (pc > 0 ? ' ▲' : ' ▼') + shown;
  const isWorse = Boolean(bad) || (worse !== 0 && Math.sign(pc) === Math.sign(worse) && mag >= WORSE_PC - 1e-9);
  return { pc, arrow, worse: isWorse };
}

function eroLine(text, std, pred, worse = 0, bad = false) {
  const change = eroChange(std, pred, worse, bad);
  return el('div', { class: change.worse ? 'ero worse' : 'ero', title: ERO_LINE_TIP }, 'with erosion: ' + text + change.arrow);
}

export function tile(title, value, unit, sub, extra, ero) {
  return el('div', { class: extra ? 'tile ' + extra : 'tile', title: TILE_TIPS[title] || null },
    el('div', { class: 'k' }, title),
    el('div', { class: 'v' }, value, unit ? el('span', { class: 'u' }, ' ' + unit) : null),
    sub ? el('div', { class: 's' }, sub) : null,
    ero || null);
}

function peakOf(steps, key) {
  let peak = 0;
  for (const step of steps || []) if (Number.isFinite(step[key]) && step[key] > peak) peak = step[key];
  return peak;
}

function throatSub(s, motor) {
  if (s.throat_d_end > s.throat_d * (1 + 1e-6)) return 'erodes to ' + fqu('len', s.throat_d_end);
  return sizingMode(motor) !== 'fixed' ? 'sized for the target' : 'as entered';
}

function resultTiles(s, motor, pred) {
  const limits = (motor && motor.limits) || {};
  const p = pred ? pred.summary : null;
  const pAvg = p && p.burn_time > 0 ? p.total_impulse / p.burn_time : 0;
  const over = predictionOverLimits(pred, limits);
  const pressureGood = s.pressure_ok && !over.pressure;
  return [
    tile('Motor', s.designation || MISSING_TEXT, null, fmt(s.total_impulse, 0) + ' N·s total impulse', 'hero wide',
      p && eroLine(motorDesignation(p.total_impulse, pAvg) + ', ' + fmt(p.total_impulse, 0) + ' N·s', s.total_impulse, p.total_impulse)),
    tile('Peak mass flux', fq('flux', s.peak_flux), U('flux').u, 'limit ' + fq('flux', limits.max_mass_flux), s.flux_ok ? 'good' : 'bad',
      p && eroLine(fqu('flux', p.peak_flux), s.peak_flux, p.peak_flux, 1, over.flux)),
    tile('Peak pressure', fq('pressure', s.peak_pressure), U('pressure').u, 'limit ' + fq('pressure', limits.max_pressure), pressureGood ? 'good' : 'bad',
      p && eroLine(fqu('pressure', p.peak_pressure), s.peak_pressure, p.peak_pressure, 1, over.pressure)),
    tile('Kn', fmt(s.initial_kn, 0), null, 'start · peak ' + fmt(s.peak_kn, 0), null),
    tile('Burn time', fmt(s.burn_time, 2), 's', 'avg thrust ' + fmt(s.avg_thrust, 0) + ' N', null,
      p && eroLine(fmt(p.burn_time, 2) + ' s, ' + fmt(pAvg, 0) + ' N avg', s.burn_time, p.burn_time)),
    tile('Propellant', fq('mass', s.propellant_mass), U('mass').u, fmt(s.volume_loading * 100, 0) + '% of the bore', null),
    tile('Throat', fq('len', s.throat_d), U('len').u, throatSub(s, motor), null),
    tile('Port / throat', fmt(s.initial_port_throat, 2), null, 'at the nozzle end, at ignition', s.port_throat_ok ? null : 'bad'),
    tile('Delivered Isp', fmt(s.isp, 0), 's', 'peak thrust ' + fmt(s.peak_thrust, 0) + ' N', null,
      p && (() => {
        const pPeak = peakOf(pred.steps, 'thrust');
        return eroLine('peak thrust ' + fmt(pPeak, 0) + ' N', s.peak_thrust, pPeak);
      })()),
  ];
}

// ---- Warnings ----

// Lengths in the native texts are written in millimetres; they are shown in
// the display unit with one decimal fewer than usual.
export function inUnits(text) {
  return String(text).replace(/(?<![\d.])(-?\d+(?:\.\d+)?) mm\b/g, (_, number) => fqu('len', Number(number) / 1000, -1));
}

function isExamplePropellant(motor) {
  return Boolean(motor && motor.propellant && motor.propellant.source === 'Ketterly example');
}

function warningLines(s, motor) {
  const lines = [];
  if (isExamplePropellant(motor)) {
    lines.push(el('div', { class: 'warn-line' },
      el('b', null, 'Example propellant. '),
      'These results are for "' + (motor.propellant.name || '') + '", not yours. Press ',
      el('a', { href: '#', class: 'link', title: 'Pick your propellant from the library, or open one', onclick: (event) => {
        event.preventDefault();
        tellParts('pickPropellant');
      } }, 'Change…'),
      ' on the Propellant card to use yours.'));
  }
  const warnings = (s && Array.isArray(s.warnings) ? s.warnings : []).map(String);
  if (warnings.length) lines.push(el('div', { class: 'warn-line' }, inUnits(warnings.join(' '))));
  return lines;
}

// ---- The card ----

export function renderResults() {
  if (!globalThis.document) return;
  const errorBox = $('error');
  const verdict = $('verdict');
  const tiles = $('tiles');
  const warnings = $('warnings');
  if (!errorBox || !verdict || !tiles || !warnings) return;
  const sim = S.sim;
  if (S.simError != null || !sim || !sim.summary) {
    verdict.hidden = true;
    warnings.hidden = true;
    tiles.replaceChildren();
    if (S.simError != null) {
      errorBox.replaceChildren(el('b', null, 'This design cannot be simulated'), ' ', S.simError);
      errorBox.hidden = false;
    } else {
      errorBox.hidden = true;
    }
    renderErosionNote(null);
    return;
  }
  errorBox.hidden = true;
  const s = sim.summary;
  const motor = S.motor;
  const pred = simPrediction();
  const problems = limitProblems(s, motor, pred);
  if (problems.length) {
    verdict.className = 'verdict bad';
    verdict.replaceChildren(el('b', null, verdictHeading(problems.length)),
      el('ul', { class: 'problems' }, problems.map((p) => el('li', null, el('span', { class: 'what' }, p.what), ' ', el('span', { class: 'hint' }, p.hint)))));
  } else {
    const limit = simLimits().max_mass_flux;
    verdict.className = 'verdict ok';
    verdict.replaceChildren(el('b', null, pred ? 'Within every limit, with and without erosive burning' : 'Within every limit'),
      ' Mass flux peaks at ' + fqu('flux', s.peak_flux) + ', ' + fmt(limit > 0 ? Math.round(100 * s.peak_flux / limit) : NaN, 0) + '% of the limit.');
  }
  verdict.hidden = false;
  renderErosionNote(s);
  tiles.replaceChildren(...resultTiles(s, motor, pred));
  const lines = warningLines(sim, motor);
  warnings.replaceChildren(...lines);
  warnings.hidden = lines.length === 0;
}

// ---- The erosion note ----

function burnPageButton() {
  return el('button', { type: 'button', class: 'small', title: 'The prediction in full: along the core, the charts, the checklist and the inputs.', onclick: () => showView('burn') }, 'Burn page');
}

function stopButton(tip) {
  return el('button', { type: 'button', class: 'small', title: tip, onclick: () => tellParts('stopPrediction') }, 'Stop');
}

// The checklist of the erosive inputs, when it was made for this method and this propellant.
function currentChecklist(method) {
  if (!EI.data || EI.data.error || !EI.data.readiness) return null;
  const prop = JSON.stringify((S.motor && S.motor.propellant) || null);
  if (EI.data.readiness.method !== method || EI.forProp !== prop) return null;
  return EI.data;
}

function noteAction(entry) {
  if (!P.method || !entry || entry.computes === false) return null;
  const name = methodLabel(P.method);
  const checklist = currentChecklist(P.method);
  if (!checklist) tellParts('checkInputs');
  const missing = checklist ? Number(checklist.readiness.missing_count) || 0 : 0;
  if (missing > 0) {
    return el('button', { type: 'button', class: 'small primary',
      title: 'Go to the Erosive inputs panel on the Burn page, at the first thing this method still needs.',
      onclick: () => {
        showView('burn');
        later(() => tellParts('gotoMissingInput'), 300);
      } }, missing + (missing > 1 ? ' inputs' : ' input') + ' needed for ' + name + ' — show me');
  }
  return el('button', { type: 'button', class: 'small primary',
    title: 'Run the erosive prediction for this design and show its numbers under these. It stays on and follows your changes until you press Stop.',
    onclick: () => tellParts('runPrediction') }, 'Predict with erosion (' + name + ')');
}

// Which thrust curve the .eng file and the Skarrow motor carry, said the same
// way beside a prediction here and under the choice on the Export page.
export const EXPORT_CURVE_RULE = 'The .eng file and the Skarrow motor carry the thrust curve chosen on the Export page; until you choose, the curve last sent to Skarrow, else the erosive prediction when the design has one, else the standard simulation.';

export function renderErosionNote(s) {
  const box = resultsNode('erosion-note');
  if (!box) return;
  box.replaceChildren();
  box.className = 'ero-note';
  if (!s) {
    box.hidden = true;
    return;
  }
  box.hidden = false;
  const pred = simPrediction();
  const code = P.method;
  const entry = Array.isArray(P.methods) ? P.methods.find((m) => m.code === code) : null;
  const name = methodLabel(pred ? pred.method : code);
  const limit = simLimits().max_mass_flux;
  const r = limit > 0 ? s.peak_flux / limit : 0;
  if (pred) {
    box.append(el('b', null, 'Under each number: the same motor with erosive burning'),
      ' (' + name + '). An engineering estimate from an unverified method; confirm by static test. ' + EXPORT_CURVE_RULE + ' ');
    if (predictionShowsErosion(pred) && pred.summary.peak_pressure < s.peak_pressure) {
      box.append(el('div', { class: 'ero-lower' }, el('b', null, 'A lower peak pressure here is not good news. '),
        'Erosion is worst near the nozzle, so that end of the grain burns through first and the late rise in burning area never happens. The motor is in worse shape, not better.'));
    }
    box.append(burnPageButton(), ' ', stopButton('Stop predicting with erosion and show the standard simulation alone.'));
    return;
  }
  if (entry && entry.computes === false) {
    box.append(el('span', { class: 'muted' }, 'These numbers leave out erosive burning. ' + code +
      ' is provisional and Ketterly computes nothing for it; pick another method on the Burn page. '), burnPageButton());
    return;
  }
  if (P.busy || (P.live && !P.error)) {
    box.append(el('span', { class: 'muted' }, 'Predicting with erosive burning (' + name + ')…'));
    return;
  }
  if (P.error) {
    box.className = 'ero-note warn-note';
    box.append(el('b', null, 'The erosive prediction could not run. '), String(P.error), ' ', burnPageButton(), ' ',
      stopButton('Show the standard simulation alone.'));
    return;
  }
  const action = noteAction(entry);
  const percent = fmt(Math.round(100 * r), 0);
  if (r >= FLUX_WARN_SHARE) {
    box.className = 'ero-note warn-note';
    box.append(el('b', null, 'These numbers leave out erosive burning. '),
      'Mass flux reaches ' + percent + '% of your limit, where it can raise the pressure. ', action || burnPageButton());
  } else {
    box.append(el('span', { class: 'muted' }, 'These numbers leave out erosive burning; at ' + percent +
      '% of the flux limit it is unlikely to matter much. '), action || burnPageButton());
  }
}

// ---- The flux chart ----

// The three series of the flux chart in SI: at ignition, the worst per station, the limit.
function fluxSeries(sim, motor) {
  const stations = (sim && sim.stations) || [];
  const snapshots = (sim && sim.snapshots) || [];
  if (!stations.length || !snapshots.length) return null;
  const first = snapshots[0].flux || [];
  const worst = stations.map((_, i) => {
    let most = -Infinity;
    for (const snap of snapshots) {
      const v = snap.flux ? snap.flux[i] : undefined;
      if (typeof v === 'number' && v > most) most = v;
    }
    return Number.isFinite(most) ? most : null;
  });
  const limit = ((motor && motor.limits) || {}).max_mass_flux;
  return {
    ignition: [[0, 0], ...stations.map((z, i) => [z, typeof first[i] === 'number' ? first[i] : null])],
    worst: [[0, 0], ...stations.map((z, i) => [z, worst[i]])],
    limit: [[0, limit], [stackLengthOf(motor), limit]],
  };
}

export function renderFluxChart() {
  const box = resultsNode('flux-chart');
  const caption = resultsNode('flux-caption');
  if (!box) return;
  const series = S.simError == null ? fluxSeries(S.sim, S.motor) : null;
  if (!series) {
    box.replaceChildren();
    if (caption) caption.textContent = '';
    return;
  }
  const disp = (points) => points.map(([x, y]) => [toDisp('len', x), y == null ? null : toDisp('flux', y)]);
  const lenDecimals = U('len').d > 1 ? 1 : 0;
  const fluxDecimals = U('flux').d;
  lineChart(box, {
    height: FLUX_CHART_HEIGHT,
    xLabel: 'Distance from head end (' + U('len').u + ')',
    yLabel: 'Mass flux (' + U('flux').u + ')',
    fmtX: (x) => fmt(x, lenDecimals),
    fmtY: (y) => fmt(y, fluxDecimals),
    series: [
      { name: 'At ignition', color: cssVar('--series-1'), points: disp(series.ignition) },
      { name: 'Worst during the burn', color: cssVar('--series-2'), points: disp(series.worst) },
      { name: 'Limit', color: cssVar('--muted'), points: disp(series.limit) },
    ],
  });
  if (caption) caption.textContent = 'worst ' + fqu('flux', S.sim.summary.peak_flux);
}

registerPart('results', {
  render: renderResults,
  edited: scheduleSim,
  restored: scheduleSim,
  loaded: scheduleSim,
});
