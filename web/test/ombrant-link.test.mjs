import { test } from 'node:test';
import assert from 'node:assert/strict';
import { plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';

const ID = 'bkp_0123456789abcdef01234567';
const PRESENCE = { format: 'brennock.app', version: 1, app: 'Ombrant', app_version: '0.66.0', deep_link_scheme: 'ombrant',
  accepts: ['brennock.inbox-suggestion/1', 'brennock.inbox-suggestion/2'], written_utc: '' };
const EMPTY = { replies: [], waiting: [], unreadable: [] };
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function propellant(extra = {}) {
  return { name: 'Blue 7', id: ID, revision: 4, density: 1700, properties: { mu_gas: { value: 8.5e-5, unit: 'Pa s' } }, ...extra };
}

// The whole page with a design on screen and the link read once.
async function linkPage(answers = {}, prop = propellant()) {
  const b = bridge({ ombrant_presence: PRESENCE, ombrant_replies: EMPTY, propellant_link: { state: 'current', message: '', changes: [], quiet: true },
    archive_reply: null, set_dirty: null, erosive_inputs: { readiness: { method: 'M-MP', rows: [], missing_count: 0 } }, ...answers });
  const page = await loadIndex({ bridge: b });
  const { get, document } = page;
  get('S').motor = { name: 'M', grains: [], nozzle: {}, limits: {}, propellant: prop };
  get('eiFromMotor()');
  await get('lkRefresh()');
  const box = (id) => document.getElementById(id);
  const lines = (id) => Array.from(box(id).querySelectorAll('p, li')).map((n) => n.textContent);
  const button = (id, text) => Array.from(box(id).querySelectorAll('button')).find((x) => x.textContent === text);
  const calls = (name) => plain(b.calls.filter(([n]) => n === name).map(([, a]) => a));
  return { ...page, b, box, lines, button, calls };
}

test('what Ombrant can take is read from its presence record, and nothing without one', async () => {
  const cases = [
    [PRESENCE, [true, true, true]],
    [{ ...PRESENCE, deep_link_scheme: 'Ombrant', accepts: ['brennock.inbox-suggestion/1'] }, [false, true, false]],
    [{ ...PRESENCE, deep_link_scheme: null, accepts: ['brennock.inbox-suggestion/2 '] }, [false, false, false]],
    [null, [false, false, false]],
  ];
  for (const [presence, want] of cases) {
    const { get } = await linkPage({ ombrant_presence: presence });
    assert.deepEqual([get('lkCanLink()'), get('lkCanSuggest()'), get('lkCanSendResults()')], want, JSON.stringify(presence));
  }
  const { get } = await linkPage({ ombrant_presence: new Error('broken') });
  assert.equal(get('LK.presence'), null);
});

test('a newer revision offers the library\'s copy in every box; Not now hides that offer until the next focus', async () => {
  const changes = Array.from({ length: 11 }, (_, i) => 'group ' + (i + 1));
  let revision = 5;
  const link = () => ({ state: 'newer', message: 'Ombrant has revision ' + revision + ' of Blue 7.', changes, quiet: false,
    library: propellant({ revision }), action: 'Update to revision ' + revision });
  const { lines, button, box, get, window } = await linkPage({ propellant_link: link });
  for (const id of ['lk-design', 'lk-prop', 'lk-burn']) {
    assert.equal(box(id).hidden, false, id);
    assert.equal(box(id).querySelector('b').textContent, 'Ombrant has revision 5 of Blue 7.');
  }
  assert.deepEqual(lines('lk-prop').slice(1), [...changes.slice(0, 8), 'and 3 more']);
  assert.equal(button('lk-prop', 'Update to revision 5').className, 'primary');
  assert.equal(button('lk-design', 'Update to revision 5').className, '');

  button('lk-burn', 'Not now').click();
  for (const id of ['lk-design', 'lk-prop', 'lk-burn']) assert.equal(box(id).hidden, true, id);
  revision = 6;  // a later revision is another offer, shown at once
  await get('lkRefresh()');
  assert.ok(button('lk-prop', 'Update to revision 6'));
  button('lk-prop', 'Not now').click();
  window.dispatchEvent(new window.Event('focus'));
  await settle(); await settle(); await settle();
  assert.ok(button('lk-prop', 'Update to revision 6'), 'asked again after the focus');

  button('lk-prop', 'Update to revision 6').click();
  assert.equal(get('S.motor.propellant.revision'), 6);
  assert.equal(get('S.dirty'), true);
  assert.equal(get('document.getElementById("status").textContent'), 'Updated to revision 6 of Blue 7. Undo with Ctrl+Z.');
});

const RESULTS_SENT = { propellant: { id: ID, name: 'Blue 7' }, items: [
  { item_id: 'cal1', kind: 'erosive_calibration', method: 'M-TL' },
  { item_id: 'val1', kind: 'validation', method: 'M-TL' },
  { item_id: 'v1', kind: 'value', key: 'mu_gas', value: 8.5e-5 }] };

test('replies, waiting suggestions and unreadable files are said in words, and each can be filed away', async () => {
  const listing = {
    replies: [{ file: 'kts_a.json', digest: 'd-b', reply: { id: 'kts_b', propellant: { id: ID, revision_seen: 4 }, replied_utc: '2025-03-08T10:00:00Z',
      accepted: [{ key: 'mu_gas', label: 'Gas viscosity', symbol: '\u03bc' }, { key: 'cp_gas', label: 'Gas heat capacity', symbol: 'cp_gas' }],
      declined: [{ key: 'T_surface', label: 'Burning-surface temperature', symbol: null, code: 'out_of_range', reason: '' }],
      items: [{ item_id: 'cal1', outcome: 'accepted', code: null, message: null }, { item_id: 'val1', outcome: 'declined', code: 'too_few_tests', message: null }] },
    sent: RESULTS_SENT },
    { file: 'kts_c.json', reply: { id: 'kts_c', propellant: { id: 'bkp_another0000000000000000' }, accepted: [], declined: [] }, sent: null }],
    waiting: [{ id: 'kts_w', propellant_id: ID, what: '1 value (rho_p)', sent: '2025-03-07', in_inbox: true, fields: [{ key: 'rho_p', label: 'Propellant density', symbol: 'rho_p' }] },
      { id: 'kts_t', propellant_id: ID, what: 'The M-TL calibration', sent: '', in_inbox: false, fields: [] },
      { id: 'kts_u', propellant_id: ID, what: 'The M-TL calibration and 2 values (mu_gas, k_solid)', sent: '2026-12-18', in_inbox: true,
        fields: [{ key: 'mu_gas', label: 'Gas viscosity', symbol: '\u03bc' }, { key: 'k_solid', label: null, symbol: null }] }],
    unreadable: [{ file: 'kts_x.json', reason: 'It is not JSON.', id: 'kts_x', digest: 'd-x' }, { file: 'odd-1.json', reason: 'It is not an Ombrant reply.', id: null, digest: 'd-o' },
      // Not read, so nothing tells that the file filed away would be this one.
      { file: 'kts_y.json', reason: 'The file could not be opened: Permission denied.', id: 'kts_y', digest: null }],
  };
  // Values are named as the answer names them, the symbol only where it says
  // more than the key; a key the registry does not know stays as it is.
  const { lines, button, box, calls } = await linkPage({ ombrant_replies: listing });
  assert.deepEqual(lines('lk-burn'), [
    'Ombrant accepted the M-TL calibration. It reaches this design once you publish Blue 7 again and update to the new revision.',
    'Ombrant declined the M-TL validation: too few tests',
    'Ombrant accepted Gas viscosity \u03bc, Gas heat capacity. They clear here once you publish the propellant again.',
    'Ombrant declined Burning-surface temperature: out of range. It stays entered here.',
    'Waiting for Ombrant. 1 value (Propellant density), sent Mar 7, 2025, has not been answered. Open Blue 7 in Ombrant and press Review to accept or decline it.',
    'Waiting for Ombrant. The M-TL calibration, has not been answered. Ombrant has taken it out of its inbox without answering. Open Ombrant to see what it says about it.',
    'Waiting for Ombrant. The M-TL calibration and 2 values (Gas viscosity \u03bc, k_solid), sent Dec 18, 2026, has not been answered. Open Blue 7 in Ombrant and press Review to accept or decline it.',
    'A reply from Ombrant could not be read (kts_x.json): It is not JSON.',
    'A reply from Ombrant could not be read (odd-1.json): It is not an Ombrant reply.',
    'A reply from Ombrant could not be read (kts_y.json): The file could not be opened: Permission denied.',
  ]);
  assert.equal(box('lk-design').hidden, false);
  const dismiss = Array.from(box('lk-prop').querySelectorAll('button')).filter((x) => x.textContent === 'Dismiss');
  assert.equal(dismiss.length, 2, 'the reply and the unreadable file with an id');
  assert.match(dismiss[0].title, /Values Ombrant accepted but has not published stay entered here/);

  dismiss[0].click();
  button('lk-prop', 'Stop waiting').click();
  dismiss[1].click();
  await settle();
  // The reply is named as it was shown, so that a newer one is not filed away
  // unseen; waiting for an answer is stopped by the suggestion's id alone.
  assert.deepEqual(calls('archive_reply'), [{ id: 'kts_b', file: 'kts_a.json', digest: 'd-b' }, { id: 'kts_w' }, { id: 'kts_x', file: 'kts_x.json', digest: 'd-x' }]);
});

test('values are named from the field registry as the answer carries it, without asking for the registry, and a refused dismissal is said beside its reply', async () => {
  const listing = { replies: [{ file: 'kts_b.json', digest: 'd-b', reply: { id: 'kts_b', propellant: { id: ID },
    accepted: [{ key: 'mu_gas', label: 'Gas viscosity at chamber temperature', symbol: '\u03bc' }],
    declined: [{ key: 'rho_p', label: 'Propellant density', symbol: '\u03c1p', code: 'needs_citation', reason: 'Needs a citation.' },
      { key: 'Pr', label: 'Prandtl number', symbol: 'Pr', code: 'out_of_range', reason: '' }] },
  sent: { values: [{ key: 'mu_gas', value: 9e-5 }, { key: 'rho_p', value: 1700 }, { key: 'Pr', value: 0.4 }] } }], waiting: [], unreadable: [] };
  const refusal = 'Ombrant changed its reply on 3 values (Gas viscosity at chamber temperature, Propellant density, Prandtl number) while you were filing it away; nothing was moved. Look at its reply again.';
  const { lines, button, get, calls } = await linkPage({ ombrant_replies: listing, archive_reply: new Error(refusal) });
  const said = [
    'Ombrant accepted Gas viscosity at chamber temperature \u03bc. It clears here once you publish the propellant again.',
    'Ombrant declined Propellant density \u03c1p: Needs a citation. It stays entered here.',
    'Ombrant declined Prandtl number: out of range. It stays entered here.',
  ];
  assert.deepEqual(lines('lk-prop'), said);
  assert.equal(get('EI.data'), null, 'the checklist has not answered yet');

  button('lk-prop', 'Dismiss').click();
  await settle(); await settle(); await settle();
  assert.deepEqual(lines('lk-prop'), [...said, refusal]);
  // The page never asks for the field registry itself.
  assert.deepEqual(calls('erosive_fields'), []);
});

test('a sent copy the listing left unread is said as a suggestion, with nothing that would file it away unseen', async () => {
  const reason = 'Ketterly reads at most 8 MiB of the inbox\'s files at once, and the files read before this one left too little of that. File away the replies you have dealt with, and it is read next time.';
  const listing = { replies: [], waiting: [], unreadable: [
    { file: 'kts_s.json', reason, id: null, digest: null, sent_copy: true },
    { file: 'kts_r.json', reason, id: null, digest: null, sent_copy: false }] };
  const { lines, box } = await linkPage({ ombrant_replies: listing });
  for (const id of ['lk-design', 'lk-prop', 'lk-burn']) {
    assert.deepEqual(lines(id), [
      'A suggestion sent to Ombrant was not read this time (kts_s.json), so it is not shown as waiting: ' + reason,
      'A reply from Ombrant could not be read (kts_r.json): ' + reason,
    ], id);
    assert.equal(box(id).hidden, false, id);
    assert.equal(box(id).querySelectorAll('button').length, 0, id);
  }
});

test('an accepted value that has landed clears its override, and a value-only reply is then filed away by its file', async () => {
  const reply = (id, sent) => ({ file: id + '.json', reply: { id, propellant: { id: ID, revision_seen: 5 }, accepted: [{ key: 'mu_gas' }], declined: [] }, sent });
  const listing = { replies: [
    reply('kts_v', { values: [{ key: 'mu_gas', value: 8.5e-5 * (1 + 5e-10) }] }),
    reply('kts_r', RESULTS_SENT),
  ], waiting: [], unreadable: [] };
  const page = await linkPage({ ombrant_replies: listing });
  const { get, calls } = page;
  get('EI.overrides.mu_gas = { value: 8.5e-5, provenance: "measured", note: null }; EI.overrides.k_solid = { value: 0.4, provenance: "estimated", note: null }');
  await get('lkRefresh()');
  assert.deepEqual(Object.keys(plain(get('EI.overrides'))), ['k_solid']);
  assert.equal(get('document.getElementById("status").textContent'),
    '1 value entered here is now in the propellant, so it was removed from the Erosive inputs panel.');
  // The reply that also answers a calibration stays, so that its verdict is seen.
  const archived = calls('archive_reply');
  assert.ok(archived.length > 0);
  assert.deepEqual(archived.filter((a) => a.id !== 'kts_v' || a.file !== 'kts_v.json'), []);

  // An override changed since it was sent stays.
  get('EI.overrides.mu_gas = { value: 9e-5, provenance: "measured", note: null }');
  await get('lkRefresh()');
  assert.equal(get('EI.overrides.mu_gas.value'), 9e-5);
});

test('an edited copy follows the propellant it was made from, but nothing is settled against it', async () => {
  const listing = { replies: [{ file: 'kts_v.json', reply: { id: 'kts_v', propellant: { id: ID }, accepted: [{ key: 'mu_gas' }], declined: [] },
    sent: { values: [{ key: 'mu_gas', value: 8.5e-5 }] } }], waiting: [], unreadable: [] };
  const copy = propellant({ id: undefined, edited_from: { id: ID, name: 'Blue 7', revision: 4 } });
  const { lines, calls, get } = await linkPage({ ombrant_replies: listing }, copy);
  assert.deepEqual(lines('lk-prop'), ['Ombrant accepted mu_gas. It clears here once you publish the propellant again.']);
  assert.equal(get('lkPropId()'), ID);
  assert.deepEqual(calls('archive_reply'), []);
});

test('replies to one suggestion share the sent copy that only the first of them carries', async () => {
  const sent = { values: [{ key: 'mu_gas', value: 8.5e-5 }] };
  const reply = (file, id, copy) => ({ file, reply: { id, propellant: { id: ID }, accepted: [{ key: 'mu_gas' }], declined: [] }, sent: copy });
  const { get } = await linkPage();
  const read = plain(get('lkReadListing')({ replies: [reply('kts_v.json', 'kts_v', sent), reply('kts_w.json', 'kts_w', null),
    reply('kts_v.JSON', 'kts_v', null), reply('again.json', 'kts_w', null)], waiting: [], unreadable: [] }));
  assert.deepEqual(read.replies.map((r) => [r.file, r.sent]),
    [['kts_v.json', sent], ['kts_w.json', null], ['kts_v.JSON', sent], ['again.json', null]]);
});

test('a bare list of replies reads as replies with nothing waiting; a newer Ombrant asks for an update', async () => {
  const { get, lines } = await linkPage({ ombrant_replies: [],
    ombrant_presence: { ...PRESENCE, version: 2, accepts: [], deep_link_scheme: null, update_needed: 'The installed Ombrant 1.0 is newer than this Ketterly.' } });
  assert.deepEqual(plain(get('lkReadListing([{ reply: {} }])')), { replies: [{ reply: {} }], waiting: [], unreadable: [] });
  assert.equal(get('lkCanSuggest()'), false);
  assert.deepEqual(lines('lk-prop'), ['The installed Ombrant 1.0 is newer than this Ketterly.']);
});

test('undo and redo read the link again only for another propellant, never Ombrant\'s presence or replies, and file no reply away twice', async () => {
  const listing = { replies: [{ file: 'kts_v.json', reply: { id: 'kts_v', propellant: { id: ID }, accepted: [{ key: 'mu_gas' }], declined: [] },
    sent: { values: [{ key: 'mu_gas', value: 9e-5 }] } }], waiting: [], unreadable: [] };
  const { get, calls } = await linkPage({ ombrant_replies: listing });
  const reads = () => ['ombrant_presence', 'propellant_link', 'ombrant_replies'].map((name) => calls(name).length);
  const step = async (js) => { get(js); await settle(); await settle(); };
  assert.deepEqual(reads(), [1, 1, 1]);
  // A step that leaves the propellant alone, undone and redone.
  await step('beforeChange(null); S.motor.nozzle.throat = 0.012');
  await step('undo()');
  await step('redo()');
  assert.deepEqual(reads(), [1, 1, 1]);
  // Ombrant's value taken into the propellant, undone at once: the
  // propellant the link was read for comes back.
  await step('beforeChange(null); S.motor.propellant = { ...S.motor.propellant, revision: 5, properties: { mu_gas: { value: 9e-5, unit: "Pa s" } } }');
  await step('undo()');
  assert.deepEqual(reads(), [1, 1, 1]);
  assert.deepEqual(calls('archive_reply'), []);
  // Back and forth: the link of each propellant that comes back, and the
  // reply whose value has landed filed away once.
  await step('redo()');
  await step('undo()');
  await step('redo()');
  assert.deepEqual(reads(), [1, 4, 1]);
  assert.deepEqual(calls('propellant_link').map((a) => a.propellant.revision), [4, 5, 4, 5]);
  assert.deepEqual(calls('archive_reply'), [{ id: 'kts_v', file: 'kts_v.json' }]);
});
