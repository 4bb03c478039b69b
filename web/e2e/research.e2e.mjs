// Research results and recipe checks on the Burn page, against the program's
// own reader and assessment: a result file opened through the open dialog,
// listed, drawn, added as one undo step; the recipe checks of the chosen
// method's research model; hostile text from a file shown as text; and the
// files the reader refuses.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openBurnPage } from './design-page.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await openBurnPage(page);
    await page.evaluate(() => pg.openBurnPartOf('rr-card'));
  },
});

function resultFile(name, result) {
  const where = path.join(file.session.program.work, name);
  fs.writeFileSync(where, JSON.stringify({ format: 'brennock.research-result', version: 1, result }));
  return where;
}

// Opens the file through Load result… and waits for the list to hold `count` items.
async function loadResult(where, count) {
  const { page, session } = file;
  session.program.answerDialogs(where);
  await page.click('#rr-load');
  await waitForPage(page, `${count} research results listed and assessed`, (n) =>
    document.querySelectorAll('#rr-list > li').length === n && !pg.R.busy && pg.R.assessedFor === pg.researchListKey(pg.S.motor.research), count);
  assert.equal(session.program.dialogAnswersLeft(), 0);
}

const facts = (page, n) => page.$eval(`#rr-list > li:nth-child(${n})`, (li) =>
  Object.fromEntries(Array.from(li.querySelectorAll('dt')).map((dt) => [dt.textContent, dt.nextElementSibling.textContent])));

test('a result file opened through Load result… is listed with its facts, drawn on the charts, and Ctrl+Z takes it out again', async () => {
  const { page, session } = file;
  assert.equal(await page.isVisible('#rr-empty'), true);
  const undoBefore = await page.evaluate(() => pg.S.undo.length);
  const where = resultFile('bench.ktyresult', {
    label: 'Bench A', kind: 'measured', propellant: { revision: 3, name: 'P-1' }, source: 'Static firing 4, load cell',
    // The logger ran on well after burnout, past the end of the simulated burn.
    produced_by: 'Test stand', produced_on: '2026-03-01', thrust: [[0, 10.5], [0.5, 180], [1.2, 150], [1.6, 0], [4, 0]],
    pressure: [[0, 101325], [0.5, 3.1e6], [1.6, 101325], [4, 101325]],
  });
  await loadResult(where, 1);
  assert.equal(await page.textContent('#rr-list .rr-label'), 'Bench A');
  // Measured data carries no state tag.
  assert.equal(await page.textContent('#rr-list .rr-head'), 'Bench AMeasured');
  assert.equal(await page.textContent('#rr-list .rr-actions'), ' Show on chartsRemove');
  assert.deepEqual(await facts(page, 1), {
    Model: 'None: measured data',
    Propellant: 'P-1 · revision 3 (cannot be matched to this design\'s propellant (no id))',
    Produced: 'Test stand, 2026-03-01',
    Source: 'Static firing 4, load cell',
    Assumptions: 'none recorded',
    Uncertainty: 'not stated',
    Evidence: 'none recorded',
  });
  assert.equal(await page.isVisible('#rr-empty'), false);
  assert.equal(await page.evaluate(() => pg.S.undo.length), undoBefore + 1, 'one undo point for the load');
  assert.equal(await page.evaluate(() => pg.S.dirty), true);
  // Measured data is drawn beside the baseline in the second series colour, dotted.
  const legend = async (id) => page.$$eval(`#${id} .chart-legend-item`, (items) => items.map((i) => i.textContent));
  await waitForPage(page, 'the result on the thrust chart', () =>
    Array.from(document.querySelectorAll('#chart-thrust .chart-legend-item')).some((i) => i.textContent === 'Measured: Bench A'));
  assert.deepEqual(await legend('chart-thrust'), ['Ketterly baseline (no erosive burning)', 'Measured: Bench A']);
  assert.ok((await legend('chart-pressure')).includes('Measured: Bench A'));
  assert.match(await page.getAttribute('#rr-list .rr-swatch', 'style'), /0 2px, transparent 2px 5px/);
  // The firing outlasts the simulated burn: its curve runs to the end of the
  // time axis, and in a narrow window the chart still ends inside its card.
  const extent = (id) => page.evaluate((id) => {
    const svg = document.querySelector(`#${id} svg`);
    const ends = Array.from(svg.querySelectorAll('path.series')).map((p) => Math.max(...(p.getAttribute('d').match(/[ML]-?[\d.]+/g) || []).map((m) => Number(m.slice(1)))));
    const card = document.getElementById(id).closest('.card').getBoundingClientRect();
    return { ends, axis: Number(svg.querySelector('line.axis').getAttribute('x2')), right: svg.getBoundingClientRect().right, card: card.right };
  }, id);
  await page.setViewportSize({ width: 640, height: 900 });
  for (const id of ['chart-thrust', 'chart-pressure']) {
    await waitForPage(page, `${id} drawn again at the narrow window's width`, (id) => {
      const box = document.getElementById(id);
      return Number(box.querySelector('svg').getAttribute('width')) === Math.max(320, box.clientWidth);
    }, id);
    const { ends, axis, right, card } = await extent(id);
    assert.equal(ends[ends.length - 1], axis, `${id}: the measured curve ends where the time axis does`);
    assert.ok(ends[0] < axis, `${id}: the simulated burn ends before it`);
    assert.ok(right <= card, `${id}: the chart ends at ${right}, inside its card (${card})`);
  }
  await page.setViewportSize({ width: 1400, height: 900 });

  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the list empty again', () => document.querySelectorAll('#rr-list > li').length === 0);
  assert.deepEqual(await page.evaluate(() => pg.S.motor.research || []), []);
  assert.equal(await page.isVisible('#rr-empty'), true);
  await waitForPage(page, 'the thrust chart with the baseline alone', () =>
    !Array.from(document.querySelectorAll('#chart-thrust .chart-legend-item')).some((i) => /Bench A/.test(i.textContent)));
  session.assertNoProblems();
});

test('a modelled result is labelled by the program\'s assessment: its model\'s name and why it is not validated', async () => {
  const { page, session } = file;
  const where = resultFile('les.ktyresult', {
    label: 'LES run 2', kind: 'modeled', model: 'lenoir_robillard', propellant: { name: 'Other', id: 'bkp_other', revision: 1 },
    assumptions: ['steady flow', 'no slag'], uncertainty: '10 %', thrust: [[0, 5], [1, 150], [1.5, 0]],
  });
  await loadResult(where, 1);
  const row = await facts(page, 1);
  assert.equal(row.Model, 'Lenoir–Robillard');
  assert.equal(row.Propellant, 'Other · id bkp_other · revision 1 (a different propellant from this design\'s)');
  assert.equal(row.Assumptions, 'steady flowno slag');
  assert.equal(row.Uncertainty, '10 %');
  assert.match(row['Not validated because'], /no validation evidence is recorded/);
  assert.match(row['Not validated because'], /it was produced for a different propellant/);
  const tag = await page.$eval('#rr-list .rr-state', (t) => [t.textContent, t.title]);
  assert.deepEqual(tag, ['Research only', 'A result whose predictive accuracy for this application has not been independently established.']);
  await waitForPage(page, 'the modelled result on the thrust chart', () =>
    Array.from(document.querySelectorAll('#chart-thrust .chart-legend-item')).some((i) => i.textContent === 'Modeled: LES run 2 · Lenoir–Robillard · Research only'));
  // Hiding it takes it off the chart; Remove takes it out of the design.
  await page.uncheck('#rr-list input[type="checkbox"]');
  await waitForPage(page, 'the chart without it', () =>
    !Array.from(document.querySelectorAll('#chart-thrust .chart-legend-item')).some((i) => /LES run 2/.test(i.textContent)));
  await page.click('#rr-list button:text-is("Remove")');
  await waitForPage(page, 'the list empty', () => document.querySelectorAll('#rr-list > li').length === 0);
  session.assertNoProblems();
});

test('the recipe checks follow the chosen method\'s research model and the design\'s propellant', async () => {
  const { page, session } = file;
  const box = async () => page.$eval('#eb-status .eb-status-box', (b) => {
    for (const n of b.childNodes) if (n.nodeType !== 1) return ['stray text: ' + n.textContent];
    return Array.from(b.children).map((n) => n.textContent);
  });
  await page.selectOption('#eb-method', 'M-KG');
  await waitForPage(page, 'the checks of King', () => pg.R.eligibility && pg.R.eligibility.model === 'king' && !pg.R.busy &&
    document.querySelector('#eb-status .eb-status-head'));
  // Wimpy Red records everything King's family asks of the recipe.
  const king = await box();
  assert.deepEqual(king.slice(0, 2), [
    'Everything this model family needs from the recipe is recorded.',
    'Recorded: Burn law (a and n), Propellant density, Flame temperature, Gas transport properties in the chamber, AP particle-size distribution, Binder identity, Bonding-agent status.',
  ]);
  assert.match(king[2], /^M-KG is provisional: /, 'the info row is listed, and is not missing');
  assert.equal(await page.$eval('#eb-status .eb-status-box', (b) => b.classList.contains('unavailable')), false);
  assert.match(await page.textContent('#eb-status'), /The burn law comes from 4 firings with measured pressures; their mass flux was not recorded \(Ombrant 0\.43\.0 and later record it\)\. This design peaks at [\d.]+ lb\/in²·s\.$/);
  await page.click('.eb-about-fold > summary');
  assert.match(await page.textContent('#eb-about'), /^A flame-structure model for AP composite propellants/);
  assert.match(await page.textContent('#eb-about'), /In Ketterly: documented only\./);
  assert.match(await page.textContent('#eb-about'), /Required by this project rather than the published model: bonding agent status\./);

  // The same propellant without its composition: three composition checks go missing.
  await page.evaluate(() => {
    pg.beforeChange(null);
    delete pg.S.motor.propellant.composition;
    pg.changed();
  });
  await waitForPage(page, 'the checks of the propellant without its composition', () =>
    /not recorded\.$/.test(document.querySelector('#eb-status .eb-status-head')?.textContent || ''));
  const bare = await box();
  const noComposition = 'This propellant carries no composition. Ombrant 0.43.0 and later export it; publish the propellant again from Ombrant and reload it.';
  assert.equal(bare[0], 'king: 3 things about the recipe are not recorded.');
  assert.equal(bare[1], [noComposition, noComposition, noComposition].join(''));
  assert.match(bare[2], /^To fill in recipe data: edit it in Ombrant \(0\.43\.0 or later\)/);
  assert.equal(bare[3], 'Recorded: Burn law (a and n), Propellant density, Flame temperature, Gas transport properties in the chamber.');
  assert.equal(await page.$eval('#eb-status .eb-status-box', (b) => b.classList.contains('unavailable')), true);
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the composition back', () => Boolean(pg.S.motor.propellant.composition) &&
    document.querySelector('#eb-status .eb-status-head')?.textContent === 'Everything this model family needs from the recipe is recorded.');

  await page.selectOption('#eb-method', 'M-MP');
  await waitForPage(page, 'the checks of Mukunda–Paul', () => pg.R.eligibility && pg.R.eligibility.model === 'mukunda_paul' && !pg.R.busy &&
    /Mukunda/.test(document.getElementById('eb-about').textContent));
  assert.match(await page.textContent('#eb-about'), /In Ketterly: Ketterly computes this method and can predict a motor with it\./);

  await page.selectOption('#eb-method', 'M-SRV');
  await waitForPage(page, 'no card for the control', () => pg.R.model === null && document.getElementById('eb-status').childNodes.length === 0);
  assert.match(await page.textContent('#eb-about'), /Reference/);
  await page.selectOption('#eb-method', 'M-MP');
  session.assertNoProblems();
});

test('a file with hostile text shows it as plain text, and only its https address is a link', async () => {
  const { page, session } = file;
  const label = '<img src=x onerror="document.title=\'pwned\'">Run <b>9</b>';
  const where = resultFile('hostile.ktyresult', {
    label, kind: 'modeled', model: 'mukunda_paul', propellant: { name: '<script>document.title="pwned"</script>' },
    source: 'javascript:document.title="pwned"', thrust: [[0, 1], [1, 2]],
    validation: { evidence: [{ description: '<a href="javascript:alert(1)">click</a>', reference: 'javascript:alert(1)' }, { description: 'Report', reference: 'https://example.org/r?x=<1>' }],
      applicability: { max_pressure: 7e6 }, reviewed_by: 'JK', reviewed_on: '2026-01-02' },
  });
  await loadResult(where, 1);
  assert.equal(await page.textContent('#rr-list .rr-label'), label);
  assert.equal(await page.$$eval('#rr-list img, #rr-list script, #rr-list b', (nodes) => nodes.length), 0);
  const row = await facts(page, 1);
  assert.equal(row.Source, 'javascript:document.title="pwned"');
  assert.equal(row.Evidence, '<a href="javascript:alert(1)">click</a> (javascript:alert(1))Report (https://example.org/r?x=<1>)');
  assert.equal(row.Propellant, '<script>document.title="pwned"</script> (cannot be matched to this design\'s propellant (no id))');
  const links = await page.$$eval('#rr-list a', (as) => as.map((a) => a.href));
  assert.deepEqual(links, ['https://example.org/r?x=%3C1%3E']);
  assert.notEqual(await page.title(), 'pwned');
  await page.click('#rr-list button:text-is("Remove")');
  await waitForPage(page, 'the list empty', () => document.querySelectorAll('#rr-list > li').length === 0);
  session.assertNoProblems();
});

test('a file too large to read, not a regular file, or damaged, gives the reader\'s sentence in plain words and changes nothing', async () => {
  const { page, session } = file;
  const huge = path.join(session.program.work, 'huge.ktyresult');
  fs.writeFileSync(huge, '');
  fs.truncateSync(huge, 64 * 1024 * 1024 + 1);  // sparse: nothing is written
  const pipe = path.join(session.program.work, 'pipe.ktyresult');
  execFileSync('mkfifo', [pipe]);
  const list = path.join(session.program.work, 'list.ktyresult');
  fs.writeFileSync(list, '[]');
  const kind = resultFile('kind.ktyresult', { label: 'a', kind: 'Modeled' });
  const kindEnds = fs.readFileSync(kind, 'utf8').indexOf('"Modeled"') + '"Modeled"'.length;
  const cases = [
    [huge, 'Could not read the file: it is over 64 MiB, more than Ketterly reads of one file'],
    [pipe, 'Could not read the file: it is not a regular file'],
    [list, 'This is not a Ketterly research result: a list has 0 entries where a research result file needs 3 (line 1, column 2).'],
    [kind, 'This is not a Ketterly research result: "Modeled" is not one of the accepted choices, "modeled" or "measured" (line 1, column ' + kindEnds + ').'],
  ];
  const before = await page.evaluate(() => JSON.stringify([pg.S.motor.research || [], pg.S.undo.length]));
  for (const [where, sentence] of cases) {
    session.program.answerDialogs(where);
    await page.click('#rr-load');
    await waitForPage(page, 'the refusal in the panel', (s) => document.getElementById('rr-msg').textContent.startsWith(s), sentence);
    assert.equal(await page.isVisible('#rr-msg'), true);
    assert.equal(await page.textContent('#confirm-title'), 'Could not open the research result');
    assert.equal(await page.textContent('#confirm-text'), await page.textContent('#rr-msg'));
    await page.click('#confirm-buttons button:text-is("OK")');
    assert.equal(await page.evaluate(() => JSON.stringify([pg.S.motor.research || [], pg.S.undo.length])), before);
  }
  session.assertNoProblems();
});
