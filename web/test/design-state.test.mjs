import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, plain } from './page.mjs';

const mm = 0.001;
const section = (length) => ({ length, kind: 'round', count: 0, start: { core_d: 0.02 }, end: null });

function page() {
  const calls = [];
  const bridge = { invoke: async (name, args) => { calls.push([name, args]); return null; }, listen: () => () => {} };
  const loaded = loadPage(['base.js', 'design-state.js'], {
    html: '<!DOCTYPE html><button id="btn-undo"></button><button id="btn-redo"></button>',
    bridge,
  });
  loaded.calls = calls;
  loaded.get('S').motor = { name: 'Test', grains: [{ od: 0.1, length: 100 * mm, sections: [section(100 * mm)] }] };
  return loaded;
}

// Edits a field at the given times (ms), each time recording its undo point first.
function typeAt(get, key, times) {
  const S = get('S');
  for (const t of times) {
    get('beforeChange')(key, t);
    S.motor.grains[0].od += 0.001;
  }
}

test('typing in one field makes one undo point per pause of 1.5 s', () => {
  const cases = [
    { times: [0, 1000, 2000], points: 1 },
    { times: [0, 2000, 4000], points: 3 },
    { times: [0, 1499, 2998], points: 1 },
    { times: [0, 1500], points: 2 },
  ];
  for (const { times, points } of cases) {
    const { get } = page();
    typeAt(get, 'od-0', times);
    assert.equal(get('S').undo.length, points, JSON.stringify(times));
  }
});

test('a different field, or an edit without a key, always makes a new undo point', () => {
  const { get } = page();
  typeAt(get, 'od-0', [0]);
  typeAt(get, 'len-0', [100]);
  typeAt(get, 'od-0', [200]);
  get('beforeChange')(null, 300);
  get('beforeChange')(undefined, 400);
  assert.equal(get('S').undo.length, 5);
});

test('the 201st undo point drops the first', () => {
  const { get } = page();
  const S = get('S');
  const first = get('snapshot()');
  for (let i = 0; i < 201; i++) {
    get('beforeChange')(null, i);
    S.motor.grains[0].od = 0.2 + i * 0.001;
  }
  assert.equal(S.undo.length, 200);
  assert.ok(!S.undo.includes(first));
  assert.equal(JSON.parse(S.undo[0]).motor.grains[0].od, 0.2);
});

test('undo and redo restore the design; a new edit leaves no redo', async () => {
  const { get, document } = page();
  const S = get('S');
  assert.equal(document.getElementById('btn-undo').disabled, false, 'nothing recorded yet, nothing drawn yet');
  get('updateUndoButtons()');
  assert.equal(document.getElementById('btn-undo').disabled, true);
  get('beforeChange')('od', 0);
  S.motor.grains[0].od = 0.2;
  get('undo()');
  assert.equal(S.motor.grains[0].od, 0.1);
  assert.equal(S.dirty, true);
  assert.equal(document.getElementById('btn-undo').disabled, true);
  assert.equal(document.getElementById('btn-redo').disabled, false);
  get('redo()');
  assert.equal(S.motor.grains[0].od, 0.2);
  get('undo()');
  get('beforeChange')('od', 10000);
  assert.equal(S.redo.length, 0);
  assert.equal(document.getElementById('btn-redo').disabled, true);
  get('redo()');
  assert.equal(S.motor.grains[0].od, 0.1, 'redo with nothing to redo changes nothing');
});

test('undo right after typing starts a new undo point for the same field', () => {
  const { get } = page();
  const S = get('S');
  typeAt(get, 'od', [0]);
  get('undo()');
  typeAt(get, 'od', [500]);
  assert.equal(S.undo.length, 1, 'the edit after an undo is its own point');
});

test('sections add up to their grain', () => {
  const { get } = page();
  const normalize = get('normalize');
  const grain = (length, sections) => ({ length: length * mm, sections: sections.map((l) => section(l * mm)) });
  const lengths = (design) => plain(design).grains.map((g) => g.sections.map((s) => Math.round(s.length / mm * 100) / 100));
  const design = { grains: [grain(100, [60, 50, 5]), grain(100, [30, 20, 5]), grain(80, [10]), grain(100, [50, 49, 1]), grain(100, [])] };
  normalize(design);
  assert.deepEqual(lengths(design), [[49.09, 40.91, 10], [30, 20, 50], [80], [45.45, 44.55, 10], []]);
  assert.equal(normalize(null), null);
});

test('grains edited together stay identical after an edit', () => {
  const { get } = page();
  const S = get('S');
  S.motor.grains.push(JSON.parse(JSON.stringify(S.motor.grains[0])));
  S.together = true;
  S.motor.grains[0].od = 0.12;
  S.motor.grains[0].sections[0].length = 5 * mm;
  get('changed()');
  assert.deepEqual(plain(S.motor.grains[1]), plain(S.motor.grains[0]));
  S.motor.grains[0].od = 0.13;
  assert.equal(S.motor.grains[1].od, 0.12, 'a copy, not the same object');
  assert.equal(S.motor.grains[0].sections[0].length, 100 * mm);
});

test('marking the design dirty twice tells the native side once', async () => {
  const { get, document, calls } = page();
  get('setDirty')(true);
  get('setDirty')(true);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(plain(calls), [['set_dirty', { dirty: true }]]);
  assert.equal(document.title, '• Test — Ketterly');
  get('setDirty')(false);
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(calls.length, 2);
  assert.equal(document.title, 'Test — Ketterly');
});

test('a failing set_dirty is ignored', async () => {
  const loaded = loadPage(['base.js', 'design-state.js'], {
    bridge: { invoke: () => Promise.reject('no window'), listen: () => () => {} },
  });
  loaded.get('S').motor = { name: '', grains: [] };
  loaded.get('setDirty')(true);
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(loaded.get('S').dirty, true);
  assert.equal(loaded.document.title, '• Ketterly — Ketterly');
});

test('an undo past a save keeps the saved identity, so the next save updates the same design', () => {
  const { get } = page();
  const S = get('S');
  get('beforeChange')('od', 0);
  S.motor.grains[0].od = 0.2;
  Object.assign(S.motor, { id: 'ktd_0123456789abcdef01234567', revision: 3, content_sha256: 'ab'.repeat(32) });
  get('undo()');
  assert.equal(S.motor.grains[0].od, 0.1);
  assert.equal(S.motor.id, 'ktd_0123456789abcdef01234567');
  assert.equal(S.motor.revision, 3);
  assert.equal(S.motor.content_sha256, 'ab'.repeat(32));
  get('redo()');
  assert.equal(S.motor.grains[0].od, 0.2);
  assert.equal(S.motor.revision, 3);
});

test('a design that replaces the one on screen is a new document, and undo brings the old one back with its file', () => {
  const { get } = page();
  const S = get('S');
  const identity = { id: 'ktd_0123456789abcdef01234567', revision: 3, content_sha256: 'ab'.repeat(32) };
  Object.assign(S.motor, identity);
  S.path = '/m/mine.kty';
  S.designToken = 2;
  S.docToken = 4;
  const document = () => ({ name: S.motor.name, id: S.motor.id, revision: S.motor.revision, content_sha256: S.motor.content_sha256, path: S.path });
  const mine = { name: 'Test', ...identity, path: '/m/mine.kty' };
  const fresh = { name: 'REF', id: undefined, revision: undefined, content_sha256: undefined, path: null };
  // The replacing design as it came, even one that carries an identity of its own.
  get('replaceDesign')({ name: 'REF', revision: 0, grains: [] });
  assert.deepEqual(document(), fresh);
  const replacedToken = S.docToken;
  assert.notEqual(replacedToken, 4, 'a save still running for the replaced document is dropped');
  // Undo, redo and undo again go back and forth between the two documents.
  for (const [step, expected, token] of [['undo()', mine, 4], ['redo()', fresh, replacedToken], ['undo()', mine, 4]]) {
    get(step);
    assert.deepEqual(document(), expected, step);
    assert.equal(S.docToken, token, step);
  }
  // It is an edit of the design on screen, not another design opened: what
  // was worked out for the design (a calibration from firings) stays.
  assert.equal(S.designToken, 2);
  // A design loaded later never takes a token an earlier one had.
  assert.ok(get('newDocToken()') > replacedToken);
});

test('the new document saved, undo and redo keep each document\'s own file and identity', () => {
  const { get } = page();
  const S = get('S');
  Object.assign(S.motor, { id: 'ktd_0123456789abcdef01234567', revision: 3, content_sha256: 'ab'.repeat(32) });
  S.path = '/m/mine.kty';
  get('replaceDesign')({ name: 'REF', grains: [{ od: 0.05, length: 0.1, sections: [section(0.1)] }] });
  get('beforeChange')('od', 0);
  S.motor.grains[0].od = 0.06;
  // Saved into a file of its own, as a save's answer leaves it.
  Object.assign(S.motor, { id: 'ktd_ffffffffffffffffffffffff', revision: 1, content_sha256: 'cd'.repeat(32) });
  S.path = '/m/ref.kty';
  get('undo()');
  assert.equal(S.motor.grains[0].od, 0.05);
  assert.deepEqual([S.path, S.motor.id, S.motor.revision], ['/m/ref.kty', 'ktd_ffffffffffffffffffffffff', 1], 'an undo within the new document keeps its save');
  get('undo()');
  assert.deepEqual([S.motor.name, S.path, S.motor.id, S.motor.revision], ['Test', '/m/mine.kty', 'ktd_0123456789abcdef01234567', 3]);
  get('redo()');
  assert.deepEqual([S.motor.name, S.path, S.motor.id, S.motor.revision], ['REF', '/m/ref.kty', 'ktd_ffffffffffffffffffffffff', 1]);
  assert.equal(S.motor.grains[0].od, 0.05);
});
