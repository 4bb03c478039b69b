// The Studies page against the real program, on a two-grain BATES stack: a
// search over the core and the throat shows its progress and its result, and
// its design goes onto the Design page as one undo step, simulated once, the
// page saying after undo and redo whether it is there; Stop ends a long
// search within a second with what it had; the sensitivity of a found design
// shows a pressure change for a faster burn; a trade-off greys only beaten
// designs; a sweep draws its chart; a comparison of round and star cores
// ranks them; the taper tab leaves the Design page its 3D model and a taper
// answers its stations; and a study the page cannot send is held back with
// its reason.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openTemplate, waitForDesign, waitForResults } from './design-page.mjs';
import { commandsOf, watchCommands } from './sent-commands.mjs';

const STUDY_MS = 120000;

let session;
let page;

sessionPerFile({
  ready: async (file) => {
    ({ session, page } = file);
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.fill('#grain-count', '2');
    await page.press('#grain-count', 'Tab');
    await waitForPage(page, 'two grains simulated', () => pg.S.motor.grains.length === 2 && pg.S.sim && !pg.S.simPending);
    await page.click('button.nav[data-view="studies"]');
    // Targets and limits start folded: open them.
    await page.click('#study-step-2 .stephead button');
  },
});

async function tab(name) {
  await page.click(`#study-tabs button[data-tab="${name}"]`);
}

// Ticks exactly the variables whose labels start with these words.
async function tickOnly(...labels) {
  await page.evaluate((wanted) => {
    for (const row of document.querySelectorAll('#vars-list .st-var')) {
      const text = row.querySelector('label').textContent.trim();
      const box = row.querySelector('input[type="checkbox"]');
      const on = wanted.some((w) => text.startsWith(w));
      if (box.checked !== on) box.click();
    }
  }, labels);
}

async function status() {
  return page.textContent('#st-status');
}

async function waitIdle(what) {
  await waitForPage(page, what, () => !pg.ST.running, undefined, STUDY_MS);
}

// The error the result area shows, or null.
async function resultError() {
  const box = await page.$('#st-result .error');
  return box ? box.textContent() : null;
}

// Whether this build of the program still lacks a study command: the
// comparison and the taper come with the engine's later studies, and their
// cases run once the program has them.
async function lacks(name) {
  return page.evaluate((command) => {
    const args = command === 'flux_taper'
      ? { motor: pg.deepCopy(pg.S.motor), grain: 0, target: 1000, minCoreD: 0.01, points: 2 }
      : { request: {} };
    return pg.invoke(command, args).then(() => false, (error) => /is not available in this version of Ketterly yet/.test(String(error)));
  }, name);
}

// Skips the test, saying why, when the program lacks the command; true then.
async function skippedWithout(t, name) {
  if (!(await lacks(name))) return false;
  t.skip(`this build of the program has no ${name} yet`);
  return true;
}

// A quick search: the exit diameter for the most impulse within the limits.
async function searchExit() {
  await tab('optimize');
  await keepLimits(true);
  await tickOnly('Exit diameter');
  await page.click('#st-run');
  await waitIdle('the search to finish');
  assert.equal(await resultError(), null);
}

async function keepLimits(on) {
  for (const id of ['#st-lim-flux', '#st-lim-p']) await page.setChecked(id, on);
}

test('a study the page cannot send is held back with the reason', async () => {
  await tab('optimize');
  await tickOnly();
  await page.click('#st-run');
  assert.equal(await status(), 'Tick at least one thing to vary.');
  await tickOnly('Core diameter');
  await page.selectOption('#st-dir', 'closest');
  await page.click('#st-run');
  assert.equal(await status(), 'Enter the value the goal aims for.');
  assert.equal(await page.textContent('#study-stepbar .nextline'), 'Enter the value the goal aims for.');
  assert.equal(await page.evaluate(() => pg.ST.running || pg.ST.shown), null, 'nothing ran');
  await page.selectOption('#st-dir', 'maximize');
  session.assertNoProblems();
});

test('a search over the core and the throat shows progress, a result table, and applies as one undo step', async () => {
  await tab('optimize');
  await keepLimits(true);
  await tickOnly('Core diameter', 'Throat diameter');
  const before = await page.evaluate(() => JSON.stringify(pg.S.motor));
  const lines = [];
  await page.exposeFunction('studyLine', (text) => lines.push(text));
  await page.evaluate(() => {
    new MutationObserver(() => globalThis.studyLine(document.getElementById('st-status').textContent))
      .observe(document.getElementById('st-status'), { childList: true, characterData: true, subtree: true });
  });
  await page.click('#st-run');
  await waitIdle('the search to finish');
  assert.equal(await resultError(), null);
  assert.ok(lines.some((line) => /^Evaluated \d+ designs · best so far [A-O]\d+, total impulse [\d,]+ N·s/.test(line)),
    `a progress line while it ran, among: ${lines.join(' | ')}`);
  assert.match(await page.textContent('#st-result .st-note'), /^The best of \d+ designs/);
  const rows = await page.$$eval('#st-result-table tbody tr', (trs) => trs.map((tr) => tr.firstElementChild.textContent));
  assert.deepEqual(rows.slice(0, 2), ['Motor', 'Total impulse (N·s) · goal']);
  assert.ok(rows.includes('Core diameter (in)'), rows.join(' | '));
  await waitForPage(page, 'the two thrust curves', () => document.querySelector('#st-curve-chart svg') !== null, undefined, STUDY_MS);
  const found = await page.evaluate(() => JSON.stringify(pg.ST.result));

  await page.click('#st-apply');
  assert.equal(await status(), 'Applied to the design. Ctrl+Z undoes it.');
  assert.equal(await page.evaluate(() => JSON.stringify(pg.S.motor)), found, 'the found design is on the Design page');
  // Once the design taken is simulated, the Now column is that design.
  await waitForPage(page, 'the Now column showing the design taken', () => {
    const cells = [...document.querySelectorAll('#st-result-table tr[data-metric="total_impulse"] td')].map((td) => td.textContent);
    return cells.length >= 2 && cells[0] === cells[1];
  });
  await page.click('button.nav[data-view="design"]');
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.keyboard.press('Control+z');
  assert.equal(await page.evaluate(() => JSON.stringify(pg.S.motor)), before, 'one Ctrl+Z brings the design back');
  await waitForResults(page);
  await page.click('button.nav[data-view="studies"]');
  session.assertNoProblems();
});

// "Use this design" asks the program once for what the design taken needs,
// its simulation (the 3D model waits for the Design page to be shown); the
// two curves are the found one's, which the page has. Undo and redo ask the
// same, and each time the page says where the found design is.
test('using a found design simulates it once, and undo and redo say whether it is on the Design page', async () => {
  await searchExit();
  await waitForPage(page, 'the two thrust curves', () => document.querySelector('#st-curve-chart svg') !== null, undefined, STUDY_MS);
  await page.evaluate(watchCommands);
  const closing = await status();
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const applied = 'Applied to the design. Ctrl+Z undoes it.';
  const rows = [
    ['Use this design', () => page.click('#st-apply'), true],
    ['its undo', () => page.keyboard.press('Control+z'), false],
    ['its redo', () => page.keyboard.press('Control+y'), true],
    ['its undo again', () => page.keyboard.press('Control+z'), false],
  ];
  for (const [what, act, on] of rows) {
    assert.deepEqual(await commandsOf(page, act), ['simulate'], what);
    assert.equal(await status(), on ? applied : closing, what);
    assert.equal(await page.isVisible('#st-apply'), !on, `${what}: Use this design offered`);
    assert.equal(await page.isVisible('#st-sens'), !on, `${what}: Check sensitivity offered`);
  }
  session.assertNoProblems();
});

// The taper has no burn model to choose: its step goes, and the Design
// page's own Model card stays with its 3D view.
test('the taper tab hides its burn model step and leaves the Design page its 3D model', async () => {
  await tab('taper');
  assert.equal(await page.isHidden('#study-step-3'), true);
  await page.click('button.nav[data-view="design"]');
  assert.equal(await page.isVisible('#viewer'), true, 'the 3D view on the Design page');
  await waitForPage(page, 'the model drawn', () => document.getElementById('viewer-msg').textContent.startsWith('Drag to turn'));
  await page.click('button.nav[data-view="studies"]');
  await tab('optimize');
  assert.equal(await page.isVisible('#study-step-3'), true);
  session.assertNoProblems();
});

test('Stop ends a long search within a second, with its result shown as stopped', async () => {
  await tab('optimize');
  await keepLimits(false);
  await tickOnly('Core diameter', 'Length of each grain', 'Outside diameter', 'Throat diameter', 'Exit diameter');
  await page.click('#st-run');
  await waitForPage(page, 'a first progress line', () => /^Evaluated/.test(document.getElementById('st-status').textContent), undefined, STUDY_MS);
  const elapsed = await page.evaluate(() => new Promise((resolve) => {
    const started = performance.now();
    document.getElementById('st-stop').click();
    const look = () => (pg.ST.running ? setTimeout(look, 10) : resolve(performance.now() - started));
    look();
  }));
  assert.ok(elapsed < 1000, `the search ended ${Math.round(elapsed)} ms after Stop`);
  assert.match(await page.textContent('#st-result .st-note'), /^The best of \d+ designs \(stopped early\), meeting every target and limit\.$/);
  assert.equal(await page.isHidden('#st-stop'), true);
  await keepLimits(true);
  session.assertNoProblems();
});

// The design's own resolution set to fine makes each finishing run of the
// found design a slow one, as on a large motor.
async function designResolution(value) {
  await page.evaluate((v) => {
    const select = document.getElementById('lim-res');
    select.value = v;
    select.dispatchEvent(new Event('change'));
  }, value);
  await waitForPage(page, 'the design simulated again', () => !pg.S.simPending);
}

test('Stop ends a search that solves the throat for a thrust target within a second', async () => {
  await designResolution('fine');
  await tab('optimize');
  await keepLimits(false);
  await tickOnly('Core diameter', 'Length of each grain', 'Outside diameter', 'Throat diameter', 'Exit diameter');
  await page.fill('#st-desig', 'H150');
  await page.click('#st-add-desig');
  assert.equal(await page.isVisible('#st-solve-wrap'), true, 'the throat is solved for the average thrust');
  await page.setChecked('#st-solve', true);
  await page.click('#st-run');
  await waitForPage(page, 'a first progress line', () => /^Evaluated/.test(document.getElementById('st-status').textContent), undefined, STUDY_MS);
  const elapsed = await page.evaluate(() => new Promise((resolve) => {
    const started = performance.now();
    document.getElementById('st-stop').click();
    const look = () => (pg.ST.running ? setTimeout(look, 10) : resolve(performance.now() - started));
    look();
  }));
  assert.ok(elapsed < 1000, `the search ended ${Math.round(elapsed)} ms after Stop`);
  assert.equal(await resultError(), null);
  assert.match(await page.textContent('#st-result .st-note'), /^The best of \d+ designs/);
  await page.evaluate(() => { pg.ST.targets.splice(0, pg.ST.targets.length); pg.afterTargetEdit(true); });
  await keepLimits(true);
  await designResolution('normal');
  session.assertNoProblems();
});

test('the sensitivity of a found design flies its drilled throat: a 5 % faster burn raises the pressure', async () => {
  await searchExit();
  assert.equal(await page.evaluate(() => pg.ST.result.nozzle.sizing.mode), 'peak_pressure', 'the found design still sizes its throat');
  await page.click('#st-sens');
  await waitIdle('the sensitivity check');
  const rows = await page.$$eval('#st-sens-table tbody tr', (trs) => Object.fromEntries(trs.map((tr) =>
    [tr.firstElementChild.textContent, [...tr.querySelectorAll('td')].map((td) => td.textContent)])));
  const pressure = (label) => Number.parseFloat(rows[label][3]);
  assert.ok(pressure('Burn rate +5%') > 3, `burn rate +5 % moves the peak pressure by ${rows['Burn rate +5%'][3]}`);
  assert.ok(pressure('Burn rate −5%') < -3, `burn rate −5 % moves it by ${rows['Burn rate −5%'][3]}`);
  assert.ok(pressure('Throat +0.005 in') < -1, `a larger throat lowers it: ${rows['Throat +0.005 in'][3]}`);
  session.assertNoProblems();
});

test('a trade-off greys only the designs another beats or that miss a limit', async () => {
  await tab('tradeoff');
  await keepLimits(true);
  await tickOnly('Core diameter');
  await page.selectOption('#st-dir', 'maximize');
  await page.selectOption('#st-metric', 'total_impulse');
  await page.selectOption('#to-metric', 'peak_flux');
  await page.selectOption('#to-dir', 'lower');
  await page.fill('#to-points', '4');
  await page.click('#st-run');
  await waitIdle('the trade-off to finish');
  assert.equal(await resultError(), null);
  const rows = await page.evaluate(() => {
    const points = pg.ST.tradeoff.points;
    const against = pg.ST.tradeoff.against;
    const goal = pg.goalMetricOf(pg.ST.tradeoff.request);
    // Most total impulse against a lower peak mass flux, the page's defaults.
    const merit = (p) => [pg.pointMetric(goal, p.best), -pg.pointMetric(against, p.best)];
    const trs = [...document.querySelectorAll('#st-tradeoff-table tbody tr')];
    return points.map((p, i) => {
      const [u, t] = merit(p);
      const beaten = points.some((q, j) => {
        if (j === i || !q.best.feasible) return false;
        const [uq, tq] = merit(q);
        const du = Math.max(Math.abs(u), 1e-12) * 1e-6;
        const dt = Math.max(Math.abs(t), 1e-12) * 1e-6;
        return uq >= u - du && tq >= t - dt && (uq > u + du || tq > t + dt);
      });
      return { beaten, feasible: p.best.feasible, dim: trs[i].classList.contains('dim'), remark: trs[i].lastElementChild.textContent };
    });
  });
  assert.ok(rows.length >= 2, JSON.stringify(rows));
  for (const [i, row] of rows.entries()) {
    assert.equal(row.dim, row.beaten || !row.feasible, `row ${i + 1}: ${JSON.stringify(row)}`);
    if (!row.feasible) assert.match(row.remark, /^Misses (the|a) /, `row ${i + 1} says what it misses`);
    else if (!row.beaten) assert.notEqual(row.remark, 'Beaten by another', `row ${i + 1}`);
  }
  assert.ok(rows.some((row) => !row.dim), 'some design is on the curve');
  session.assertNoProblems();
});

test('a sweep of the core draws its chart', async () => {
  await tab('sweep');
  await tickOnly('Core diameter');
  await page.fill('#sw-steps', '5');
  await page.click('#st-run');
  await waitIdle('the sweep to finish');
  assert.equal(await resultError(), null);
  assert.equal(await status(), '5 designs simulated.');
  assert.equal(await page.textContent('#st-chart .st-sweep-note'), 'Each point is a full burn simulation at draft resolution. Hover for values.');
  await session.assertDrawn(page.locator('#st-chart .chart'), 'sweep');
  session.assertNoProblems();
});

test('a comparison of round and star cores ranks them', async (t) => {
  if (await skippedWithout(t, 'study_compare')) return;
  await tab('compare');
  await tickOnly();
  await page.evaluate(() => {
    for (const box of document.querySelectorAll('#cmp-kinds input[type="checkbox"]')) {
      const on = ['round', 'star'].includes(box.dataset.kind);
      if (box.checked !== on) box.click();
    }
  });
  await page.click('#st-run');
  await waitIdle('the comparison to finish');
  assert.equal(await resultError(), null);
  const ranked = await page.$$eval('#st-ranking-table tbody tr', (trs) => trs.map((tr) => tr.children[1].textContent));
  assert.equal(ranked.length, 2);
  assert.deepEqual(ranked.map((t) => /star/i.test(t) ? 'star' : /round|bates/i.test(t) ? 'round' : t).sort(), ['round', 'star']);
  assert.match(await status(), /^[12] of 2 grain types searched\.$/);
  assert.equal(await page.$$eval('#st-ranking-table tr.picked', (trs) => trs.length), 1);
  session.assertNoProblems();
});

test('a constant-flux taper answers its stations', async (t) => {
  if (await skippedWithout(t, 'flux_taper')) return;
  await tab('taper');
  assert.notEqual(await page.inputValue('#tp-target'), '', 'the target is filled from the flux limit');
  await page.fill('#tp-points', '4');
  await page.click('#st-run');
  await waitIdle('the taper to finish');
  assert.equal(await resultError(), null);
  const note = await page.textContent('#st-result .st-note');
  assert.match(note, /^(The core reshaped for level mass flux|The flux still reaches|The target cannot be held)/);
  // Four stations make three conical round sections, each from one station to the next.
  const sections = await page.evaluate(() => pg.ST.result.grains[0].sections.map((s) => [s.kind, Boolean(s.end)]));
  assert.deepEqual(sections, [['round', true], ['round', true], ['round', true]]);
  session.assertNoProblems();
});

// The From and To boxes of the variable whose label starts with `label`,
// as numbers in the page's unit.
function rangeBoxes(label) {
  return page.evaluate((wanted) => {
    const row = [...document.querySelectorAll('#vars-list .st-var')].find((r) => r.querySelector('label').textContent.trim().startsWith(wanted));
    return row ? [Number(row.querySelector('.st-var-min').value), Number(row.querySelector('.st-var-max').value)] : null;
  }, label);
}

// Waits until the variable's range reads [from, to] (inches here) to a thousandth.
async function expectRange(label, from, to, when) {
  const near = (got) => got && Math.abs(got[0] - from) < 1e-3 && Math.abs(got[1] - to) < 1e-3;
  try {
    await page.waitForFunction(([wanted, lo, hi]) => {
      const row = [...document.querySelectorAll('#vars-list .st-var')].find((r) => r.querySelector('label').textContent.trim().startsWith(wanted));
      if (!row || row.closest('[hidden]')) return false;
      const got = [Number(row.querySelector('.st-var-min').value), Number(row.querySelector('.st-var-max').value)];
      return Math.abs(got[0] - lo) < 1e-3 && Math.abs(got[1] - hi) < 1e-3;
    }, [label, from, to], { timeout: 30000, polling: 50 });
  } catch {
    const got = await rangeBoxes(label);
    assert.ok(near(got), `${when}: "${label}" ranges ${JSON.stringify(got)}, not [${from}, ${to}]`);
  }
}

// The sized throat of the simulation on screen, in inches.
const sizedThroatIn = () => page.evaluate(() => pg.S.sim.summary.throat_d / 0.0254);

test('ranges the user has not typed follow an edit, an undo and a new design; a typed range stays', async () => {
  await openTemplate(page, 'BATES stack');
  await page.click('button.nav[data-view="studies"]');
  await tab('optimize');
  // The template's 1.125 in core and 3.5 in grains: 60 % to 140 %.
  await expectRange('Core diameter', 0.675, 1.575, 'the template');
  const throat = await sizedThroatIn();
  await expectRange('Throat diameter', 0.5 * throat, 1.6 * throat, 'the template');
  await page.fill('#vars-list .st-var:has(label:text-matches("^\\\\s*Length of each grain")) .st-var-min', '3');
  await expectRange('Length of each grain', 3, 4.9, 'a lowest length typed');

  // An edit on the Design page, then back to the Studies page.
  await page.click('button.nav[data-view="design"]');
  await page.locator('#grain-list input[aria-label="Core diameter"]').first().fill('1');
  await waitForPage(page, 'the edit simulated', () => pg.S.motor.grains[0].sections[0].start.core_d === 0.0254 && !pg.S.simPending);
  await waitForResults(page);
  const edited = await sizedThroatIn();
  assert.ok(Math.abs(edited - throat) > 1e-3, 'the edit resizes the throat');
  await page.click('button.nav[data-view="studies"]');
  await expectRange('Core diameter', 0.6, 1.4, 'after an edit');
  await expectRange('Throat diameter', 0.5 * edited, 1.6 * edited, 'after an edit');
  await expectRange('Length of each grain', 3, 4.9, 'a typed range after an edit');

  // Undo with the Studies page in view.
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the edit undone', () => pg.S.motor.grains[0].sections[0].start.core_d !== 0.0254);
  await expectRange('Core diameter', 0.675, 1.575, 'after an undo');
  await expectRange('Throat diameter', 0.5 * throat, 1.6 * throat, 'after an undo, once simulated');
  await expectRange('Length of each grain', 3, 4.9, 'a typed range after an undo');

  // A new design: the 1.5 in end burner.
  await openTemplate(page, 'End burner');
  await page.click('button.nav[data-view="studies"]');
  const burner = await sizedThroatIn();
  await expectRange('Outside diameter', 1.275, 1.5, 'a new design');
  await expectRange('Throat diameter', 0.5 * burner, 1.6 * burner, 'a new design');
  session.assertNoProblems();
});

// Sends Stop once the study is running: at its first progress line for the
// studies that report progress; the sweep and the taper report none, so Stop
// is pressed at once and sent again after each answer while the study still
// runs, since the program leaves a Stop that reached it before the study was
// asked for to that study (the two travel on separate connections). Bounded.
async function stopWhenRunning(progress) {
  if (progress) {
    await waitForPage(page, 'a first progress line', () => /Evaluated \d+ designs/.test(document.getElementById('st-status').textContent), undefined, STUDY_MS);
    await page.click('#st-stop');
  } else {
    await page.click('#st-stop');
    await page.evaluate(async () => {
      for (let i = 0; i < 2000 && pg.ST.running; i++) await pg.invoke('study_cancel');
    });
  }
  await waitIdle('the stopped study to answer');
}

// The design as it stands, put back whole, as one undo step.
async function putDesign(motor) {
  await page.evaluate((m) => {
    pg.beforeChange(null);
    pg.S.motor = m;
    pg.S.together = pg.grainsIdentical(m);
    pg.changed({ structure: true });
  }, motor);
  await waitForResults(page);
}

// Every kind of study that Stop cuts short says so, and how far it got, in
// the status line, in the chip of its last step and in the line under the
// bar; none of them shows a finished study's tick.
test('a stopped study of each kind says how far it got, and is not shown as done', async () => {
  await openTemplate(page, 'BATES stack');
  await page.click('button.nav[data-view="studies"]');
  const bates = await page.evaluate(() => JSON.parse(JSON.stringify(pg.S.motor)));
  // The taper shapes the first grain; a tapered finocyl after it makes each
  // of its runs a long one.
  const slow = JSON.parse(JSON.stringify(bates));
  slow.grains = slow.grains.slice(0, 2);
  const od = slow.grains[1].od;
  const fins = (core) => ({ core_d: core * od, tip_d: 0.75 * od, width: 0.08 * od, offset: 0 });
  slow.grains[1].sections = [{ length: slow.grains[1].length, kind: 'finocyl', count: 6, start: fins(0.35), end: fins(0.45) }];
  const kinds = [
    {
      tab: 'optimize', progress: true, status: /^Stopped after \d+ designs? evaluated; the search had not finished\.$/,
      set: async () => {
        await keepLimits(false);
        await tickOnly('Core diameter', 'Length of each grain', 'Outside diameter', 'Throat diameter', 'Exit diameter');
      },
    },
    {
      tab: 'tradeoff', progress: true, status: /^Stopped: \d+ of 6 designs on the curve\.$/,
      set: async () => {
        await keepLimits(true);
        await tickOnly('Core diameter', 'Throat diameter', 'Exit diameter');
        await page.selectOption('#st-dir', 'maximize');
        await page.fill('#to-points', '6');
      },
    },
    {
      tab: 'compare', progress: true, status: /^Stopped: [0-2] of 3 grain types searched\.$/,
      set: async () => {
        await tickOnly();
        await page.evaluate(() => {
          for (const box of document.querySelectorAll('#cmp-kinds input[type="checkbox"]')) {
            const on = ['round', 'star', 'finocyl'].includes(box.dataset.kind);
            if (box.checked !== on) box.click();
          }
        });
      },
    },
    {
      tab: 'sweep', progress: false, status: /^Stopped: (\d+) of 1681 designs simulated\.$/,
      set: async () => {
        await tickOnly('Core diameter', 'Throat diameter');
        await page.fill('#sw-steps', '41');
      },
    },
    {
      tab: 'taper', progress: false, status: /^Stopped after \d+ pass(es)?, before the (shape settled|reshaped design was simulated at its own resolution)\.$/,
      set: async () => {
        await putDesign(slow);
        await page.selectOption('#tp-grain', '0');
      },
    },
  ];
  for (const kind of kinds) {
    await tab(kind.tab);
    await kind.set();
    await page.click('#st-run');
    await stopWhenRunning(kind.progress);
    const what = kind.tab;
    assert.equal(await resultError(), null, what);
    const line = await status();
    assert.match(line, kind.status, what);
    const shown = line.replace(/\.$/, '');
    const chip = await page.$eval('#study-stepbar .stepchip:last-child', (c) => ({
      state: c.dataset.state, disc: c.querySelector('.step-n').textContent, summary: c.querySelector('.chip-sum').textContent,
    }));
    assert.notEqual(chip.state, 'done', `${what}: its step is not done`);
    assert.notEqual(chip.disc, '✓', `${what}: no tick`);
    assert.equal(chip.summary, shown, what);
    const nextline = await page.$eval('#study-stepbar .nextline', (n) => ({ text: n.textContent, done: n.classList.contains('alldone') }));
    assert.equal(nextline.done, false, `${what}: the line under the bar is not a finished study's`);
    assert.ok(nextline.text.startsWith(shown + '. '), `${what}: ${nextline.text}`);
    if (kind.tab === 'sweep') assert.ok(Number(line.match(kind.status)[1]) < 1681, line);
  }
  await putDesign(bates);
  await keepLimits(true);
  session.assertNoProblems();
});

// "Use this design", then an edit on the Design page: Ctrl+Z would take back
// the edit, not the design found, and the Studies page no longer says it
// would; undoing the edit brings its words back.
test('a design found, used and then edited is said to be edited since, not undone by Ctrl+Z', async () => {
  await openTemplate(page, 'BATES stack');
  await page.click('button.nav[data-view="studies"]');
  await searchExit();
  const closing = await status();
  await page.click('#st-apply');
  assert.equal(await status(), 'Applied to the design. Ctrl+Z undoes it.');
  const nextline = () => page.textContent('#study-stepbar .nextline');
  assert.match(await nextline(), /^The design found is on the Design page now; Ctrl\+Z there undoes it\./);

  await page.click('button.nav[data-view="design"]');
  await waitForResults(page);
  const length = page.locator('#grain-list input[aria-label="Grain length"]').first();
  await length.fill('3');
  await waitForPage(page, 'the edit simulated', () => Math.abs(pg.S.motor.grains[0].length - 3 * 0.0254) < 1e-9 && !pg.S.simPending);
  await page.click('button.nav[data-view="studies"]');
  assert.equal(await status(), 'Applied to the design, which has been edited since.');
  const words = await nextline();
  assert.doesNotMatch(words, /Ctrl\+Z/, words);
  assert.match(words, /^The design found was put on the Design page and has been edited since\./);
  assert.equal(await page.isVisible('#st-apply'), false, 'the design found is not offered again');

  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the edit undone', () => Math.abs(pg.S.motor.grains[0].length - 3 * 0.0254) > 1e-9);
  assert.equal(await status(), 'Applied to the design. Ctrl+Z undoes it.');
  await page.keyboard.press('Control+z');
  assert.equal(await status(), closing, 'the design found taken back');
  assert.equal(await page.isVisible('#st-apply'), true);
  await waitForResults(page);
  session.assertNoProblems();
});
