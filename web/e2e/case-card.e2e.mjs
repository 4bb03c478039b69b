// The case link against the program, with a fixture Wendle: its cases written
// into the shared Cases folder are listed, one is linked and its rating becomes
// the limit, the check of the motor against it carries the live erosive peak,
// and a save shares the loads with Wendle in CaseLoads and keeps the erosive
// run in the design file. Then, with Wendle's presence file in the shared Apps
// folder, a case request is previewed with that erosive run and sent (the
// request in Wendle's inbox, its loads beside it), and a suggestion Wendle
// leaves in Ketterly's inbox is answered (the reply in Wendle's inbox, the
// suggestion in Ketterly's done folder, the accepted rating on the design).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil, pageCall } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const CASE_A = 'wcc_aaaaaaaaaaaaaaaaaaaaaaaa';
const CASE_B = 'wcc_bbbbbbbbbbbbbbbbbbbbbbbb';

const WAIT_MS = 30000;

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
    // Wendle takes requests; with no deep-link scheme it is not opened here.
    const apps = path.join(session.program.documents, 'Brennock', 'Apps');
    fs.mkdirSync(apps, { recursive: true });
    fs.writeFileSync(path.join(apps, 'Wendle.json'), JSON.stringify({
      format: 'brennock.app', version: 1, app: 'Wendle', app_version: '3.2.0', deep_link_scheme: null,
      accepts: ['brennock.case-request/1'], written_utc: '2026-12-17T10:00:00',
    }));
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.selectOption('#unit-system', 'si');
  },
});

test('the card lists the fixture cases, links one and checks the motor with the erosive peak', async () => {
  const { page, session } = file;
  await page.evaluate(() => pg.csRefresh());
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
  await waitForPage(page, 'the M-LR prediction', () => !pg.P.busy && pg.P.prediction && pg.P.forKey === pg.currentMotorKey());
  await page.click('nav.side button.nav[data-view="design"]');

  await page.selectOption('#case-pick', { index: 1 });
  // Linking changed the limits, so the live prediction runs again; the card
  // checks again with its peak once it has.
  await waitForPage(page, 'the check with the erosive peak', () =>
    !pg.P.busy && pg.livePrediction() && pg.CS.check && !pg.CS.busy && document.querySelector('#case-body [data-code="pressure"]'));
  await waitUntil('a check sent with the erosive peak', () => checks.some((c) => c.erosive));
  const sent = checks.at(-1);
  assert.equal(sent.interface.meop, 100000);
  assert.equal(sent.erosive.method, 'M-LR');
  assert.ok(sent.erosive.peak > 0 && sent.peakPressure > 0);
  const check = await page.evaluate(() => pg.CS.check);
  const erosiveHigher = sent.erosive.peak > sent.peakPressure;
  assert.equal(check.peak_source, erosiveHigher ? 'erosive' : 'standard');
  const pressure = await page.textContent('#case-body [data-code="pressure"]');
  assert.match(pressure, erosiveHigher ? /^With erosive burning \(M-LR\) the peak chamber pressure is / : /^The peak chamber pressure is /);
  assert.match(pressure, /gauge, over the case's rating of 0\.10 MPa gauge\.$/);
  // The rating (gauge) plus the ambient pressure is the limit now; the own limit is kept.
  const limits = await page.evaluate(() => ({ limits: pg.S.motor.limits, kept: pg.S.motor.case_limits, linked: pg.S.motor.case }));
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
  await waitForPage(page, 'the design saved', () => pg.S.motor.id && !pg.S.dirty).catch(async (error) => {
    throw new Error(error.message + ' Status: ' + await page.textContent('#status'));
  });
  const id = await page.evaluate(() => pg.S.motor.id);
  const loadsFile = path.join(session.program.documents, 'Brennock', 'CaseLoads', id + '.json');
  await waitUntil('the case loads in CaseLoads', () => fs.existsSync(loadsFile));
  await waitForPage(page, 'the loads answer taken back', () => pg.CS.loads && pg.CS.loads.status && pg.CS.loads.status.state === 'current');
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

test('a case request is previewed with the remembered erosive run and sent into Wendle\'s inbox with its loads', async () => {
  const { page, session } = file;
  const shared = path.join(session.program.documents, 'Brennock');
  const designId = await page.evaluate(() => pg.S.motor.id);
  const loadsFile = path.join(shared, 'CaseLoads', designId + '.json');
  const loadsBefore = fs.statSync(loadsFile).mtimeMs;
  await page.click('button.nav[data-view="export"]');
  await waitForPage(page, 'the Wendle line to be usable', () => {
    const b = document.getElementById('cr-open');
    return b && !b.disabled;
  }, undefined, WAIT_MS);
  await page.click('#cr-open');
  await waitForPage(page, 'the preview', () => !document.getElementById('cr-send').disabled, undefined, WAIT_MS);
  const runs = await page.textContent('#cr-runs');
  assert.match(runs, /Wendle gets the erosive prediction \(M-LR, peak [\d.,]+ MPa gauge\) and the standard burn \(peak [\d.,]+ MPa gauge\)\. The case is rated for the higher of the two\./);
  // The linked case's rating is in force and the own limit is kept: Wendle is asked for the own one.
  assert.match(await page.textContent('#cr-rate option[value="limit"]'), /^My pressure limit \([\d.,]+ MPa gauge\)$/);
  assert.match(runs, /The limit in force \(0\.10 MPa gauge\) is the linked case's rating; Wendle is asked for your own limit/);
  await page.selectOption('#cr-retention', 'screws');
  await page.click('#cr-send');
  await waitForPage(page, 'the request to be sent', () => /Sent to Wendle/.test(document.getElementById('export-note').textContent), undefined, WAIT_MS);
  assert.match(await page.textContent('#export-note'), /Open Wendle: it offers to design the case for this motor\./);

  const inbox = path.join(shared, 'Inbox', 'Wendle');
  const files = fs.readdirSync(inbox).filter((name) => /^wnq_\d{8}T\d{6}_[0-9a-f]{6}\.json$/.test(name));
  assert.equal(files.length, 1, `one request in ${fs.readdirSync(inbox)}`);
  const request = JSON.parse(fs.readFileSync(path.join(inbox, files[0]), 'utf8'));
  assert.equal(request.format, 'brennock.case-request');
  assert.equal(request.motor.id, designId);
  assert.equal(request.motor.file, 'Case test.kty');
  assert.equal(request.wants.retention, 'screws');
  assert.equal(request.id + '.json', files[0]);
  assert.ok(request.pressure.peak_standard > 0);
  assert.equal(request.loads_file, 'CaseLoads/' + designId + '.json');
  assert.ok(request.liner.erosive, 'the request carries the erosive run\'s liner');
  // The loads the request names were written again with it, erosive run included.
  assert.ok(fs.statSync(loadsFile).mtimeMs >= loadsBefore);
  const loads = JSON.parse(fs.readFileSync(loadsFile, 'utf8'));
  assert.deepEqual(loads.runs.map((r) => r.label), ['standard', 'erosive']);
  assert.equal(loads.erosive_status.state, 'current');
  await waitForPage(page, 'the loads state taken from the answer', () => pg.CS.loads && pg.CS.loads.status && pg.CS.loads.status.state === 'current');

  // The request waits in Wendle's inbox, and the Export page's steps know it.
  await pageCall(page, 'crRefresh');
  await waitForPage(page, 'the waiting request', () => pg.CR.waiting && pg.exportStanding().caseWaiting === pg.CR.waiting.created_utc, undefined, WAIT_MS);
  session.assertNoProblems();
});

test('a suggestion Wendle left is answered: the reply goes to Wendle and the rating to the design', async () => {
  const { page, session } = file;
  const shared = path.join(session.program.documents, 'Brennock');
  const designId = await page.evaluate(() => pg.S.motor.id);
  const ketterlyInbox = path.join(shared, 'Inbox', 'Ketterly');
  fs.mkdirSync(ketterlyInbox, { recursive: true });
  fs.writeFileSync(path.join(ketterlyInbox, 'wnd_e2e.json'), JSON.stringify({
    format: 'brennock.case-suggestion', version: 1, id: 'wnd_e2e',
    case: { id: CASE_A, revision: 3, name: 'Alpha tube' },
    motor: { id: designId, revision: 1 },
    values: [{ key: 'max_pressure', value: 6500000, unit: 'Pa', provenance: 'computed' }],
    reason: 'Rated for the tube\'s proof test.', created_utc: '2026-12-17T11:00:00Z',
  }));
  await page.click('button.nav[data-view="design"]');
  await pageCall(page, 'crRefresh');
  await waitForPage(page, 'the suggestion on the card', () => document.querySelector('#case-requests .cr-suggestion'), undefined, WAIT_MS);
  assert.match(await page.textContent('#case-requests .cr-suggestion'), /Wendle suggests, from Alpha tube \(revision 3\):.*Pressure limit from its rating/);
  const own = await page.evaluate(() => pg.S.motor.case_limits.own_max_pressure);
  await page.click('#case-requests .cr-suggestion button.primary');

  const reply = path.join(shared, 'Inbox', 'Wendle', 'wnd_e2e.json');
  await waitUntil('the reply in Wendle\'s inbox', () => fs.existsSync(reply), WAIT_MS);
  const answer = JSON.parse(fs.readFileSync(reply, 'utf8'));
  assert.equal(answer.format, 'brennock.case-reply');
  assert.deepEqual(answer.accepted, [{ key: 'max_pressure' }]);
  assert.deepEqual(answer.case, { id: CASE_A, revision_seen: 3 });
  await waitUntil('the suggestion filed as answered', () => fs.existsSync(path.join(ketterlyInbox, 'done', 'wnd_e2e.case.json')), WAIT_MS);
  assert.equal(fs.existsSync(path.join(ketterlyInbox, 'wnd_e2e.json')), false);

  await waitForPage(page, 'the rating on the design', () => pg.S.motor.limits.max_pressure === 6500000 + pg.S.motor.limits.ambient_pressure, undefined, WAIT_MS);
  // The own limit stays kept aside while the suggested rating is in force.
  assert.equal(await page.evaluate(() => pg.S.motor.case_limits.own_max_pressure), own);
  await waitForPage(page, 'the card to show nothing waiting', () => !document.querySelector('#case-requests .cr-suggestion'), undefined, WAIT_MS);
  session.assertNoProblems();
});

test('in inches, a suggested value reads as Wendle sent it: a refused 90 mm stays 90 mm, and no key reaches the card', async () => {
  const { page, session } = file;
  const shared = path.join(session.program.documents, 'Brennock');
  const designId = await page.evaluate(() => pg.S.motor.id);
  const ketterlyInbox = path.join(shared, 'Inbox', 'Ketterly');
  fs.writeFileSync(path.join(ketterlyInbox, 'wnd_units.json'), JSON.stringify({
    format: 'brennock.case-suggestion', version: 1, id: 'wnd_units',
    case: { id: CASE_A, revision: 3, name: 'Alpha tube' },
    motor: { id: designId, revision: await page.evaluate(() => pg.S.motor.revision) },
    values: [
      { key: 'grain_length', value: 90, unit: 'mm', provenance: 'computed' },
      { key: 'nozzle_throat', value: 0.015, unit: 'm', provenance: 'computed' },
      { key: 'grain_od', value: 0.04, unit: 'm', provenance: 'computed' },
    ],
    reason: 'Sized for the tube.', created_utc: '2026-12-17T12:00:00Z',
  }));
  await page.selectOption('#unit-system', 'imperial');
  await pageCall(page, 'crRefresh');
  await waitForPage(page, 'the suggestion on the card', () => document.querySelector('#case-requests .cr-suggestion[data-id="wnd_units"]'), undefined, WAIT_MS);
  const rows = await page.$$eval('#case-requests .cr-suggestion[data-id="wnd_units"] .cr-value', (values) => values.map((v) => v.textContent.trim()));
  assert.deepEqual(rows, [
    'Grain stack at most 90 mm Cannot be applied: Wendle sent it in mm, a unit Ketterly does not take for it.',
    'Nozzle throat 0.591 in Cannot be applied: Ketterly has no value of this kind to apply.',
    'Grain OD at most 1.575 in 4 grains are wider than this. Ketterly asks before making them smaller.',
  ]);
  // Declined, the suggestion leaves the card and the design as it was.
  const limits = await page.evaluate(() => JSON.stringify(pg.S.motor.limits));
  await page.click('#case-requests .cr-suggestion[data-id="wnd_units"] button:has-text("Decline all")');
  await waitForPage(page, 'the card to show nothing waiting', () => !document.querySelector('#case-requests .cr-suggestion'), undefined, WAIT_MS);
  assert.equal(await page.evaluate(() => JSON.stringify(pg.S.motor.limits)), limits);
  await page.selectOption('#unit-system', 'si');
  session.assertNoProblems();
});
