// The link with the propellant program against the real program, with a
// fixture presence record of Ombrant in the test's Documents/Brennock/Apps: a
// value entered in the checklist is offered to Ombrant and lands in its inbox,
// Ombrant's fixture reply is shown on the Burn page and filed away with
// Dismiss, a calibration result is sent as a results suggestion, and the
// answer to it (in a file named apart from its id) and a reply too new to read
// are shown until dismissed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { openBurnPage } from './design-page.mjs';
import { TAKES_RESULTS, installOmbrant } from './ombrant-presence.mjs';

const file = sessionPerFile({
  ready: async ({ page, session }) => {
    installOmbrant(session, TAKES_RESULTS);
    await openBurnPage(page);
    await page.evaluate(() => pg.lkRefresh());
    await waitForPage(page, 'Ombrant\'s presence read', () => pg.lkCanSuggest() && pg.lkCanSendResults());
  },
});

function inbox(...parts) {
  return path.join(file.session.program.documents, 'Brennock', 'Inbox', ...parts);
}

// Where a firing's trace is named in the Firings folder; no file of it lies there.
function tracePath(tid) {
  return path.join(file.session.program.documents, 'Brennock', 'Firings', tid, 'samples.csv');
}

function jsonFiles(folder) {
  return fs.existsSync(folder) ? fs.readdirSync(folder).filter((f) => f.endsWith('.json')).sort() : [];
}

test('a value entered here is offered to Ombrant: the suggestion lands in its inbox and shows as waiting', async () => {
  const { page, session } = file;
  await waitForPage(page, 'the checklist', () => !pg.EI.busy && pg.EI.data && pg.EI.data.readiness);
  await page.evaluate(() => pg.eiSetOverride('mu_gas', 9.1e-5, 'measured', null));
  const push = '#eb-inputs tr[data-key="mu_gas"] button';
  await waitForPage(page, 'the Push to Ombrant button', (sel) => Array.from(document.querySelectorAll(sel)).some((b) => b.textContent === 'Push to Ombrant'), push);
  await page.click(`${push}:text-is("Push to Ombrant")`);
  // The sent copy is written first under a pending name, and takes its own
  // name once the item is delivered: both are waited for.
  await waitUntil('the suggestion in Ombrant\'s inbox and its sent copy',
    () => jsonFiles(inbox('Ombrant')).length === 1 && jsonFiles(inbox('Ketterly', 'sent')).length === 1);
  const [name] = jsonFiles(inbox('Ombrant'));
  assert.match(name, /^kts_\d{8}T\d{6}_[0-9a-f]{6}\.json$/);
  const delivered = fs.readFileSync(inbox('Ombrant', name), 'utf8');
  assert.equal(fs.readFileSync(inbox('Ketterly', 'sent', name), 'utf8'), delivered, 'the same copy is kept as sent');
  const doc = JSON.parse(delivered);
  assert.equal(doc.version, 1);
  assert.deepEqual(doc.values.map((v) => [v.key, v.value, v.provenance]), [['mu_gas', 9.1e-5, 'measured']]);
  assert.equal(doc.propellant.id, await page.evaluate(() => pg.S.motor.propellant.id));

  await waitForPage(page, 'the waiting notice', () => /Waiting for Ombrant\. 1 value \(Gas viscosity at chamber temperature μ\), sent [A-Z][a-z]{2} \d{1,2}, \d{4},/.test(document.getElementById('lk-burn').textContent));
  assert.match(await page.textContent('#eb-inputs-msg'), /^Sent 1 value to Ombrant, and waiting for its answer\./);
  session.assertNoProblems();
});

test('Ombrant\'s reply is shown on the Burn page, and Dismiss files it away with its sent copy', async () => {
  const { page, session } = file;
  const [name] = jsonFiles(inbox('Ketterly', 'sent'));
  const id = name.replace(/\.json$/, '');
  const propellantId = await page.evaluate(() => pg.S.motor.propellant.id);
  // Ombrant took the suggestion out of its inbox and answered.
  fs.rmSync(inbox('Ombrant', name));
  fs.writeFileSync(inbox('Ketterly', name), JSON.stringify({
    format: 'brennock.inbox-reply', version: 1, id, propellant: { id: propellantId, revision_seen: 8 },
    accepted: [], declined: [{ key: 'mu_gas', code: 'needs_citation', reason: '' }], replied_utc: '2025-03-08T10:00:00Z',
  }));
  await page.evaluate(() => pg.lkRefresh());
  await waitForPage(page, 'the reply', () => /Ombrant declined Gas viscosity at chamber temperature μ: needs citation\. It stays entered here\./.test(document.getElementById('lk-burn').textContent));
  // The answer is shown above the row, so the row no longer says it waits for one.
  await waitForPage(page, 'the row\'s note gone', () => !document.getElementById('eb-inputs-msg'));
  await page.click('#lk-burn button:text-is("Dismiss")');
  await waitUntil('the reply filed away', () => fs.existsSync(inbox('Ketterly', 'done', name)) && fs.existsSync(inbox('Ketterly', 'done', id + '.sent.json')));
  assert.deepEqual(jsonFiles(inbox('Ketterly')), []);
  await waitForPage(page, 'the notice gone', () => !/Ombrant declined/.test(document.getElementById('lk-burn').textContent));
  session.assertNoProblems();
});

test('a calibration is sent to Ombrant as a results suggestion', async () => {
  const { page, session } = file;
  const before = jsonFiles(inbox('Ombrant'));
  const id = await page.evaluate((paths) => {
    const p = pg.S.motor.propellant;
    const law = p.burn_rate_laws.find((l) => l.active) || p.burn_rate_laws[0];
    const basis = { propellant: { id: p.id, revision: p.revision, name: p.name }, law: { a_mm_s: law.a_mm_s, n: law.n, p_ref_Pa: law.p_ref_Pa } };
    const fit = {
      method: 'M-TL', method_version: '1.0', params: { G_th: 300, k_G: 2e-4 }, rms_rel: 0.05, per_test: [], tests: ['T1', 'T2'],
      evaluations: 40, exhausted: false, valid_g: [0, 800], valid_p_pa: [1e6, 6e6], provenance: 'measured',
      units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg' }, notes: [], held: {}, settings: {}, window: 'early_erosive', metric: 'log_pressure',
      peak_eps: 1.1, basis,
    };
    const trace = (tid) => ({ id: tid, dt: 0.001, p_head: [101325], p_amb: 101325, test_type: 'erosive_characterization',
      provenance: 'measured', path: paths[tid], truth_peak_pa: null });
    return pg.invoke('send_results_to_ombrant', { motor: pg.deepCopy(pg.S.motor), method: 'M-TL', fit, validation: null, traces: [trace('T1'), trace('T2')] });
  }, { T1: tracePath('T1'), T2: tracePath('T2') });
  assert.match(id, /^kts_\d{8}T\d{6}_[0-9a-f]{6}$/);
  const added = jsonFiles(inbox('Ombrant')).filter((f) => !before.includes(f));
  assert.deepEqual(added, [id + '.json']);
  const doc = JSON.parse(fs.readFileSync(inbox('Ombrant', id + '.json'), 'utf8'));
  assert.equal(doc.version, 2);
  assert.equal(doc.reason, 'M-TL calibrated from T1, T2');
  assert.equal(doc.items[0].kind, 'erosive_calibration');
  await page.evaluate(() => pg.lkRefresh());
  await waitForPage(page, 'the result waiting', () => /Waiting for Ombrant\. The M-TL calibration/.test(document.getElementById('lk-burn').textContent));
  // The Export page's Brennock apps card counts what waits for Ombrant.
  await page.click('button.nav[data-view="export"]');
  await waitForPage(page, 'the Brennock apps card', () => /1 suggestion waiting for Ombrant/.test(document.querySelector('#export-step-1 .step-sum').textContent));
  await page.click('button.nav[data-view="burn"]');
  session.assertNoProblems();
});

test('Ombrant\'s answer to a calibration stays until dismissed, even in a file named apart, and a reply too new to read says so', async () => {
  const { page, session } = file;
  const [name] = jsonFiles(inbox('Ketterly', 'sent'));
  const id = name.replace(/\.json$/, '');
  const propellantId = await page.evaluate(() => pg.S.motor.propellant.id);
  fs.rmSync(inbox('Ombrant', name));
  fs.writeFileSync(inbox('Ketterly', 'answer-from-ombrant.json'), JSON.stringify({
    format: 'brennock.inbox-reply', version: 2, id, propellant: { id: propellantId, revision_seen: 8 },
    items: [{ item_id: 'cal1', outcome: 'declined', code: 'outside_valid_range', message: null }],
  }));
  const newer = 'kts_20990101T000000_000001.json';
  fs.writeFileSync(inbox('Ketterly', newer), JSON.stringify({
    format: 'brennock.inbox-reply', version: 3, id: 'kts_20990101T000000_000001', propellant: { id: propellantId, revision_seen: 9 },
  }));
  await page.evaluate(() => pg.lkRefresh());
  const box = () => document.getElementById('lk-burn').textContent;
  await waitForPage(page, 'the declined calibration', () => /Ombrant declined the M-TL calibration: outside valid range/.test(document.getElementById('lk-burn').textContent));
  assert.match(await page.evaluate(box), /A reply from Ombrant could not be read \(kts_20990101T000000_000001\.json\): It is version 3 of the reply format, from a newer Ombrant\. Update Ketterly to read it\./);
  assert.doesNotMatch(await page.evaluate(box), /Waiting for Ombrant/);

  // A reply about a result is never filed away by itself.
  await page.evaluate(() => pg.lkRefresh());
  assert.ok(fs.existsSync(inbox('Ketterly', 'answer-from-ombrant.json')));
  assert.match(await page.evaluate(box), /Ombrant declined the M-TL calibration/);

  await page.click('#lk-burn p:has-text("could not be read") + div button:text-is("Dismiss")');
  await waitUntil('the unreadable reply filed away', () => fs.existsSync(inbox('Ketterly', 'done', newer)));
  await page.click('#lk-burn p:has-text("declined the M-TL calibration") + div button:text-is("Dismiss")');
  await waitUntil('the answer filed under its suggestion', () => fs.existsSync(inbox('Ketterly', 'done', id + '.json')) && fs.existsSync(inbox('Ketterly', 'done', id + '.sent.json')));
  assert.deepEqual(jsonFiles(inbox('Ketterly')), []);
  await waitForPage(page, 'the notices gone', () => !/Ombrant declined|could not be read/.test(document.getElementById('lk-burn').textContent));
  session.assertNoProblems();
});

test('the Export page sends a calibration to Ombrant from its own line, says it waits, and says why when it cannot', async () => {
  const { page, session } = file;
  const line = () => page.evaluate(() => {
    const node = document.getElementById('bk-ombrant');
    return { state: node.querySelector('.bk-state').textContent, disabled: node.querySelector('button').disabled,
      title: node.querySelector('button').title };
  });
  // A calibration on the Burn page, as a run from firings leaves it: what
  // its firings determine is the program's to say.
  const hold = (extra) => page.evaluate(async ([more, t1]) => {
    const p = pg.S.motor.propellant;
    const law = p.burn_rate_laws.find((l) => l.active) || p.burn_rate_laws[0];
    const fit = {
      method: 'M-TL', method_version: '1.0', params: { G_th: 300, k_G: 2e-4 }, rms_rel: 0.05, per_test: [], tests: ['T1'],
      evaluations: 40, exhausted: false, valid_g: [0, 800], valid_p_pa: [1e6, 6e6], provenance: 'measured',
      units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg' }, notes: [], held: {}, settings: {}, window: 'early_erosive', metric: 'log_pressure', peak_eps: 1.1,
      basis: { propellant: { id: p.id, revision: p.revision, name: p.name }, law: { a_mm_s: law.a_mm_s, n: law.n, p_ref_Pa: law.p_ref_Pa } },
      ...more,
    };
    fit.determinacy = await pg.invoke('fit_determinacy', { fit, units: pg.unitSystem() });
    Object.assign(pg.P, {
      method: 'M-TL', sent: null, validation: null, dropped: null, fitFor: pg.currentFitKey(), fit,
      traces: [{ id: 'T1', dt: 0.001, p_head: [101325], p_amb: 101325, test_type: 'erosive_characterization', provenance: 'measured', path: t1, truth_peak_pa: null }],
    });
  }, [extra, tracePath('T1')]);

  await page.evaluate(() => Object.assign(pg.P, { fit: null, validation: null, sent: null }));
  await page.click('button.nav[data-view="export"]');
  await waitForPage(page, 'the Ombrant line', () => document.getElementById('bk-ombrant'));
  const nothing = 'Calibrate or validate from your firings on the Burn page first. Needs Ombrant 0.66 or later, opened once.';
  assert.deepEqual(await line(), { state: nothing, disabled: true, title: nothing });

  await hold({ basis_missing: 'The propellant is an edited copy, so Ombrant has no published law to hold this against.' });
  await page.click('button.nav[data-view="design"]');
  await page.click('button.nav[data-view="export"]');
  assert.equal((await line()).state, 'The propellant is an edited copy, so Ombrant has no published law to hold this against.');
  assert.equal((await line()).disabled, true);

  // Labelled on an edge by the fit itself, inside its range by the program: the page goes by the program.
  await hold({ at_bound: { G_th: 'upper' } });
  await page.click('button.nav[data-view="design"]');
  await page.click('button.nav[data-view="export"]');
  assert.deepEqual(await line(), { state: 'A calibration or validation from your firings is ready to send.', disabled: false,
    title: 'Offer the calibration or validation from your firings to the propellant in Ombrant. Nothing changes until you accept it there.' });
  const before = jsonFiles(inbox('Ombrant'));
  await page.click('#bk-ombrant button');
  await waitUntil('the calibration in Ombrant\'s inbox', () => jsonFiles(inbox('Ombrant')).length === before.length + 1);
  const [added] = jsonFiles(inbox('Ombrant')).filter((f) => !before.includes(f));
  const doc = JSON.parse(fs.readFileSync(inbox('Ombrant', added), 'utf8'));
  assert.equal(doc.items[0].kind, 'erosive_calibration');
  assert.equal(doc.reason, 'M-TL calibrated from T1');
  await waitForPage(page, 'the line saying it was sent', () => document.querySelector('#bk-ombrant .bk-state.blocked')?.textContent === 'Already sent; waiting for Ombrant. Accept or decline it there.');
  assert.equal((await line()).disabled, true);
  await page.evaluate(() => Object.assign(pg.P, { fit: null, sent: null, traces: null }));
  await page.click('button.nav[data-view="burn"]');
  session.assertNoProblems();
});

test('a fit whose firings left a constant open is not offered as a calibration, on the Burn page, the Export page or by the program', async () => {
  const { page, session } = file;
  // G_th of 1.504 lb/in²·s over firings that reached 0.89 lb/in²·s (the page shows imperial units here): no firing
  // crossed the threshold, so the firings show no erosion at all.
  const fit = await page.evaluate(async (t1) => {
    const p = pg.S.motor.propellant;
    const law = p.burn_rate_laws.find((l) => l.active) || p.burn_rate_laws[0];
    const held = {
      method: 'M-TL', method_version: '1', params: { G_th: 1057.4, k_G: 2e-4 }, rms_rel: 0.012, per_test: [{ id: 'T1', rms_rel: 0.012, samples: 40 }],
      tests: ['T1'], evaluations: 90, exhausted: false, valid_g: [0, 625.73], valid_p_pa: [1e6, 6e6], provenance: 'measured',
      units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg' }, notes: [], held: {}, settings: {}, window: 'early_erosive', metric: 'log_pressure',
      peak_eps: 1,
      basis: { propellant: { id: p.id, revision: p.revision, name: p.name }, law: { a_mm_s: law.a_mm_s, n: law.n, p_ref_Pa: law.p_ref_Pa } },
    };
    // What its firings left open, as the calibration's answer says it.
    held.determinacy = await pg.invoke('fit_determinacy', { fit: held, units: pg.unitSystem() });
    Object.assign(pg.P, {
      method: 'M-TL', fit: held, sent: null, validation: null, dropped: null, fitFor: pg.currentFitKey(),
      traces: [{ id: 'T1', dt: 0.001, p_head: [101325], p_amb: 101325, test_type: 'erosive_characterization', provenance: 'measured', path: t1, truth_peak_pa: null }],
    });
    // Coming back into focus reads Ombrant again and draws the send row.
    window.dispatchEvent(new Event('focus'));
    return held;
  }, tracePath('T1'));
  const none = /These firings show no erosion up to their highest mass flux, 0\.89 lb\/in²·s: at the constants fitted to them M-TL burns the propellant at most 1\.00000 times its own rate, which is 1 within the fit's tolerance, so they determine neither (G_th|threshold mass flux) nor (k_G|slope above the threshold)\./;
  const open = new RegExp(none.source + / A constant the firings do not determine is no calibration for Ombrant to keep; fit again with firings that reach a higher mass flux\.$/.source);
  await waitForPage(page, 'the send row saying why', () => /^Not sent to Ombrant\. /.test(document.querySelector('#eb-fit-result .fit-send')?.textContent || ''));
  assert.match(await page.textContent('#eb-fit-result .fit-send'), open);
  assert.equal(await page.$('#fit-send'), null, 'no Send to Ombrant button');
  assert.match(await page.getAttribute('#fit-apply', 'title'), /^Predict with these parameters instead of the propellant's own\. The firings did not determine (G_th|threshold mass flux) or (k_G|slope above the threshold), so a prediction with them shows what those values do, not what the firings say\.$/);
  assert.match(await page.textContent('#eb-fit-result .fit-bound'), new RegExp('^' + none.source + '$'));

  await page.click('button.nav[data-view="export"]');
  await waitForPage(page, 'the Ombrant line', () => document.getElementById('bk-ombrant'));
  assert.match(await page.textContent('#bk-ombrant .bk-state.blocked'), open);
  assert.equal(await page.isDisabled('#bk-ombrant button'), true);

  // The program refuses it as well, and writes nothing.
  const before = jsonFiles(inbox('Ombrant'));
  const refusal = await page.evaluate((f) => pg.invoke('send_results_to_ombrant', {
    motor: pg.deepCopy(pg.S.motor), method: 'M-TL', fit: f, validation: null, traces: pg.P.traces,
  }).then(() => null, (error) => String(error)), fit);
  assert.equal(refusal, 'These firings show no erosion up to their highest mass flux, 625.73 kg/(m2 s): at the constants fitted to them M-TL '
    + 'burns the propellant at most 1.00000 times its own rate, which is 1 within the fit\'s tolerance, so they determine neither G_th nor k_G. '
    + 'A constant the firings do not determine is no calibration for Ombrant to keep; fit again with firings that reach a higher mass flux.');
  assert.deepEqual(jsonFiles(inbox('Ombrant')), before);
  await page.evaluate(() => Object.assign(pg.P, { fit: null, sent: null, traces: null }));
  await page.click('button.nav[data-view="burn"]');
  session.assertNoProblems();
});
