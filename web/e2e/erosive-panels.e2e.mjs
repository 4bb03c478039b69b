// The erosive panels of the Burn page as a user meets them on the BATES
// template and Wimpy Red, in imperial units: the estimates worked out from the
// propellant's gas are applied, every answer stands next to the button that
// caused it, numbers read in the chosen units, constants are named in words,
// and a comparison of models follows the design it describes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openBurnPage, waitForResults } from './design-page.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await openBurnPage(page);
  },
});

async function checklistFor(page, code) {
  await page.selectOption('#eb-method', code);
  await waitForPage(page, `the checklist of ${code}`, (c) => !pg.EI.busy && pg.EI.data && pg.EI.data.readiness && pg.EI.data.readiness.method === c, code);
}

// Waits until the Burn page has drawn everything a change set going: the
// parts it draws after the frame that shows its charts, the 3D burnback, and
// the checklist, prediction and research answers they ask for, with the page
// drawn again once they are in. Until then the parts above the checklist may
// still change height.
async function settledBurnPage(page, what) {
  const drawnAfterPaint = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  await drawnAfterPaint();
  await waitForPage(page, what, () => !pg.EI.busy && !pg.P.busy && !pg.P.loading && pg.P.timer == null && !pg.R.busy &&
    pg.R.key === JSON.stringify([pg.R.model, pg.S.motor.propellant, pg.researchListKey(pg.S.motor.research), pg.researchBaseline()]) &&
    !pg.B3.waiting && pg.B3.frame === null && Object.values(pg.B3.cache).every((c) => !c.fetching));
  await drawnAfterPaint();
}

// The distance from the bottom of `above` to the top of `below`, in pixels.
const gap = (above, below) => below.y - (above.y + above.height);

test('the three estimates worked out from the gas are applied, each answered under its own button', async () => {
  const { page, session } = file;
  assert.equal(await page.inputValue('#unit-system'), 'imperial');
  await checklistFor(page, 'M-MA');
  await settledBurnPage(page, 'the Burn page drawn for M-MA');
  // Wimpy Red: γ 1.2250, chamber molar mass 24.53 kg/kmol, flame 2,607 K,
  // μ 8.688e-5 Pa·s, cp 1,784 J/(kg·K), Pr 0.5812.
  // The conductivity first: it is worked out from the other two as they stand.
  const cases = [
    ['lambda_gas', 'Compute: 0.1541 BTU/h·ft·°F (μ·cp/Pr)', 0.2666650, 'Using 0.1541 BTU/h·ft·°F for Gas thermal conductivity'],
    ['Pr', 'Use estimate: 0.8133 (Eucken, 4γ/(9γ − 5))', 0.8132615, 'Using 0.8133 for Prandtl number'],
    ['mu_gas', 'Use estimate: 4.418e-5 lb/ft·s (viscosity power law in temperature)', 6.574691e-5, 'Using 4.418e-5 lb/ft·s for Gas viscosity at chamber temperature'],
  ];
  for (const [key, text, value, said] of cases) {
    const button = page.locator(`#eb-inputs tr[data-key="${key}"] button`, { hasText: /^(Use estimate|Compute):/ });
    assert.equal(await button.textContent(), text, key);
    // In the middle of the view, clear of the sticky step bar.
    await button.evaluate((b) => b.scrollIntoView({ block: 'center' }));
    const before = await button.boundingBox();
    await button.click();
    await waitForPage(page, `the estimate of ${key} applied`, (k) => !pg.EI.busy && pg.EI.overrides[k] && pg.EI.msg && pg.EI.msg.key === k && document.getElementById('eb-inputs-msg'), key);
    await settledBurnPage(page, `the Burn page settled after the estimate of ${key}`);
    const kept = await page.evaluate((k) => pg.EI.overrides[k], key);
    assert.ok(Math.abs(kept.value - value) < 1e-6 * value, `${key}: ${kept.value}`);
    assert.equal(kept.provenance, 'estimated');
    assert.ok((await page.textContent('#eb-inputs-msg')).startsWith(said + ', marked as estimated.'), key);
    // The answer is the line under the row, in view, not below the checklist.
    const row = await page.locator(`#eb-inputs tr[data-key="${key}"]`).boundingBox();
    const msg = await page.locator('#eb-inputs-msg').boundingBox();
    assert.ok(gap(row, msg) >= -1 && gap(row, msg) < 12, `${key}: ${gap(row, msg)} px under its row`);
    const after = await button.boundingBox();
    assert.ok(gap(after, msg) < 80, `${key}: ${gap(after, msg)} px under the button`);
    const view = page.viewportSize();
    assert.ok(msg.y >= 0 && msg.y + msg.height <= view.height, `${key}: the message is in view (${msg.y}, was ${before.y})`);
    assert.ok(await page.locator('#eb-inputs-msg').isVisible());
  }
  // Each estimated row says "estimated" once.
  const pr = await page.textContent('#eb-inputs tr[data-key="Pr"] td.eb-value');
  assert.match(pr, /^0\.8133 · estimated · /);
  assert.doesNotMatch(pr, /estimated · estimated/);
  // Undo takes the three estimates back out of the design.
  for (let k = 0; k < 3 && (await page.evaluate(() => Object.keys(pg.EI.overrides).length)) > 0; k++) await page.keyboard.press('Control+z');
  await waitForPage(page, 'the estimates undone', () => !pg.EI.busy && Object.keys(pg.EI.overrides).length === 0);
  session.assertNoProblems();
});

test('constants and refusals are named in words, and the control carries no note about papers', async () => {
  const { page, session } = file;
  await checklistFor(page, 'M-MP');
  const names = await page.$$eval('#eb-inputs tr[data-key] td.eb-name', (tds) => tds.map((td) => td.textContent));
  assert.ok(names.includes('Threshold of the corrected mass flux'), names.join(' | '));
  assert.ok(names.includes('Erosion coefficient'), names.join(' | '));
  await page.click('#eb-all-models');
  await page.locator('#eb-inputs table.eb-matrix').waitFor();
  const inputs = await page.$$eval('#eb-inputs table.eb-matrix tbody th[scope="row"]', (ths) => ths.map((th) => th.textContent));
  for (const key of ['g_th', 'coef', 'exp', 're_ref', 're_exp', 'kappa', 'beta', 'alpha', 'king_constants', 'G_th', 'k_G', 'T_surface']) {
    assert.ok(!inputs.includes(key), `${key} named by its key`);
  }
  assert.ok(inputs.includes('Blowing constant') && inputs.includes('Slope above the threshold'), inputs.join(' | '));
  await page.click('#eb-all-models');
  assert.doesNotMatch(await page.textContent('#eb-inputs'), /in the registry|nobody has read/);
  session.assertNoProblems();
});

test('the research checks and the constants\' rows name constants in words and quantities in the chosen units', async () => {
  const { page, session } = file;
  await checklistFor(page, 'M-LR');
  await waitForPage(page, 'the research checks of Lenoir–Robillard', () => pg.R.eligibility && pg.R.eligibility.model === 'lenoir_robillard' && !pg.R.busy &&
    document.querySelectorAll('#eb-status .eb-status-notes li').length > 0);
  const notes = await page.$$eval('#eb-status .eb-status-notes li', (lis) => lis.map((li) => li.textContent));
  assert.ok(notes.some((n) => /^Grain temperature at firing defaulted to -?[\d,]+ °F\. It is a run condition/.test(n)), notes.join(' | '));
  assert.ok(notes.some((n) => n.startsWith('Blowing constant β is at its published default of 53, which is not calibrated for this propellant')), notes.join(' | '));
  for (const n of notes) assert.doesNotMatch(n, /\bbeta\b|\d K\b|\.\d{4} °F/, n);
  // The β row says why it is not met once.
  const beta = await page.textContent('#eb-inputs tr[data-key="beta"] td.eb-value');
  assert.match(beta, /^53 · literature · a published default, not calibrated for this propellant/);
  assert.doesNotMatch(beta, /not calibrated for this propellant; not calibrated/);

  // A sentence the row's note joins on after a full stop starts with a capital.
  await checklistFor(page, 'M-MA');
  assert.match(await page.textContent('#eb-inputs tr[data-key="kappa"] .eb-detail'), /^M-MA needs no calibration constant\. The property-ratio exponent/);
  session.assertNoProblems();
});

test('the guide\'s checklist reads in the chosen units with the page\'s rounding', async () => {
  const { page, session } = file;
  await checklistFor(page, 'M-MA');
  await page.click('#eb-help-method');
  await waitForPage(page, 'the guide\'s checklist of M-MA', () => /^M-MA/.test(document.getElementById('eb-drawer-title').textContent) && document.querySelector('#eb-drawer-body .eb-check'));
  const rows = await page.$$eval('#eb-drawer-body .eb-check tr', (trs) => trs.map((tr) => tr.cells[2].textContent));
  const grain = rows.find((r) => /°F/.test(r) && /a default/.test(r));
  assert.match(grain, /^77 °F · estimated · /);
  for (const r of rows) assert.doesNotMatch(r, /\d\.\d000\b|kg\/m3|\d K\b|Pa s/, r);
  await page.keyboard.press('Escape');
  await waitForPage(page, 'the drawer closed', () => document.getElementById('eb-drawer').hidden);
  session.assertNoProblems();
});

test('Compare models answers beside its button, and a comparison of an edited design is marked stale until compared again', async () => {
  const { page, session } = file;
  await page.evaluate(() => pg.openBurnPartOf('rm-card'));
  const button = page.locator('#rm-compare-btn');
  await button.scrollIntoViewIfNeeded();
  await button.click();
  await waitForPage(page, 'the comparison drawn', () => pg.RM.compare !== null && !pg.RM.compareMsg);
  const box = page.locator('#rm-compare .rm-compare-box');
  const [at, table] = [await button.boundingBox(), await box.boundingBox()];
  assert.ok(gap(at, table) >= 0 && gap(at, table) < 60, `${gap(at, table)} px under the button`);
  assert.equal(await box.evaluate((b) => b.classList.contains('rm-stale')), false);
  const text = await box.textContent();
  assert.match(text, /M-TL cannot run: the threshold mass flux and slope above the threshold are not recorded for this propellant\. Fit them from your own erosive firings/);
  assert.doesNotMatch(text, /not recorded: G_th|in the registry|MPa/);
  assert.match(text, / psi/, 'pressures in the chosen units');

  // An edit on the Design page: the comparison no longer describes the design.
  await page.click('nav.side button.nav[data-view="design"]');
  const length = page.locator('#grain-list input[aria-label="Grain length"]').first();
  await length.fill(String(Number(await length.inputValue()) + 0.5));
  await waitForResults(page);
  await page.click('nav.side button.nav[data-view="burn"]');
  await waitForPage(page, 'the comparison marked stale', () => document.querySelector('#rm-compare .rm-compare-box.rm-stale') !== null);
  assert.match(await page.textContent('#rm-compare .rm-stale-note'), /^The design has changed since these were predicted, so they describe the earlier design\./);
  await page.click('#rm-compare-again');
  await waitForPage(page, 'the comparison of the edited design', () => pg.RM.compare !== null && !pg.RM.compareMsg && !document.querySelector('#rm-compare .rm-stale'));
  assert.equal(await page.evaluate(() => pg.RM.compareFor === pg.rmCompareKey()), true);
  // Undo brings the earlier design back, and this comparison is stale in turn.
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the comparison stale after undo', () => document.querySelector('#rm-compare .rm-compare-box.rm-stale') !== null);
  session.assertNoProblems();
});

test('the Propellant page gives the flame temperature in the unit the checklist uses', async () => {
  const { page, session } = file;
  await page.click('nav.side button.nav[data-view="propellant"]');
  const box = page.locator('#prop-tc');
  await box.waitFor();
  assert.equal(await page.textContent('label:has(#prop-tc) .field-name'), 'Flame temperature (°F)');
  // Wimpy Red burns at 2,607 K: 4,232.8 °F.
  assert.ok(Math.abs(Number(await box.inputValue()) - 4232.84) < 0.1, await box.inputValue());
  await page.click('nav.side button.nav[data-view="burn"]');
  session.assertNoProblems();
});
