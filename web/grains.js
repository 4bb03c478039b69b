// The Grains card of the Design page: the grain stack from the head end (top)
// to the nozzle end (bottom), each grain with its faces and its core sections.
// Every edit records an undo point, changes S.motor in SI, then calls
// changed(); structural edits redraw the card, typed ones leave the box being
// typed in alone.
import { U, fromDisp, toDisp } from './units.js';
import { fqu, inputNum, setInput } from './format.js';
import { $, el } from './base.js';
import { registerPart } from './parts.js';
import { S, beforeChange, changed, deepCopy, stackLengthOf } from './design-state.js';
import { titleHelpLinks } from './shell.js';
import { KIND_FIELDS, KIND_NAMES, WHOLE_GRAIN, fieldTip } from './grain-kinds.js';
import { shapeEditor, shapeIcon } from './core-shapes.js';

// The shape picker, in order.
const SHAPE_PICKS = [
  ['round', 'Plain round core. Tick Tapers to make it a cone, wider toward the nozzle end to even out the mass flux.'],
  ['star', 'Star core with straight-sided points: more burning area at ignition for a flatter thrust curve. It can leave slivers of propellant at burnout.'],
  ['finocyl', 'Round core with fins cut along it. The fins add burning area early and burn away, for a flatter thrust curve.'],
  ['moon', 'Round core set off the axis: a thick web on one side for a long burn. The core must still cover the axis.'],
  ['d_grain', 'A flat slot down the grain: the port is everything beyond the flat, out to the casing. It takes the whole grain.'],
  ['c_slot', 'A slot cut in from the casing toward the axis, as openMotor\'s C grain: its walls and bottom burn, and the slot is the port. It takes the whole grain.'],
  ['solid', 'No core: solid propellant, for an end burner. It burns only from its nozzle-end face; give the end a cone or drilled hole for more thrust at the start. Only at the head end of the first grain.'],
];

const GRAIN_COUNT_MIN = 2;
const GRAIN_COUNT_MAX = 40;

function zeroCoreDims() {
  return { core_d: 0, tip_d: 0, width: 0, offset: 0 };
}

function newCoreSection(length, kind, start, end) {
  return { length, kind, count: 0, start: { ...zeroCoreDims(), ...start }, end: end ? { ...zeroCoreDims(), ...end } : null };
}

// ---------------------------------------------------------------------------
// Edits of the record, free of the page so that they can be checked alone.

export function grainsIdentical(m) {
  const grains = (m && m.grains) || [];
  if (grains.length < 2) return false;
  const first = JSON.stringify(grains[0]);
  return grains.every((g) => JSON.stringify(g) === first);
}

// Sensible dimensions for a section that becomes `kind`, in a grain of outside diameter od.
function reshape(sec, kind, od) {
  sec.kind = kind;
  sec.count = kind === 'star' || kind === 'finocyl' ? 6 : 0;
  if (kind === 'solid') {
    sec.start = zeroCoreDims();
    sec.end = null;
    return sec;
  }
  const fit = (dims) => {
    // Leaving solid: a core that is not there yet gets a start.
    const core = dims && dims.core_d > 0 ? dims.core_d : 0.3 * od;
    const c = Math.min(core, 0.6 * od);
    const set = { core_d: c, tip_d: 0, width: 0, offset: 0 };
    if (kind === 'star') {
      set.core_d = 0.6 * c;
      set.tip_d = Math.min(1.5 * c, 0.8 * od);
    } else if (kind === 'finocyl') {
      set.tip_d = Math.min(2 * c, 0.8 * od);
      set.width = 0.2 * c;
    } else if (kind === 'moon') {
      set.offset = 0.15 * c;
    } else if (kind === 'd_grain') {
      set.offset = 0.15 * od;
    } else if (kind === 'c_slot') {
      set.width = 0.25 * od;
    }
    return set;
  };
  sec.start = fit(sec.start);
  if (sec.end) sec.end = fit(sec.end);
  return sec;
}

// Picking a shape for section si of grain g; false when it already has it.
function pickShape(g, si, kind) {
  const sec = g.sections[si];
  if (sec.kind === kind) return false;
  const whole = WHOLE_GRAIN.includes(kind) || WHOLE_GRAIN.includes(sec.kind);
  for (const target of whole ? g.sections : [sec]) reshape(target, kind, g.od);
  if (kind === 'solid') {
    g.inhibit_top = true;
    if (g.sections.every((s) => s.kind === 'solid')) g.inhibit_bottom = false;
  }
  return true;
}

// The burning end of an end burner: flat, cone or hole; null when the grain is
// not an end burner or its end is none of these.
function endShape(g) {
  const sections = g.sections || [];
  if (!sections.length || sections[0].kind !== 'solid') return null;
  if (sections.length === 1) return 'flat';
  if (sections.length !== 2 || sections[1].kind !== 'round') return null;
  const second = sections[1];
  if (second.end == null) return 'hole';
  return second.start && second.start.core_d === 0 ? 'cone' : null;
}

function setEndShape(g, shape) {
  const second = g.sections[1];
  const round = second && second.kind === 'round' ? second : null;
  const depth = round ? round.length : Math.min(0.6 * g.od, 0.3 * g.length);
  const across = round ? Math.max(round.start ? round.start.core_d || 0 : 0, round.end ? round.end.core_d || 0 : 0) : 0;
  g.inhibit_top = true;
  if (shape === 'flat') {
    g.sections = [newCoreSection(g.length, 'solid')];
    g.inhibit_bottom = false;
  } else if (shape === 'cone') {
    g.sections = [newCoreSection(g.length - depth, 'solid'), newCoreSection(depth, 'round', { core_d: 0 }, { core_d: across || 0.6 * g.od })];
  } else if (shape === 'hole') {
    g.sections = [newCoreSection(g.length - depth, 'solid'), newCoreSection(depth, 'round', { core_d: across || 0.3 * g.od })];
  }
  return g;
}

// A new section at the nozzle end: a copy of the last, starting where it ends,
// taking half its length (normalize gives it the rest).
function addSection(g) {
  const last = g.sections[g.sections.length - 1];
  const copy = deepCopy(last);
  copy.start = deepCopy(last.end || last.start);
  copy.end = null;
  last.length /= 2;
  copy.length = last.length;
  g.sections.push(copy);
  return g;
}

// Removes section si; its length goes to the one before it, or the next when it is the first.
function removeSection(g, si) {
  if (g.sections.length < 2) return g;
  const neighbour = si > 0 ? si - 1 : 1;
  g.sections[neighbour].length += g.sections[si].length;
  g.sections.splice(si, 1);
  return g;
}

// The count typed in the number-of-grains box: rounded and held to 2..40; a
// text that is not a number keeps the current count.
function grainCountFrom(text, current) {
  const v = typedNumber(text);
  if (!Number.isFinite(v)) return current;
  return Math.min(GRAIN_COUNT_MAX, Math.max(GRAIN_COUNT_MIN, Math.round(v)));
}

function typedNumber(text) {
  const trimmed = String(text == null ? '' : text).trim();
  return trimmed === '' ? NaN : Number(trimmed);
}

// ---------------------------------------------------------------------------
// Controls shared with the other pages.

// A number box showing `value` (SI) in the display unit of quantity q; each
// finite number typed reaches onSet in SI. attrs follow el(); a null min removes the bound.
function numInput(q, value, onSet, attrs = {}) {
  const box = el('input', { type: 'number', step: 'any', min: '0' });
  for (const [name, v] of Object.entries(attrs || {})) {
    if (v == null) box.removeAttribute(name);
    else if (v === false) continue;
    else if (name === 'class') box.className = v;
    else box.setAttribute(name, v === true ? '' : String(v));
  }
  box.value = q ? inputNum(toDisp(q, value), U(q).d) : inputNum(value, 0);
  box.addEventListener('input', () => {
    const v = typedNumber(box.value);
    if (!Number.isFinite(v)) return;
    onSet(q ? fromDisp(q, v) : v);
  });
  return box;
}

// A segmented choice: one button per [value, label]; the current one selected.
function segButtons(options, value, onPick, title) {
  const group = el('span', { class: 'seg', role: 'radiogroup', title });
  for (const [optionValue, label] of options) {
    const selected = optionValue === value;
    group.appendChild(el('button', {
      type: 'button',
      'aria-selected': selected ? 'true' : 'false',
      onclick: () => onPick(optionValue),
    }, label));
  }
  return group;
}

// ---------------------------------------------------------------------------
// The card.

// One edit: an undo point (keyed for typing), the change, then changed().
function grainEdit(key, change, structure = false) {
  beforeChange(key);
  change();
  changed(structure ? { structure: true } : {});
}

function lengthLabel(text, q) {
  return text + ' (' + U(q).u + ')';
}

function renderGrains() {
  const list = $('grain-list');
  if (!list) return;
  // A box typed in that redraws the card (a count of points) keeps the focus.
  const active = document.activeElement;
  const focusKey = active && list.contains(active) && active.dataset ? active.dataset.focus : null;
  list.textContent = '';
  const m = S.motor;
  const grains = (m && m.grains) || [];
  const identical = grainsIdentical(m);
  if (S.together && !identical) S.together = false;
  const together = S.together && grains.length >= 2;
  const box = $('grains-together');
  if (box) {
    box.checked = S.together;
    const wrap = box.closest('label') || box;
    wrap.hidden = !(identical || S.together);
  }
  const add = $('btn-add-grain');
  if (add) add.hidden = together;
  if (together) list.appendChild(grainCountRow(m));
  grains.forEach((g, gi) => {
    if (together && gi > 0) return;
    list.appendChild(grainCard(g, gi, together));
  });
  titleHelpLinks(list);
  const again = focusKey ? list.querySelector('[data-focus="' + focusKey + '"]') : null;
  if (again) again.focus();
}

function grainCountRow(m) {
  const count = m.grains.length;
  const box = el('input', {
    type: 'number', step: 1, min: GRAIN_COUNT_MIN, max: GRAIN_COUNT_MAX, id: 'grain-count', 'data-focus': 'grain-count',
    title: 'How many identical grains the motor stacks.',
  });
  box.value = String(count);
  // Applied as typed once the text is a whole count within the bounds, so
  // that "1" on the way to "12" changes nothing; leaving the box settles any
  // other text: rounded and held to the bounds, or the count put back.
  const apply = (settle) => {
    const typed = typedNumber(box.value);
    if (!settle && !(Number.isInteger(typed) && typed >= GRAIN_COUNT_MIN && typed <= GRAIN_COUNT_MAX)) return;
    const n = grainCountFrom(box.value, m.grains.length);
    if (n === m.grains.length) {
      if (settle) box.value = String(n);
      return;
    }
    // Keystrokes of one count make one undo point.
    grainEdit(settle ? null : 'grain-count', () => {
      m.grains = Array.from({ length: n }, () => deepCopy(m.grains[0]));
    }, true);
  };
  box.addEventListener('input', () => apply(false));
  box.addEventListener('change', () => apply(true));
  return el('div', { class: 'grain-count-row' },
    el('label', { for: 'grain-count' }, 'Number of grains'), box,
    el('span', { class: 'muted grain-total' }, grainTotalText(m)));
}

function grainTotalText(m) {
  return ' · ' + fqu('len', stackLengthOf(m)) + ' of propellant in all';
}

function grainHeadText(gi, count, together) {
  if (together) return 'Every grain (× ' + count + ') ';
  return count > 1 ? 'Grain ' + (gi + 1) + ' ' : 'Grain ';
}

function grainCard(g, gi, together) {
  const m = S.motor;
  const count = m.grains.length;
  const lengthNote = el('span', { class: 'muted grain-len' }, '· ' + fqu('len', g.length));
  const head = el('div', { class: 'grain-head' }, el('b', null, grainHeadText(gi, count, together)), lengthNote);
  if (!together) {
    const move = (to) => grainEdit(null, () => {
      [m.grains[gi], m.grains[to]] = [m.grains[to], m.grains[gi]];
    }, true);
    head.appendChild(el('span', { class: 'grain-tools' },
      el('button', { type: 'button', class: 'small', title: 'Move this grain one place toward the head end.', disabled: gi === 0, onclick: () => move(gi - 1) }, '↑'),
      el('button', { type: 'button', class: 'small', title: 'Move this grain one place toward the nozzle end.', disabled: gi === count - 1, onclick: () => move(gi + 1) }, '↓'),
      el('button', {
        type: 'button', class: 'small', title: 'Add a copy of this grain right after it, toward the nozzle end.',
        onclick: () => grainEdit(null, () => m.grains.splice(gi + 1, 0, deepCopy(g)), true),
      }, 'Copy'),
      count > 1 ? el('button', {
        type: 'button', class: 'small', title: 'Remove this grain from the motor. Undo with Ctrl+Z.',
        'aria-label': 'Remove grain ' + (gi + 1),
        onclick: () => grainEdit(null, () => m.grains.splice(gi, 1), true),
      }, '✕') : null));
  }

  const sections = el('div', { class: 'sections', 'data-grain': gi });
  const od = numInput('len', g.od, (v) => {
    grainEdit('od-' + gi, () => { g.od = v; });
    // The cross-section drawings are to the grain's scale.
    for (const section of sections.children) if (section.refreshShapes) section.refreshShapes();
  }, { 'aria-label': 'Outside diameter', 'data-focus': 'od-' + gi });
  // The section lengths as they were when this edit of the length began.
  // Every value on the way to the one being typed is applied to them, so the
  // "1" of "16" cannot shrink the sections for good.
  let sectionsBefore = null;
  const length = numInput('len', g.length, (v) => {
    if (!sectionsBefore) sectionsBefore = (g.sections || []).map((sec) => sec.length);
    grainEdit('len-' + gi, () => {
      (g.sections || []).forEach((sec, si) => { if (si < sectionsBefore.length) sec.length = sectionsBefore[si]; });
      g.length = v;
    });
    lengthNote.textContent = '· ' + fqu('len', g.length);
    const total = document.querySelector('#grain-list .grain-total');
    if (total) total.textContent = grainTotalText(m);
    renderSectionLengths(gi);
  }, { 'aria-label': 'Grain length', 'data-focus': 'len-' + gi });
  const endLengthEdit = () => { sectionsBefore = null; };
  length.addEventListener('change', endLengthEdit);
  length.addEventListener('blur', endLengthEdit);
  const faces = [
    ['inhibit_top', 'Head-end face', 'Whether the forward face of the grain burns, or is coated or bonded so it cannot.'],
    ['inhibit_bottom', 'Nozzle-end face', 'Whether the aft face of the grain burns, or is coated so it cannot.'],
  ].map(([key, name, tip]) => el('div', { class: 'field' }, el('span', { class: 'field-name', title: tip }, name),
    segButtons([[false, 'Burns'], [true, 'Inhibited']], Boolean(g[key]),
      (v) => grainEdit(null, () => { g[key] = v; }, true), tip)));

  const card = el('div', { class: 'grain', 'data-grain': gi }, head,
    el('div', { class: 'grain-dims' },
      el('label', { class: 'field', title: 'Outside diameter of the propellant (the casting tube\'s inside diameter).' },
        el('span', { class: 'field-name' }, lengthLabel('Outside diameter', 'len')), od),
      el('label', { class: 'field', title: 'Length of this grain. The last core section stretches or shrinks to match.' },
        el('span', { class: 'field-name' }, lengthLabel('Length', 'len')), length)),
    el('div', { class: 'grain-faces' }, faces));

  if (g.sections && g.sections[0] && g.sections[0].kind === 'solid') {
    const tip = 'The shape of the burning end. A cone or a hole drilled into it adds burning area, and so thrust, at ignition, until the flame burns out to the casing and the face flattens. Set its depth and diameter in the last section below.';
    card.appendChild(el('div', { class: 'field end-burner' }, el('span', { class: 'field-name', title: tip }, 'End burner, nozzle end'),
      segButtons([['flat', 'Flat'], ['cone', 'Cone'], ['hole', 'Drilled hole']], endShape(g),
        (shape) => grainEdit(null, () => setEndShape(g, shape), true), tip)));
  }

  (g.sections || []).forEach((sec, si) => sections.appendChild(renderSection(g, gi, sec, si)));
  card.appendChild(sections);
  card.appendChild(el('button', {
    type: 'button', class: 'small add-section',
    title: 'Split the core: add a section at the nozzle end of this grain, taking half the last section\'s length.',
    onclick: () => grainEdit(null, () => addSection(g), true),
  }, '+ Add section'));
  return card;
}

// Writes the current section lengths of grain gi into its length boxes,
// leaving the one being typed in alone.
function renderSectionLengths(gi) {
  const g = S.motor && S.motor.grains && S.motor.grains[gi];
  const box = document.querySelector('.sections[data-grain="' + gi + '"]');
  if (!g || !box) return;
  for (const input of box.querySelectorAll('input[data-len]')) {
    const sec = g.sections[Number(input.dataset.len)];
    if (sec) setInput(input, 'len', sec.length);
  }
}

function renderSection(g, gi, sec, si) {
  const several = g.sections.length > 1;
  const last = si === g.sections.length - 1;
  const boxes = { start: {}, end: {} };
  const editors = [];

  // Sets one dimension of one end; `from` is 'box' when typed in its own box.
  const setDim = (which, key, v, from) => {
    beforeChange('dim-' + gi + '-' + si + '-' + which + '-' + key);
    if (key === 'count') {
      sec.count = Math.max(1, Math.round(v));
      changed({ structure: true });
      return;
    }
    if (!sec[which]) sec[which] = zeroCoreDims();
    sec[which][key] = v;
    changed();
    if (from !== 'box') setInput(boxes[which][key], 'len', v);
    for (const editor of editors) editor.refresh();
  };

  const picker = el('div', { class: 'shape-picker', role: 'radiogroup', 'aria-label': 'Core shape' });
  for (const [kind, tip] of SHAPE_PICKS) {
    const icon = shapeIcon(kind, Number(sec.count) || 6);
    picker.appendChild(el('button', {
      type: 'button', class: 'shape-pick', title: tip, 'data-kind': kind,
      'aria-pressed': sec.kind === kind ? 'true' : 'false',
      onclick: () => {
        if (sec.kind === kind) return;
        grainEdit(null, () => pickShape(g, si, kind), true);
      },
    }, icon, el('span', null, KIND_NAMES[kind])));
  }
  const head = el('div', { class: 'section-head' },
    several ? el('span', { class: 'section-no' }, String(si + 1)) : null,
    picker,
    several ? el('button', {
      type: 'button', class: 'small', title: 'Remove this section; its length goes to its neighbour.',
      'aria-label': 'Remove section ' + (si + 1),
      onclick: () => grainEdit(null, () => removeSection(g, si), true),
    }, '✕') : null);

  const lengthBox = numInput('len', sec.length, (v) => {
    grainEdit('sec-len-' + gi + '-' + si, () => { sec.length = v; });
    renderSectionLengths(gi);
  }, { 'data-len': si, disabled: last, 'aria-label': 'Section length', 'data-focus': 'sec-len-' + gi + '-' + si });
  const lengthRow = el('div', { class: 'section-length' },
    el('label', { class: 'field', title: last ? 'The last section takes up the rest of the grain.' : 'Length of this section; the sections after it move.' },
      el('span', { class: 'field-name' }, lengthLabel('Length', 'len') + (last && several ? ' · rest of grain' : '')), lengthBox));
  if (sec.kind !== 'solid') {
    const tapers = el('input', { type: 'checkbox', checked: sec.end != null });
    tapers.addEventListener('change', () => grainEdit(null, () => {
      sec.end = tapers.checked ? deepCopy(sec.start) : null;
    }, true));
    lengthRow.appendChild(el('label', { class: 'tapers', title: 'The section changes size along its length: set its dimensions at each end.' }, tapers, ' Tapers'));
  }

  const fields = KIND_FIELDS[sec.kind] || [];
  const dimBox = (field, which, title) => {
    const box = numInput(field.whole ? null : 'len', field.whole ? sec.count : (sec[which] || {})[field.key] || 0,
      (v) => setDim(which, field.key, v, 'box'),
      { min: field.whole ? 1 : field.signed ? null : 0, step: field.whole ? 1 : 'any', title, 'aria-label': field.label + (which === 'end' ? ', nozzle end' : ''),
        'data-focus': ['dim', gi, si, which, field.key].join('-') });
    boxes[which][field.key] = box;
    return box;
  };
  let dims;
  if (sec.end == null) {
    dims = el('div', { class: 'section-dims' }, fields.map((field) => el('label', { class: 'field', title: fieldTip(sec.kind, field.key) },
      el('span', { class: 'field-name' }, field.whole ? field.label : lengthLabel(field.label, 'len')),
      dimBox(field, 'start', fieldTip(sec.kind, field.key)))));
  } else {
    dims = el('div', { class: 'taper-grid' }, el('span'), el('span', { class: 'col-head' }, 'Head end'), el('span', { class: 'col-head' }, 'Nozzle end'));
    for (const field of fields) {
      const tip = fieldTip(sec.kind, field.key);
      if (field.whole) {
        dims.append(el('span', { class: 'field-name', title: tip }, field.label), dimBox(field, 'start', tip), el('span'));
      } else {
        dims.append(el('span', { class: 'field-name', title: tip }, lengthLabel(field.label, 'len')),
          dimBox(field, 'start', tip + ' At the head end of the section.'),
          dimBox(field, 'end', tip + ' At the nozzle end of the section.'));
      }
    }
  }

  const editorRow = el('div', { class: 'shape-editors' });
  if (sec.kind === 'moon' || sec.kind === 'd_grain' || sec.kind === 'c_slot') {
    const ends = sec.end == null ? [['start', '']] : [['start', 'Head end'], ['end', 'Nozzle end']];
    for (const [which, label] of ends) {
      const editor = shapeEditor(g, sec, which, label, setDim);
      editors.push(editor);
      editorRow.appendChild(editor.element);
    }
  }

  const element = el('div', { class: 'section', 'data-section': si }, head, lengthRow, dims, editors.length ? editorRow : null);
  element.refreshShapes = () => { for (const editor of editors) editor.refresh(); };
  return element;
}

// The check box and the Add grain button stand in the card's own markup.
function bindGrainsCard() {
  const box = $('grains-together');
  if (box && !box.dataset.bound) {
    box.dataset.bound = '1';
    box.addEventListener('change', () => {
      S.together = box.checked;
      renderGrains();
    });
  }
  const add = $('btn-add-grain');
  if (add && !add.dataset.bound) {
    add.dataset.bound = '1';
    add.addEventListener('click', () => {
      const grains = S.motor && S.motor.grains;
      if (!grains || !grains.length) return;
      grainEdit(null, () => grains.push(deepCopy(grains[grains.length - 1])), true);
    });
  }
}

registerPart('grains', {
  bind: bindGrainsCard,
  render: renderGrains,
  edited: (options) => { if (options && options.structure) renderGrains(); },
});
