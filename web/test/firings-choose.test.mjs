// The Choose firings dialog in jsdom: which firings start ticked, which can
// be ticked at all, the go button's words, and what the dialog answers.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { inTimeZone, loadPage, plain, webDir } from './page.mjs';

// With the Burn page, whose calibration error a failed load becomes.
const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'steps.js', 'step-words.js', 'shell.js', 'files.js',
  'file-faults.js', 'results.js', 'grain-kinds.js', 'grains.js', 'side-view.js', 'burn-moment.js', 'burn.js', 'prediction-state.js', 'eb-prediction.js', 'erosive-inputs.js', 'eb-guide.js', 'eb-checklist.js', 'reference-motors.js', 'firings-choose.js'];
const OWN = 'bkp_0123456789abcdef01234567';
const OTHER = 'bkp_ffffffffffffffffffffffff';

// One firing as firings_list writes it; `more` replaces members.
function firing(n, more = {}) {
  return {
    test_id: 'T-' + n, test_number: String(n), folder: '/F/f' + n, samples: '/F/f' + n + '/samples.csv',
    test_type: 'erosive_characterization', sample_rate_hz: 1000, too_slow_for: null, fired_on: '2026-05-01T10:00:00Z',
    provenance: 'measured', design: 'REF-BATES-50 / N2', design_id: null, design_revision: null,
    batch: { id: 'bkb_0123456789abcdef', revision: 1 }, usable: true, reason_code: null, notes: '',
    formulation: { id: OWN, revision: 4, name: 'KNSB' }, t_grain_k: 298.15, advisories: [], excluded: null, ...more,
  };
}

function campaign(name, firings, more = {}) {
  return { id: name, name, purpose: 'erosive_characterization', state: 'firing', planned: 3, fired: firings.length, usable: 1,
    firings, not_here: [], blocking: [], ...more };
}

// The fit button's two routes, as fitRoute gives them.
const CALIBRATE = { command: 'calibrate_erosive', text: 'Calibrate from tests…', tip: 'Fit M-LR\'s constants to your own erosive firings.' };
const VALIDATE = { command: 'validate_erosive', text: 'Validate against tests…', tip: 'M-MP has nothing to fit, so this compares its prediction with your erosive firings.' };

async function dialogPage(list, { answers = {}, propellant = { name: 'KNSB', id: OWN, revision: 4 } } = {}) {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const calls = [];
  const bridge = {
    invoke: async (name, args) => {
      calls.push([name, plain(args)]);
      const answer = name === 'firings_list' ? list : answers[name];
      if (answer instanceof Error) throw answer.message;
      return typeof answer === 'function' ? answer(args) : answer === undefined ? null : answer;
    },
    listen: () => () => {},
  };
  const page = loadPage(SCRIPTS, { html, storage: { 'ketterly-units': 'si' }, bridge });
  if (page.document.readyState === 'loading') {
    await new Promise((resolve) => page.document.addEventListener('DOMContentLoaded', resolve));
  }
  page.get('S').motor = { name: 'M', propellant };
  page.get('tellParts')('bind');
  page.calls = calls;
  page.$ = (id) => page.document.getElementById(id);
  page.box = (samples) => page.document.querySelector(`#firings-list input[data-samples="${samples}"]`);
  page.ticked = () => [...page.document.querySelectorAll('#firings-list input:checked')].map((b) => b.dataset.samples);
  page.open = (route = CALIBRATE) => {
    const answer = page.get('chooseFirings')(route);
    return new Promise((resolve) => setTimeout(() => resolve(answer), 0));
  };
  page.click = (node) => node.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
  page.tick = (samples) => {
    const b = page.box(samples);
    b.checked = !b.checked;
    b.dispatchEvent(new page.window.Event('change'));
  };
  return page;
}

test('the newest campaign with usable erosive firings is ticked; another propellant never is', async () => {
  const list = {
    root: '/docs/Brennock',
    campaigns: [
      campaign('Older', [firing(1), firing(2), firing(3, { formulation: { id: OTHER, revision: 1, name: 'Other' } })]),
      campaign('Newer', [firing(4, { usable: false, reason_code: 'mixed_batches' }), firing(5, { test_type: 'base_rate' })]),
    ],
    loose: [], unreadable: [], warnings: [],
  };
  const page = await dialogPage(list, { answers: { load_traces: (args) => args.paths.map((p) => ({ path: p })) } });
  const answer = page.open();
  await new Promise((r) => setTimeout(r, 0));
  assert.deepEqual(page.ticked(), ['/F/f1/samples.csv', '/F/f2/samples.csv']);
  const other = page.box('/F/f3/samples.csv');
  assert.equal(other.disabled, true);
  assert.match(other.closest('label').className, /fd-off/);
  assert.equal(other.closest('label').title, 'Fired with another propellant than the one on screen.');
  assert.ok(other.closest('label').textContent.includes('fired with Other'));
  assert.equal(page.box('/F/f5/samples.csv').disabled, true);
  const notUsable = [...page.box('/F/f4/samples.csv').closest('label').querySelectorAll('.tag')].find((t) => t.textContent === 'not usable');
  assert.equal(notUsable.title, 'from a different batch than the rest of the campaign');
  assert.equal(page.$('firings-title').textContent, 'Calibrate from which firings?');
  assert.equal(page.$('firings-why').textContent, CALIBRATE.tip);
  assert.equal(page.document.querySelector('#firings-dialog button[value="cancel"]').title, 'Close without calibrating.');
  assert.equal(page.$('firings-go').textContent, 'Calibrate from 2 firings');
  // Unticking the first and ticking it again puts it last.
  page.tick('/F/f1/samples.csv');
  page.tick('/F/f1/samples.csv');
  page.click(page.$('firings-go'));
  assert.deepEqual(plain(await answer), [{ path: '/F/f2/samples.csv' }, { path: '/F/f1/samples.csv' }]);
  assert.deepEqual(page.calls.filter(([n]) => n === 'load_traces').map(([, a]) => a),
    [{ paths: ['/F/f2/samples.csv', '/F/f1/samples.csv'] }]);
  assert.equal(page.calls.filter(([n]) => n === 'firings_list').length, 1);
});

test('excluded, base-rate and too-slow firings: what can be ticked, and the one-firing tooltip', async () => {
  const list = {
    root: '/docs/Brennock', campaigns: [],
    loose: [firing(1, { excluded: 'late ignition' }), firing(2, { test_type: 'base_rate' }),
      firing(3, { sample_rate_hz: 500, too_slow_for: 1000 }), firing(4, { provenance: 'synthetic', advisories: [{ code: 'sample_gap', detail: '2 ms', matters: true }] })],
    unreadable: ['/F/bad: no samples.csv'], warnings: ['12 is in 2 folders. Delete the copy.'],
  };
  const page = await dialogPage(list);
  const answer = page.open(CALIBRATE);
  await new Promise((r) => setTimeout(r, 0));
  assert.deepEqual(page.ticked(), ['/F/f4/samples.csv']);
  const excluded = page.box('/F/f1/samples.csv');
  assert.equal(excluded.disabled, false);
  assert.ok(excluded.closest('label').textContent.includes('excluded in Tamsel'));
  assert.equal(page.box('/F/f2/samples.csv').disabled, true);
  const slow = page.box('/F/f3/samples.csv');
  assert.equal(slow.disabled, true);
  assert.ok(slow.closest('label').textContent.includes('500 S/s, too slow'));
  const row4 = page.box('/F/f4/samples.csv').closest('label').textContent;
  assert.ok(row4.includes('sample gap') && row4.includes('synthetic'), row4);
  assert.ok(row4.includes('batch bkb_01234567…') && row4.includes('grain at 25.0 °C'), row4);
  const go = page.$('firings-go');
  assert.equal(go.textContent, 'Calibrate from 1 firing');
  assert.equal(go.disabled, false);
  assert.equal(go.title, 'One firing fixes a point, not a slope: a calibration needs two, at different mass fluxes.');
  assert.equal(page.$('firings-trouble').hidden, false);
  assert.deepEqual([...page.$('firings-trouble').children].map((d) => d.textContent),
    ['12 is in 2 folders. Delete the copy.', 'Could not be read: /F/bad: no samples.csv']);
  assert.equal(page.$('firings-folder').textContent, 'Folder: /docs/Brennock');
  page.tick('/F/f1/samples.csv');
  assert.equal(go.textContent, 'Calibrate from 2 firings');
  assert.equal(go.hasAttribute('title'), false);
  // Cancel and Escape close the dialog without a chosen value.
  page.get('closeDialog')(page.$('firings-dialog'), 'cancel');
  assert.equal(await answer, null);
});

test('validating with preselected firings, and a campaign with firings elsewhere', async () => {
  const list = {
    root: '/docs/Brennock',
    campaigns: [campaign('C7', [firing(1), firing(2)], { not_here: ['T-8', 'T-9'], blocking: ['Fire one more at high flux.'], state: 'needs_firings' })],
    loose: [], unreadable: [], warnings: [],
  };
  const loads = { load_traces: (args) => args.paths.map((p) => ({ id: p.split('/')[2], path: p })) };
  const page = await dialogPage(list, { answers: loads });
  const answer = page.get('chooseFirings')(VALIDATE, ['/F/f2/samples.csv', '/elsewhere/samples.csv']);
  await new Promise((r) => setTimeout(r, 0));
  assert.deepEqual(page.ticked(), ['/F/f2/samples.csv']);
  assert.equal(page.$('firings-title').textContent, 'Validate against which firings?');
  assert.equal(page.$('firings-why').textContent, VALIDATE.tip);
  assert.equal(page.document.querySelector('#firings-dialog button[value="cancel"]').title, 'Close without validating.');
  assert.equal(page.$('firings-go').textContent, 'Validate against 1 firing');
  assert.equal(page.$('firings-go').hasAttribute('title'), false);
  const text = page.$('firings-list').textContent;
  assert.ok(text.includes('C7 · erosive characterization · 2 of 3 fired, 1 usable · needs firings'), text);
  assert.ok(text.includes('2 more firings are in this campaign but not on this computer yet.'), text);
  assert.ok(text.includes('Tamsel: Fire one more at high flux.'), text);
  page.click(page.$('firings-go'));
  // The dialog answers the chosen firings loaded.
  assert.deepEqual(plain(await answer), [{ id: 'f2', path: '/F/f2/samples.csv' }]);
  assert.deepEqual(page.calls.filter(([n]) => n === 'load_traces').map(([, a]) => a), [{ paths: ['/F/f2/samples.csv'] }]);

  // A refused load answers null and becomes the calibration's error.
  const refusing = await dialogPage(list, { answers: { load_traces: new Error('Row 7: inf is not a pressure.') } });
  const refused = refusing.get('chooseFirings')(VALIDATE, ['/F/f2/samples.csv']);
  await new Promise((r) => setTimeout(r, 0));
  refusing.click(refusing.$('firings-go'));
  assert.equal(await refused, null);
  assert.equal(refusing.get('P.fitError'), 'Row 7: inf is not a pressure.');
  assert.equal(refusing.$('firings-dialog').hasAttribute('open'), false);
});

test('no firings: the empty notice, a disabled go button, and choosing files instead', async () => {
  const traces = [{ id: 'a', path: '/x/a/samples.csv' }, { id: 'b', path: '/y/samples.csv' }];
  let chosen = traces;
  const page = await dialogPage(new Error('Could not find the Documents folder.'), { answers: { open_test_traces: () => chosen } });
  let answer = page.open();
  await new Promise((r) => setTimeout(r, 0));
  assert.equal(page.$('firings-empty').hidden, false);
  assert.equal(page.$('firings-go').disabled, true);
  assert.equal(page.$('firings-go').textContent, 'Choose at least one firing');
  assert.equal(page.$('firings-folder').textContent, 'Folder: Could not find the Documents folder.');
  page.click(page.$('firings-browse'));
  assert.deepEqual(plain(await answer), traces);
  // A cancelled file dialog answers [], and the dialog answers null.
  chosen = [];
  answer = page.open();
  await new Promise((r) => setTimeout(r, 0));
  page.click(page.$('firings-browse'));
  assert.equal(await answer, null);
  // A failed load also answers null.
  const failing = await dialogPage({ root: '/r', campaigns: [], loose: [], unreadable: [], warnings: [] },
    { answers: { open_test_traces: new Error('Row 6: nan is not a pressure.') } });
  answer = failing.open();
  await new Promise((r) => setTimeout(r, 0));
  failing.click(failing.$('firings-browse'));
  assert.equal(await answer, null);
  assert.equal(failing.$('firings-dialog').hasAttribute('open'), false);
});

test('an edited copy is compared by the id it was edited from; another revision of the same propellant is only marked', async () => {
  const list = {
    root: '/r', campaigns: [],
    loose: [firing(1), firing(2, { formulation: { id: OTHER, revision: 1, name: '' } }), firing(3, { formulation: { id: OWN, revision: 3, name: 'KNSB' } })],
    unreadable: [], warnings: [],
  };
  const edited = await dialogPage(list, { propellant: { name: 'KNSB copy', edited_from: { id: OWN, revision: 4, name: 'KNSB' } } });
  edited.open();
  await new Promise((r) => setTimeout(r, 0));
  assert.deepEqual(edited.ticked(), ['/F/f1/samples.csv', '/F/f3/samples.csv']);
  const other = edited.box('/F/f2/samples.csv');
  assert.equal(other.disabled, true);
  const tag = [...other.closest('label').querySelectorAll('.tag')].find((t) => t.textContent.startsWith('fired with'));
  assert.equal(tag.textContent, 'fired with another propellant');
  assert.equal(tag.title, 'Fired with ' + OTHER + ', not KNSB copy. A result from it cannot be credited to KNSB copy: open a design that uses that propellant.');
  // An edited copy has no revision of its own: nothing to compare.
  assert.ok(!edited.box('/F/f3/samples.csv').closest('label').textContent.includes('propellant revision'));

  const own = await dialogPage(list);
  own.open();
  await new Promise((r) => setTimeout(r, 0));
  const revision = [...own.box('/F/f3/samples.csv').closest('label').querySelectorAll('.tag')].find((t) => t.textContent === 'propellant revision 3');
  assert.equal(revision.title, 'Fired with revision 3 of KNSB; the design uses revision 4. It can be used, and the result will say so.');
  assert.equal(own.box('/F/f3/samples.csv').checked, true);
});

test('a record naming another propellant where no shared id can tell is not ticked, and the row names it', async () => {
  const named = (n, formulation) => firing(n, { formulation });
  const cases = [
    // [the design's propellant, the record's formulation, ticked, the row's propellant tag]
    [{ name: 'KNSB' }, { id: OTHER, revision: 1, name: 'KNDX' }, false, 'fired with KNDX'],
    [{ name: 'KNSB', id: OWN, revision: 4 }, { id: null, revision: null, name: 'KNDX' }, false, 'fired with KNDX'],
    [{ name: 'KNSB' }, { id: OTHER, revision: 1, name: ' knsb ' }, true, null],
    [{ name: 'KNSB' }, { id: null, revision: null, name: '' }, true, null],
    [{ name: '', id: OWN, revision: 4 }, { id: null, revision: null, name: 'KNDX' }, true, null],
  ];
  for (const [propellant, formulation, ticked, tag] of cases) {
    const list = { root: '/r', campaigns: [campaign('C', [firing(1), named(2, formulation)])], loose: [], unreadable: [], warnings: [] };
    const page = await dialogPage(list, { propellant });
    page.open();
    await new Promise((r) => setTimeout(r, 0));
    const label = JSON.stringify([propellant, formulation]);
    const box = page.box('/F/f2/samples.csv');
    assert.equal(box.checked, ticked, label);
    assert.equal(box.disabled, false, label + ': it may be the same propellant, so it can be ticked by hand');
    const shown = [...box.closest('label').querySelectorAll('.tag')].find((t) => t.textContent.startsWith('fired with'));
    assert.equal(shown ? shown.textContent : null, tag, label);
    if (shown) assert.match(shown.title, /^Its record names KNDX, not KNSB,.*ticked, it is predicted with KNSB\.$/);
  }
});

test('a firing\'s line of facts starts with its date as the page writes dates, or leaves out what is no date', async () => {
  const cases = [
    // [fired_on, the row's facts]
    ['2026-05-01T10:00:00Z', 'May 1, 2026 · REF-BATES-50 / N2 · batch bkb_01234567… · grain at 25.0 °C'],
    // A bare date is that day west of Greenwich too, not the evening before.
    ['2026-05-01', 'May 1, 2026 · REF-BATES-50 / N2 · batch bkb_01234567… · grain at 25.0 °C'],
    ['', 'REF-BATES-50 / N2 · batch bkb_01234567… · grain at 25.0 °C'],
    ['the day after', 'REF-BATES-50 / N2 · batch bkb_01234567… · grain at 25.0 °C'],
    [null, 'REF-BATES-50 / N2 · batch bkb_01234567… · grain at 25.0 °C'],
  ];
  await inTimeZone('America/Los_Angeles', async () => {
    const list = { root: '/r', campaigns: [], loose: cases.map(([firedOn], i) => firing(i + 1, { fired_on: firedOn })), unreadable: [], warnings: [] };
    const page = await dialogPage(list);
    page.open();
    await new Promise((r) => setTimeout(r, 0));
    cases.forEach(([firedOn, facts], i) => {
      assert.equal(page.box('/F/f' + (i + 1) + '/samples.csv').closest('label').querySelector('.fd-facts').textContent, facts, String(firedOn));
    });
  });
});
