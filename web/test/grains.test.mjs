import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { designPage, motor, grain, roundSection, mm, type, fire } from './design-cards.mjs';

function grains() {
  return loadScripts(['units.js', 'format.js', 'design-state.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js']).get;
}

const near = (actual, expected, what, tol = 1e-12) => assert.ok(Math.abs(actual - expected) <= tol, `${what}: ${actual} is not ${expected}`);

test('reshaping fits the new kind to the old core', () => {
  const get = grains();
  const reshape = (sec, kind, od) => plain(get('reshape')(sec, kind, od));
  const star = { length: 0.1, kind: 'star', count: 8, start: { core_d: 20 * mm, tip_d: 50 * mm, width: 0, offset: 0 }, end: null };
  const fin = reshape(star, 'finocyl', 100 * mm);
  assert.equal(fin.count, 6);
  near(fin.start.core_d, 20 * mm, 'core');
  near(fin.start.tip_d, 40 * mm, 'fin tips');
  near(fin.start.width, 4 * mm, 'fin width');
  assert.equal(fin.end, null);

  // Leaving solid gives the core a start of 0.3 of the grain, held to 0.6 of it; both ends of a taper.
  const cases = [
    ['round', { core_d: 0 }, { core_d: 30 * mm, tip_d: 0, width: 0, offset: 0 }],
    ['round', { core_d: 80 * mm }, { core_d: 60 * mm, tip_d: 0, width: 0, offset: 0 }],
    ['star', { core_d: 30 * mm }, { core_d: 18 * mm, tip_d: 45 * mm, width: 0, offset: 0 }],
    ['star', { core_d: 60 * mm }, { core_d: 36 * mm, tip_d: 80 * mm, width: 0, offset: 0 }],
    ['moon', { core_d: 40 * mm }, { core_d: 40 * mm, tip_d: 0, width: 0, offset: 6 * mm }],
    ['d_grain', { core_d: 40 * mm }, { core_d: 40 * mm, tip_d: 0, width: 0, offset: 15 * mm }],
    ['c_slot', { core_d: 40 * mm }, { core_d: 40 * mm, tip_d: 0, width: 25 * mm, offset: 0 }],
  ];
  for (const [kind, start, expected] of cases) {
    const sec = reshape({ length: 0.1, kind: 'solid', count: 0, start: { ...start }, end: { ...start } }, kind, 100 * mm);
    for (const which of ['start', 'end']) {
      for (const key of Object.keys(expected)) near(sec[which][key], expected[key], `${kind} ${which} ${key}`, 1e-15);
    }
  }
  const solid = reshape({ length: 0.1, kind: 'round', count: 0, start: { core_d: 0.02, tip_d: 0, width: 0, offset: 0 }, end: { core_d: 0.03 } }, 'solid', 0.1);
  assert.deepEqual(solid, { length: 0.1, kind: 'solid', count: 0, start: { core_d: 0, tip_d: 0, width: 0, offset: 0 }, end: null });
});

test('whole-grain kinds take every section; solid inhibits the head-end face', () => {
  const get = grains();
  const pickShape = get('pickShape');
  const g = grain(0.1, 0.3, [roundSection(0.1, 0.03), roundSection(0.1, 0.03), roundSection(0.1, 0.03)]);
  assert.equal(pickShape(g, 1, 'c_slot'), true);
  assert.deepEqual(g.sections.map((s) => s.kind), ['c_slot', 'c_slot', 'c_slot']);
  pickShape(g, 2, 'round');
  assert.deepEqual(g.sections.map((s) => s.kind), ['round', 'round', 'round']);
  pickShape(g, 0, 'star');
  assert.deepEqual(g.sections.map((s) => s.kind), ['star', 'round', 'round']);
  assert.equal(pickShape(g, 0, 'star'), false, 'the same kind changes nothing');
  pickShape(g, 0, 'solid');
  assert.equal(g.inhibit_top, true);
  assert.equal(g.inhibit_bottom, false);

  const only = grain(0.05, 0.1);
  only.inhibit_bottom = true;
  pickShape(only, 0, 'solid');
  assert.deepEqual([only.inhibit_top, only.inhibit_bottom], [true, false]);
  assert.equal(get('endShape')(only), 'flat');
  const partly = grain(0.05, 0.2, [roundSection(0.1, 0.02), roundSection(0.1, 0.02)]);
  partly.inhibit_bottom = true;
  pickShape(partly, 0, 'solid');
  assert.equal(partly.inhibit_bottom, true, 'the nozzle-end face is left alone while a core remains');
});

test('end burners: cone and drilled hole of a 100 mm × 50 mm grain', () => {
  const get = grains();
  const endShape = get('endShape');
  const g = grain(50 * mm, 100 * mm, [{ length: 100 * mm, kind: 'solid', count: 0, start: { core_d: 0, tip_d: 0, width: 0, offset: 0 }, end: null }]);
  assert.equal(endShape(g), 'flat');
  get('setEndShape')(g, 'cone');
  assert.equal(endShape(g), 'cone');
  assert.equal(g.sections.length, 2);
  near(g.sections[0].length, 70 * mm, 'solid part');
  assert.equal(g.sections[1].kind, 'round');
  near(g.sections[1].length, 30 * mm, 'cone depth');
  assert.equal(g.sections[1].start.core_d, 0);
  near(g.sections[1].end.core_d, 30 * mm, 'cone mouth');
  get('setEndShape')(g, 'hole');
  assert.equal(endShape(g), 'hole');
  near(g.sections[1].length, 30 * mm, 'hole depth kept');
  near(g.sections[1].start.core_d, 30 * mm, 'hole diameter kept');
  assert.equal(g.sections[1].end, null);
  get('setEndShape')(g, 'flat');
  assert.equal(g.sections.length, 1);
  near(g.sections[0].length, 100 * mm, 'flat end');
  assert.deepEqual([g.inhibit_top, g.inhibit_bottom], [true, false]);

  // Neither flat, cone nor hole.
  const cases = [
    grain(0.05, 0.1),
    grain(0.05, 0.1, [{ ...roundSection(0.05, 0), kind: 'solid' }, { ...roundSection(0.05, 0.01), end: { core_d: 0.02 } }]),
    grain(0.05, 0.1, [{ ...roundSection(0.03, 0), kind: 'solid' }, roundSection(0.03, 0.01), roundSection(0.04, 0.01)]),
  ];
  for (const c of cases) assert.equal(endShape(c), null);
});

test('adding a section halves the last; removing one gives its length to a neighbour', () => {
  const get = grains();
  const tapered = { ...roundSection(0.06, 0.01), end: { core_d: 0.02, tip_d: 0, width: 0, offset: 0 } };
  const g = grain(0.05, 0.1, [roundSection(0.04, 0.01), tapered]);
  get('addSection')(g);
  get('normalize')({ grains: [g] });
  assert.deepEqual(g.sections.map((s) => s.length), [0.04, 0.03, 0.03]);
  assert.deepEqual(plain(g.sections[2].start), plain(tapered.end), 'the new section starts where the last ended');
  assert.equal(g.sections[2].end, null);

  get('removeSection')(g, 0);
  assert.deepEqual(g.sections.map((s) => s.length), [0.07, 0.03]);
  get('removeSection')(g, 1);
  assert.deepEqual(g.sections.map((s) => s.length), [0.1]);
  get('removeSection')(g, 0);
  assert.equal(g.sections.length, 1, 'the only section stays');
});

test('the grain count typed is rounded and held to 2..40; no number keeps it', () => {
  const count = grains()('grainCountFrom');
  const cases = [['1', 2], ['99', 40], ['', 4], ['abc', 4], ['3.6', 4], ['7', 7], ['-5', 2]];
  for (const [text, expected] of cases) assert.equal(count(text, 4), expected, JSON.stringify(text));
});

test('grains are identical by their JSON text, and only two or more', () => {
  const identical = grains()('grainsIdentical');
  assert.equal(identical({ grains: [grain(0.05, 0.1)] }), false);
  assert.equal(identical({ grains: [grain(0.05, 0.1), grain(0.05, 0.1)] }), true);
  const other = grain(0.05, 0.1);
  other.inhibit_top = true;
  assert.equal(identical({ grains: [grain(0.05, 0.1), other] }), false);
});

test('four identical grains are edited together; the outside diameter typed in inches reaches all four in metres', async () => {
  const page = await designPage(motor([0, 1, 2, 3].map(() => grain(2 * 0.0254, 4 * 0.0254))));
  const box = page.$('grains-together');
  assert.equal(box.checked, true);
  const cards = page.document.querySelectorAll('#grain-list .grain');
  assert.equal(cards.length, 1);
  assert.equal(cards[0].querySelector('.grain-head b').textContent, 'Every grain (× 4) ');
  assert.equal(page.$('grain-count').value, '4');
  assert.equal(page.$('btn-add-grain').hidden, true);
  assert.match(page.document.querySelector('.grain-total').textContent, /16\.000 in of propellant in all/);

  type(page, cards[0].querySelector('input[aria-label="Outside diameter"]'), '3');
  for (const g of page.S.motor.grains) near(g.od, 3 * 0.0254, 'every grain', 1e-15);
  assert.equal(page.S.dirty, true);
  assert.equal(page.S.undo.length, 1);

  box.checked = false;
  fire(page, box, 'change');
  assert.equal(page.document.querySelectorAll('#grain-list .grain').length, 4);
  assert.equal(page.document.querySelectorAll('#grain-list .grain-head b')[2].textContent, 'Grain 3 ');
  assert.equal(page.$('btn-add-grain').hidden, false);
});

test('the number of grains applies as typed once it is a count within the bounds, with one undo point', async () => {
  const page = await designPage(motor([0, 1, 2, 3].map(() => grain(0.05, 0.1))));
  const typed = (text) => {
    const box = page.$('grain-count');
    box.value = text;
    fire(page, box, 'input');
  };
  // [text typed so far, grains after it]
  const steps = [['1', 4], ['12', 12], ['', 12], ['4', 4], ['41', 4], ['2.5', 4], ['2', 2]];
  for (const [text, count] of steps) {
    typed(text);
    assert.equal(page.S.motor.grains.length, count, JSON.stringify(text));
  }
  assert.equal(page.$('grain-count').value, '2');
  assert.equal(page.S.undo.length, 1, 'one undo point for the typing');
  // Leaving the box with a count out of the bounds holds it to them.
  const box = page.$('grain-count');
  box.value = '41';
  fire(page, box, 'input');
  fire(page, box, 'change');
  assert.equal(page.S.motor.grains.length, 40);
  page.get('undo()');
  page.get('undo()');
  assert.equal(page.S.motor.grains.length, 4);
});

test('the number of grains box: 1 gives 2, 99 gives 40, empty keeps the count', async () => {
  const page = await designPage(motor([0, 1, 2, 3].map(() => grain(0.05, 0.1))));
  const setCount = (text) => {
    const box = page.$('grain-count');
    box.value = text;
    fire(page, box, 'change');
  };
  setCount('1');
  assert.equal(page.S.motor.grains.length, 2);
  setCount('99');
  assert.equal(page.S.motor.grains.length, 40);
  assert.equal(page.$('grain-count').value, '40');
  setCount('');
  assert.equal(page.S.motor.grains.length, 40);
  assert.equal(page.S.undo.length, 2, 'one undo point per change of count');
  page.get('undo()');
  assert.equal(page.S.motor.grains.length, 2);
});

test('a grain of one section: no number, no remove button, a disabled length box equal to the grain', async () => {
  const page = await designPage(motor([grain(0.05, 0.1)]), { units: 'si' });
  const section = page.document.querySelector('.section');
  assert.equal(section.querySelector('.section-no'), null);
  assert.equal(section.querySelector('.section-head > button'), null);
  const length = section.querySelector('input[data-len]');
  assert.equal(length.disabled, true);
  assert.equal(length.value, '100');
  assert.equal(page.document.querySelector('.grain-head b').textContent, 'Grain ');
  assert.equal(page.document.querySelector('.grain-tools button[aria-label^="Remove"]'), null);

  type(page, page.document.querySelector('input[aria-label="Grain length"]'), '120');
  near(page.S.motor.grains[0].sections[0].length, 0.12, 'the section follows the grain');
  assert.equal(length.value, '120');
  assert.equal(page.document.querySelector('.grain-len').textContent, '· 120.0 mm');
});

test('sections: typing a length moves the last; + Add section splits; ✕ gives the length back', async () => {
  const page = await designPage(motor([grain(0.05, 0.1, [roundSection(0.04, 0.01), roundSection(0.06, 0.01)])]), { units: 'si' });
  const boxes = () => [...page.document.querySelectorAll('input[data-len]')];
  assert.deepEqual(boxes().map((b) => b.disabled), [false, true]);
  assert.match(page.document.querySelectorAll('.section-length .field-name')[1].textContent, / · rest of grain$/);
  type(page, boxes()[0], '25');
  assert.deepEqual(page.S.motor.grains[0].sections.map((s) => Math.round(s.length * 1e6)), [25000, 75000]);
  assert.equal(boxes()[1].value, '75');

  page.document.querySelector('button.add-section').click();
  assert.deepEqual(page.S.motor.grains[0].sections.map((s) => Math.round(s.length * 1e6)), [25000, 37500, 37500]);
  assert.equal(boxes().length, 3);
  page.document.querySelector('.section[data-section="0"] .section-head > button').click();
  assert.deepEqual(page.S.motor.grains[0].sections.map((s) => Math.round(s.length * 1e6)), [62500, 37500]);
  assert.equal(page.S.undo.length, 3);
});

test('choosing Solid on the only section makes a flat end burner shown as such', async () => {
  const page = await designPage(motor([grain(0.05, 0.1)]));
  page.document.querySelector('.shape-pick[data-kind="solid"]').click();
  const g = page.S.motor.grains[0];
  assert.deepEqual([g.inhibit_top, g.inhibit_bottom], [true, false]);
  const row = page.document.querySelector('.end-burner');
  assert.ok(row, 'the end-burner row is shown');
  const selected = [...row.querySelectorAll('button[aria-selected="true"]')].map((b) => b.textContent);
  assert.deepEqual(selected, ['Flat']);
  assert.equal(page.document.querySelector('.shape-pick[aria-pressed="true"]').dataset.kind, 'solid');
  assert.equal(page.document.querySelector('label.tapers'), null, 'a solid section does not taper');
  const faces = [...page.document.querySelectorAll('.grain-faces .seg')].map((seg) => seg.querySelector('[aria-selected="true"]').textContent);
  assert.deepEqual(faces, ['Inhibited', 'Burns']);
});

test('a tapered moon has a head-end and a nozzle-end editor; a slider sets the value in metres and its box follows', async () => {
  const moon = { length: 0.1, kind: 'moon', count: 0, start: { core_d: 0.02, tip_d: 0, width: 0, offset: 0.002 }, end: { core_d: 0.03, tip_d: 0, width: 0, offset: 0.002 } };
  const page = await designPage(motor([grain(0.1, 0.1, [moon])]), { units: 'si' });
  const words = [...page.document.querySelectorAll('.shape-words')].map((w) => w.textContent);
  assert.equal(words.length, 2);
  assert.match(words[0], /^Head end: core 20\.0 mm, offset 2\.0 mm\./);
  assert.match(words[1], /^Nozzle end: core 30\.0 mm/);
  const sliders = [...page.document.querySelectorAll('.shape-editor input[type="range"]')];
  assert.deepEqual(sliders.map((s) => s.getAttribute('aria-label')),
    ['Core diameter, head end', 'Offset from axis, head end', 'Core diameter, nozzle end', 'Offset from axis, nozzle end']);
  assert.match(sliders[1].title, /Drag to see it move\.$/);

  // The nozzle-end offset slider at its top: offset = R − core/2 = 35 mm.
  sliders[3].value = '1000';
  fire(page, sliders[3], 'input');
  near(page.S.motor.grains[0].sections[0].end.offset, 0.035, 'offset', 1e-12);
  const endOffset = page.document.querySelector('input[aria-label="Offset from axis, nozzle end"]');
  assert.equal(endOffset.value, '35');
  // A larger core pulls the offset back to the largest that still fits.
  sliders[2].value = '1000';
  fire(page, sliders[2], 'input');
  const end = page.S.motor.grains[0].sections[0].end;
  near(end.core_d, 0.095, 'core', 1e-12);
  near(end.offset, 0.0025, 'offset pulled back', 1e-12);
  assert.equal(endOffset.value, '2.5');
  assert.match(page.document.querySelectorAll('.shape-words')[1].textContent, /^Nozzle end: core 95\.0 mm, offset 2\.5 mm\./);
});

test('moving grains and copying one; each button records one undo point', async () => {
  const a = grain(0.05, 0.1);
  const b = grain(0.05, 0.2);
  const page = await designPage(motor([a, b]));
  const heads = () => [...page.document.querySelectorAll('.grain-tools')];
  assert.equal(heads()[0].querySelector('button').disabled, true, 'the first grain cannot move up');
  heads()[0].querySelectorAll('button')[1].click();
  assert.deepEqual(page.S.motor.grains.map((g) => g.length), [0.2, 0.1]);
  heads()[1].querySelectorAll('button')[2].click();
  assert.deepEqual(page.S.motor.grains.map((g) => g.length), [0.2, 0.1, 0.1]);
  assert.notEqual(page.S.motor.grains[1], page.S.motor.grains[2], 'a copy, not the same grain');
  assert.equal(page.S.undo.length, 2);
});

test('a D grain editor follows the outside diameter typed; a slider range follows it too', async () => {
  const inch = 0.0254;
  const d = { length: 4 * inch, kind: 'd_grain', count: 0, start: { core_d: 0, tip_d: 0, width: 0, offset: 0 }, end: null };
  const page = await designPage(motor([grain(2 * inch, 4 * inch, [d])]));
  const words = () => page.document.querySelector('.shape-words').textContent;
  assert.equal(words(), 'flat 0.000 in on the axis. Web 1.000 in from the flat to the far wall; the port is 50% of the bore.');
  const slider = page.document.querySelector('.shape-editor input[type="range"]');
  assert.equal(slider.value, '500');
  type(page, page.document.querySelector('input[aria-label="Outside diameter"]'), '4');
  assert.match(words(), /Web 2\.000 in from the flat/);
  slider.value = '1000';
  fire(page, slider, 'input');
  near(page.S.motor.grains[0].sections[0].start.offset, 0.45 * 4 * inch, 'flat offset at the top of the range', 1e-15);
  assert.equal(page.document.querySelector('input[aria-label="Flat offset"]').value, '1.8');
});

test('the total propellant length follows a grain length typed while editing together', async () => {
  const page = await designPage(motor([0, 1, 2].map(() => grain(0.05, 0.1))), { units: 'si' });
  assert.equal(page.document.querySelector('.grain-total').textContent, ' · 300.0 mm of propellant in all');
  type(page, page.document.querySelector('input[aria-label="Grain length"]'), '120');
  assert.equal(page.document.querySelector('.grain-total').textContent, ' · 360.0 mm of propellant in all');
  assert.deepEqual(page.S.motor.grains.map((g) => g.sections[0].length), [0.12, 0.12, 0.12]);
});

test('typing the number of star points redraws the section and keeps the focus in the box', async () => {
  const star = { length: 0.1, kind: 'star', count: 6, start: { core_d: 0.012, tip_d: 0.03, width: 0, offset: 0 }, end: null };
  const page = await designPage(motor([grain(0.05, 0.1, [star])]));
  const points = () => page.document.querySelector('input[aria-label="Points"]');
  const before = points();
  before.focus();
  type(page, before, '1.4');
  assert.equal(page.S.motor.grains[0].sections[0].count, 1);
  type(page, points(), '0');
  assert.equal(page.S.motor.grains[0].sections[0].count, 1, 'at least one point');
  type(page, points(), '12');
  assert.equal(page.S.motor.grains[0].sections[0].count, 12);
  assert.notEqual(points(), before, 'the section was drawn again');
  assert.equal(page.document.activeElement, points());
});
