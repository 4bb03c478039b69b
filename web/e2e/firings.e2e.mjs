// The Choose firings dialog against the program's own listing: a campaign and
// its firings written by the test into the temporary Documents/Brennock, the
// dialog listing them by campaign with the default choice ticked, answering
// the chosen firings loaded as traces, and files chosen by hand instead.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { waitForDesign } from './design-page.mjs';
import { usableCampaign, writeCampaigns } from './campaigns.mjs';

const file = sessionPerFile();

function samples(rows, dt = 0.001) {
  const lines = ['t_s,P_head_Pa,p_aft_pa,f_n'];
  for (let i = 0; i < rows; i++) lines.push(`${(i * dt).toFixed(6)},${2e6 + 1000 * Math.sin(i / 10)},1.9e6,100`);
  return lines.join('\n') + '\n';
}

function firing(brennock, folder, record, rows = 200) {
  const dir = path.join(brennock, 'Firings', folder);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'samples.csv'), samples(rows));
  fs.writeFileSync(path.join(dir, 'samples.evidence.json'), JSON.stringify({
    schema: 'brennock.erosive', schema_version: 2, test_type: 'erosive_characterization', sample_rate_hz: 1000,
    provenance: 'measured', started_utc: '2026-05-01T10:00:00Z', reference_design: { design_id: 'REF-BATES-50', nozzle: 'N2' },
    batch: 'bkb_0001', conditions: { T_grain_K: 298.15 }, ...record,
  }));
  return path.join(dir, 'samples.csv');
}

function fixture() {
  const brennock = path.join(file.session.program.documents, 'Brennock');
  const paths = {
    one: firing(brennock, 'run_1_AAAA0001', { test_id: 'AAAA-0001-X', test_number: 'T1' }),
    two: firing(brennock, 'run_2_AAAA0002', { test_id: 'AAAA-0002-X', test_number: 'T2' }),
    base: firing(brennock, 'run_3_AAAA0003', { test_id: 'AAAA-0003-X', test_number: 'T3', test_type: 'base_rate' }),
    slow: firing(brennock, 'run_4_AAAA0004', { test_id: 'AAAA-0004-X', test_number: 'T4', sample_rate_hz: 500 }),
  };
  writeCampaigns(brennock, 'knsb', [{
    campaign_id: 'C-KNSB', name: 'KNSB erosive', purpose: 'erosive_characterization', state: 'firing', planned: 5, fired: 4, usable: 2,
    blocking: ['One more firing at high mass flux.'],
    tests: [{ test_id: 'AAAA-0001-X', state: 'usable' }, { test_id: 'AAAA-0002-X', state: 'usable' },
      { test_id: 'AAAA-0003-X', state: 'usable' }, { test_id: 'AAAA-0004-X', state: 'usable' }, { test_id: 'AAAA-0009-X' }],
  }]);
  // A folder the listing cannot use, named in the trouble box.
  fs.mkdirSync(path.join(brennock, 'Firings', 'stray'), { recursive: true });
  return paths;
}

test('the dialog lists the campaign from the shared folder, ticks its usable erosive firings and answers them loaded', async () => {
  const { page } = file;
  const paths = fixture();
  await page.evaluate(() => { globalThis.__fdAnswer = undefined; pg.chooseFirings({ command: 'calibrate_erosive' }).then((a) => { globalThis.__fdAnswer = a; }); });
  await waitForPage(page, 'the firings dialog with its rows', () =>
    document.getElementById('firings-dialog').open && document.querySelectorAll('#firings-list input').length === 4);
  const text = await page.textContent('#firings-list');
  assert.ok(text.includes('KNSB erosive · erosive characterization · 4 of 5 fired, 2 usable · firing'), text);
  assert.ok(text.includes('1 more firing is in this campaign but not on this computer yet.'), text);
  assert.ok(text.includes('Tamsel: One more firing at high mass flux.'), text);
  assert.ok(text.includes('500 S/s, too slow'), text);
  const ticked = await page.$$eval('#firings-list input:checked', (boxes) => boxes.map((b) => b.dataset.samples));
  assert.deepEqual(ticked, [paths.one, paths.two]);
  const disabled = await page.$$eval('#firings-list input:disabled', (boxes) => boxes.map((b) => b.dataset.samples));
  assert.deepEqual(disabled, [paths.base, paths.slow]);
  assert.ok((await page.textContent('#firings-trouble')).includes('stray: no Tamsel test record'));
  assert.equal(await page.textContent('#firings-go'), 'Calibrate from 2 firings');
  await page.click('#firings-go');
  await waitForPage(page, 'the dialog\'s answer', () => globalThis.__fdAnswer !== undefined);
  assert.equal(await page.evaluate(() => document.getElementById('firings-dialog').open), false);

  // The chosen firings come loaded as traces, labelled by their test numbers.
  const traces = await page.evaluate(() => globalThis.__fdAnswer);
  assert.deepEqual(traces.map((t) => [t.path, t.id, t.record_id, t.p_head.length]),
    [[paths.one, 'T1', 'AAAA-0001-X', 200], [paths.two, 'T2', 'AAAA-0002-X', 200]]);
});

test('Escape answers null, and Choose files instead… answers the files picked in the dialog', async () => {
  const { page, session } = file;
  await page.evaluate(() => { globalThis.__fdAnswer = undefined; pg.chooseFirings({ command: 'validate_erosive' }).then((a) => { globalThis.__fdAnswer = a; }); });
  await waitForPage(page, 'the firings dialog', () => document.getElementById('firings-dialog').open);
  assert.equal(await page.textContent('#firings-title'), 'Validate against which firings?');
  await page.keyboard.press('Escape');
  await waitForPage(page, 'the dialog\'s answer', () => globalThis.__fdAnswer !== undefined);
  assert.equal(await page.evaluate(() => globalThis.__fdAnswer), null);

  const a = path.join(session.program.work, 'bench', 'a', 'samples.csv');
  const b = path.join(session.program.work, 'bench', 'b', 'run.csv');
  for (const p of [a, b]) {
    fs.mkdirSync(path.dirname(p), { recursive: true });
    fs.writeFileSync(p, samples(80));
  }
  session.program.answerDialogs(`${a}\t${b}`);
  await page.evaluate(() => { globalThis.__fdAnswer = undefined; pg.chooseFirings({ command: 'calibrate_erosive' }).then((x) => { globalThis.__fdAnswer = x; }); });
  await waitForPage(page, 'the firings dialog', () => document.getElementById('firings-dialog').open);
  await page.click('#firings-browse');
  await waitForPage(page, 'the dialog\'s answer', () => globalThis.__fdAnswer !== undefined);
  assert.deepEqual(await page.evaluate(() => globalThis.__fdAnswer.map((t) => t.path)), [a, b]);
  assert.equal(session.program.dialogAnswersLeft(), 0);
  // Files chosen by hand may be loaded by name afterwards; others may not.
  const loaded = await page.evaluate((p) => pg.invoke('load_traces', { paths: p }), [a, b]);
  assert.deepEqual(loaded.map((t) => t.id), ['samples', 'run']);
  const refused = await page.evaluate((p) => pg.invoke('load_traces', { paths: [p] }).then(() => 'loaded', (e) => String(e)),
    path.join(session.program.work, 'elsewhere.csv'));
  assert.match(refused, /^Ketterly loads traces only from the firing folders in /);
});

test('a firing whose record names another propellant, with no id to settle it, starts unticked and says which', async () => {
  const { page } = file;
  await waitForDesign(page, 'BATES stack');
  assert.equal(await page.evaluate(() => pg.S.motor.propellant.name), 'Wimpy Red');
  const brennock = path.join(file.session.program.documents, 'Brennock');
  fs.rmSync(path.join(brennock, 'Firings'), { recursive: true, force: true });
  fs.rmSync(path.join(brennock, 'Campaigns'), { recursive: true, force: true });
  const paths = {
    same: firing(brennock, 'run_5_AAAA0005', { test_id: 'AAAA-0005-X', test_number: 'T5', formulation: { name: 'Wimpy Red' } }),
    other: firing(brennock, 'run_6_AAAA0006', { test_id: 'AAAA-0006-X', test_number: 'T6', formulation: { name: 'KNSB' } }),
  };
  writeCampaigns(brennock, 'red', [usableCampaign('C-RED', 'Red erosive', ['AAAA-0005-X', 'AAAA-0006-X'], 'firing')]);
  await page.evaluate(() => { globalThis.__fdAnswer = undefined; pg.chooseFirings({ command: 'calibrate_erosive' }).then((a) => { globalThis.__fdAnswer = a; }); });
  await waitForPage(page, 'the firings dialog with its two rows', () =>
    document.getElementById('firings-dialog').open && document.querySelectorAll('#firings-list input').length === 2);
  const rows = await page.$$eval('#firings-list label.fd-row', (labels) => labels.map((l) => {
    const box = l.querySelector('input');
    const tag = [...l.querySelectorAll('.tag')].find((t) => t.textContent.startsWith('fired with'));
    return { samples: box.dataset.samples, ticked: box.checked, enabled: !box.disabled, tag: tag ? tag.textContent : null, tip: tag ? tag.title : null };
  }));
  const other = rows.find((r) => r.samples === paths.other);
  assert.deepEqual(rows.find((r) => r.samples === paths.same), { samples: paths.same, ticked: true, enabled: true, tag: null, tip: null });
  assert.deepEqual({ ticked: other.ticked, enabled: other.enabled, tag: other.tag }, { ticked: false, enabled: true, tag: 'fired with KNSB' });
  assert.match(other.tip, /^Its record names KNSB, not Wimpy Red,/);
  assert.equal(await page.textContent('#firings-go'), 'Calibrate from 1 firing');
  await page.keyboard.press('Escape');
  await waitForPage(page, 'the dialog\'s answer', () => globalThis.__fdAnswer !== undefined);
});

test('a campaign\'s firing that is on this computer but could not be read is said to be there, with why', async () => {
  const { page } = file;
  const brennock = path.join(file.session.program.documents, 'Brennock');
  fs.rmSync(path.join(brennock, 'Firings'), { recursive: true, force: true });
  fs.rmSync(path.join(brennock, 'Campaigns'), { recursive: true, force: true });
  firing(brennock, 'run_7_AAAA0007', { test_id: 'AAAA-0007-X', test_number: 'T7' });
  // Its record is there, its samples are not.
  const unusable = firing(brennock, 'run_8_AAAA0008', { test_id: 'AAAA-0008-X', test_number: 'T8' });
  fs.rmSync(unusable);
  writeCampaigns(brennock, 'knsb', [usableCampaign('C-KNSB', 'KNSB erosive', ['AAAA-0007-X', 'AAAA-0008-X', 'AAAA-0009-X'], 'firing')]);
  await page.evaluate(() => { globalThis.__fdAnswer = undefined; pg.chooseFirings({ command: 'calibrate_erosive' }).then((a) => { globalThis.__fdAnswer = a; }); });
  await waitForPage(page, 'the firings dialog with its row', () =>
    document.getElementById('firings-dialog').open && document.querySelectorAll('#firings-list input').length === 1);
  const text = await page.textContent('#firings-list');
  assert.ok(text.includes('AAAA-0008-X is on this computer but could not be read: ' +
    path.join(brennock, 'Firings', 'run_8_AAAA0008') + ': no samples.csv.'), text);
  assert.ok(text.includes('1 more firing is in this campaign but not on this computer yet.'), text);
  await page.keyboard.press('Escape');
  await waitForPage(page, 'the dialog\'s answer', () => globalThis.__fdAnswer !== undefined);
});
