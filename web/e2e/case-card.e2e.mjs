// The Case card against the program: Wendle's cases written into the shared
// Cases folder are listed, one is linked and its rating becomes the limit, the
// check of the motor against it carries the live erosive peak, and a save
// shares the loads with Wendle in CaseLoads and keeps the erosive run in the
// design file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const CASE_A = 'wcc_aaaaaaaaaaaaaaaaaaaaaaaa';
const CASE_B = 'wcc_bbbbbbbbbbbbbbbbbbbbbbbb';

const checks = [];  // the arguments of every check_case the page sent

const file = sessionPerFile({
  ready: async ({ page, session }) => {
    page.on('request', (request) => {
      if (/\/invoke\/check_case\b/.test(request.url())) checks.push(JSON.parse(request.postData() || '{}'));
    });
    const cases = path.join(session.program.documents, 'Brennock', 'Cases');
    fs.mkdirSync(cases, { recursive: true });
    const design = (id, revision, name, iface) => JSON.stringify({
      format: 'brennock.wendle.design', version: 1, saved_utc: '2026-03-01T10:00:00Z',
      case: { id, revision, name }, interface: Object.assign({ pressure_basis: 'gauge', proof_tested: true }, iface),
    });
    // A rating low enough that every motor is over it, so the check words the peak it used.
    fs.writeFileSync(path.join(cases, CASE_A + '.wndl'), design(CASE_A, 3, 'Alpha tube',
      { meop: 100000, meop_basis: 'test rating', bore_d: 0.2, grain_length: 2, material: '6061-T6', retention: 'snap_ring' }));
    fs.writeFileSync(path.join(cases, 'old-alpha.wndl'), design(CASE_A, 2, 'Alpha tube', { meop: 100000 }));
    fs.writeFileSync(path.join(cases, 'beta.wndl'), design(CASE_B, 1, 'beta', { meop: 5000000 }));
    fs.writeFileSync(path.join(cases, 'broken.wndl'), '{"format": "brennock.wendle.design", "version": 7}');
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.selectOption('#unit-system', 'si');
  },
});

test('the card lists the fixture cases, links one and checks the motor with the erosive peak', async () => {
  const { page, session } = file;
  await page.evaluate(() => csRefresh());
  await waitForPage(page, 'the case list', () => document.querySelectorAll('#case-pick option').length === 3);
  const options = await page.$$eval('#case-pick option', (os) => os.map((o) => o.textContent));
  assert.deepEqual(options, ['No case linked', 'Alpha tube · revision 3 · 0.10 MPa gauge · …aaaa', 'beta · revision 1 · 5.00 MPa gauge · …bbbb']);
  const body = await page.textContent('#case-body');
  assert.match(body, /Ketterly could not read the case file broken\.wndl\. It was saved by a newer Wendle \(design format version 7\)\. Update Ketterly to read it\./);
  assert.match(body, /1 older or duplicate copy of a case was left out \(old-alpha\.wndl\)/);

  // Predict with erosion first, so the check has a live erosive peak.
  await page.click('nav.side button.nav[data-view="burn"]');
  await waitForPage(page, 'the method list', () => document.querySelectorAll('#eb-method option').length > 0);
  await page.selectOption('#eb-method', 'M-LR');
  await page.click('#eb-predict');
  await waitForPage(page, 'the M-LR prediction', () => !P.busy && P.prediction && P.forKey === currentMotorKey());
  await page.click('nav.side button.nav[data-view="design"]');

  await page.selectOption('#case-pick', { index: 1 });
  // Linking changed the limits, so the live prediction runs again; the card
  // checks again with its peak once it has.
  await waitForPage(page, 'the check with the erosive peak', () =>
    !P.busy && livePrediction() && CS.check && !CS.busy && document.querySelector('#case-body [data-code="pressure"]'));
  await waitUntil('a check sent with the erosive peak', () => checks.some((c) => c.erosive));
  const sent = checks.at(-1);
  assert.equal(sent.interface.meop, 100000);
  assert.equal(sent.erosive.method, 'M-LR');
  assert.ok(sent.erosive.peak > 0 && sent.peakPressure > 0);
  const check = await page.evaluate(() => CS.check);
  const erosiveHigher = sent.erosive.peak > sent.peakPressure;
  assert.equal(check.peak_source, erosiveHigher ? 'erosive' : 'standard');
  const pressure = await page.textContent('#case-body [data-code="pressure"]');
  assert.match(pressure, erosiveHigher ? /^With erosive burning \(M-LR\) the peak chamber pressure is / : /^The peak chamber pressure is /);
  assert.match(pressure, /gauge, over the case's rating of 0\.10 MPa gauge\.$/);
  // The rating (gauge) plus the ambient pressure is the limit now; the own limit is kept.
  const limits = await page.evaluate(() => ({ limits: S.motor.limits, kept: S.motor.case_limits, linked: S.motor.case }));
  assert.equal(limits.linked.id, CASE_A);
  assert.equal(limits.limits.max_pressure, 100000 + limits.limits.ambient_pressure);
  assert.ok(limits.kept.own_max_pressure > 1e6);
  assert.match(await page.textContent('#case-body'), /Material6061-T6, snap ring closures/);
  session.assertNoProblems();
});

test('a save shares the loads with Wendle and keeps the erosive run in the design file', async () => {
  const { page, session } = file;
  const saved = path.join(session.program.motors, 'Case test.kty');
  fs.mkdirSync(session.program.motors, { recursive: true });
  session.program.answerDialogs(saved);
  await page.click('#btn-save-menu');
  await page.click('#btn-save');
  await waitForPage(page, 'the design saved', () => S.motor.id && !S.dirty).catch(async (error) => {
    throw new Error(error.message + ' Status: ' + await page.textContent('#status'));
  });
  const id = await page.evaluate(() => S.motor.id);
  const loadsFile = path.join(session.program.documents, 'Brennock', 'CaseLoads', id + '.json');
  await waitUntil('the case loads in CaseLoads', () => fs.existsSync(loadsFile));
  await waitForPage(page, 'the loads answer taken back', () => CS.loads && CS.loads.status && CS.loads.status.state === 'current');
  const text = fs.readFileSync(loadsFile, 'utf8');
  assert.ok(text.endsWith('}\n'));
  const loads = JSON.parse(text);
  assert.equal(loads.format, 'brennock.case-loads');
  assert.deepEqual(loads.case, { id: CASE_A, revision: 3 });
  assert.deepEqual(loads.runs.map((r) => r.label), ['standard', 'erosive']);
  assert.equal(loads.erosive_status.method, 'M-LR');
  await waitUntil('the erosive run in the design file', () => {
    const doc = JSON.parse(fs.readFileSync(saved, 'utf8'));
    const motor = doc.motor || doc.design || doc;
    return JSON.stringify(motor).includes('"key"');
  });
  assert.match(await page.textContent('#case-body'), /Wendle gets the erosive prediction \(M-LR\) with the standard burn every time this design is saved\./);
  session.assertNoProblems();
});
