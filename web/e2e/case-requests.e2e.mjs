// Asking Wendle for a case and answering its suggestion, against the real
// program with a fixture Wendle: its presence file in the shared Apps folder,
// and a suggestion it leaves in Ketterly's inbox. The request is previewed and
// sent (its file appears in Wendle's inbox), and the suggestion is answered
// (the reply in Wendle's inbox, the suggestion in Ketterly's done folder, the
// accepted rating on the design).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil, pageCall } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const WAIT_MS = 30000;

let session;
let page;
let shared;
let designId;

sessionPerFile({
  ready: async (file) => {
    ({ session, page } = file);
    shared = path.join(session.program.documents, 'Brennock');
    fs.mkdirSync(path.join(shared, 'Apps'), { recursive: true });
    // No deep-link scheme: Wendle is not opened on this computer.
    fs.writeFileSync(path.join(shared, 'Apps', 'Wendle.json'), JSON.stringify({
      format: 'brennock.app', version: 1, app: 'Wendle', app_version: '3.2.0', deep_link_scheme: null,
      accepts: ['brennock.case-request/1'], written_utc: '2026-12-17T10:00:00',
    }));
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    const saved = path.join(session.program.motors, 'BATES stack.kty');
    fs.mkdirSync(session.program.motors, { recursive: true });
    session.program.answerDialogs(saved);
    await page.click('#btn-save-menu');
    await page.click('#btn-save');
    await waitForPage(page, 'the status "Saved."', () => /^Saved\./.test(document.getElementById('status').textContent));
    designId = await page.evaluate(() => S.motor.id);
    assert.match(designId, /^ktd_[0-9a-f]{24}$/);
    assert.ok(fs.readFileSync(saved, 'utf8').includes(designId));
  },
});

test('a case request is previewed and sent into Wendle\'s inbox', async () => {
  await page.click('button.nav[data-view="export"]');
  await waitForPage(page, 'the Wendle line to be usable', () => {
    const b = document.getElementById('cr-open');
    return b && !b.disabled;
  }, undefined, WAIT_MS);
  await page.click('#cr-open');
  await waitForPage(page, 'the preview', () => !document.getElementById('cr-send').disabled, undefined, WAIT_MS);
  const runs = await page.textContent('#cr-runs');
  assert.match(runs, /Wendle gets the standard burn only \(peak [\d.,]+ (MPa|psi) gauge\)/);
  assert.match(await page.textContent('#cr-rate option[value="limit"]'), /^My pressure limit \([\d.,]+ (MPa|psi) gauge\)$/);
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
  assert.equal(request.motor.file, 'BATES stack.kty');
  assert.equal(request.wants.retention, 'screws');
  assert.equal(request.id + '.json', files[0]);
  assert.ok(request.pressure.peak_standard > 0);
  session.assertNoProblems();
});

test('a suggestion Wendle left is answered: the reply goes to Wendle and the rating to the design', async () => {
  const ketterlyInbox = path.join(shared, 'Inbox', 'Ketterly');
  fs.mkdirSync(ketterlyInbox, { recursive: true });
  fs.writeFileSync(path.join(ketterlyInbox, 'wnd_e2e.json'), JSON.stringify({
    format: 'brennock.case-suggestion', version: 1, id: 'wnd_e2e',
    case: { id: 'wcc_0123456789abcdef01234567', revision: 2, name: 'Tube 54' },
    motor: { id: designId, revision: 1 },
    values: [{ key: 'max_pressure', value: 6500000, unit: 'Pa', provenance: 'computed' }],
    reason: 'Rated for the tube\'s proof test.', created_utc: '2026-12-17T11:00:00Z',
  }));
  await page.click('button.nav[data-view="design"]');
  await pageCall(page, 'crRefresh');
  await waitForPage(page, 'the suggestion on the card', () => document.querySelector('#case-requests .cr-suggestion'), undefined, WAIT_MS);
  assert.match(await page.textContent('#case-requests .cr-suggestion'), /Wendle suggests, from Tube 54 \(revision 2\):.*Pressure limit from its rating/);
  await page.click('#case-requests .cr-suggestion button.primary');

  const reply = path.join(shared, 'Inbox', 'Wendle', 'wnd_e2e.json');
  await waitUntil('the reply in Wendle\'s inbox', () => fs.existsSync(reply), WAIT_MS);
  const answer = JSON.parse(fs.readFileSync(reply, 'utf8'));
  assert.equal(answer.format, 'brennock.case-reply');
  assert.deepEqual(answer.accepted, [{ key: 'max_pressure' }]);
  assert.deepEqual(answer.case, { id: 'wcc_0123456789abcdef01234567', revision_seen: 2 });
  await waitUntil('the suggestion filed as answered', () => fs.existsSync(path.join(ketterlyInbox, 'done', 'wnd_e2e.case.json')), WAIT_MS);
  assert.equal(fs.existsSync(path.join(ketterlyInbox, 'wnd_e2e.json')), false);

  await waitForPage(page, 'the rating on the design', () => S.motor.case && S.motor.case.id === 'wcc_0123456789abcdef01234567', undefined, WAIT_MS);
  const limits = await page.evaluate(() => ({ max: S.motor.limits.max_pressure, ambient: S.motor.limits.ambient_pressure }));
  assert.equal(limits.max, 6500000 + limits.ambient);
  await waitForPage(page, 'the card to show nothing waiting', () => !document.querySelector('#case-requests .cr-suggestion'), undefined, WAIT_MS);
  session.assertNoProblems();
});
