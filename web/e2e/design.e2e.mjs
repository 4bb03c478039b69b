// The page's frame and its Design page as a user meets them: the page starts
// and switches views; it opens on the BATES template and draws it in 3D; the
// results follow every edit, the units switch, undo and redo walk back and
// forth through the edits; the unit system and the first-run box outlive a
// reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageReady, sessionPerFile, waitForPage } from './harness.mjs';
import { openTemplate, readTiles, totalImpulse, waitForDesign, waitForImpulse, waitForResults } from './design-page.mjs';

let session;
let page;
let fourGrainImpulse;

sessionPerFile({ ready: (file) => { ({ session, page } = file); } });

test('the page starts, shows the program version and draws a picture', async () => {
  const version = await page.textContent('#version');
  assert.match(version, /^\d+\.\d+\.\d+/);
  assert.equal(await page.isVisible('#view-design'), true);
  assert.equal(await page.locator('.start-error').count(), 0, 'The page started without an error box.');
  await session.assertDrawn(page, 'start');
  session.assertNoProblems();
});

test('the screenshot check tells a blank picture from a drawn one', async () => {
  await page.evaluate(() => {
    const cover = document.createElement('div');
    cover.id = 'e2e-cover';
    cover.style.cssText = 'position:fixed;inset:0;background:#808080;z-index:99999';
    document.body.appendChild(cover);
  });
  await assert.rejects(session.assertDrawn(page.locator('#e2e-cover'), 'blank', { waitMs: 0 }), /looks blank/);
  await page.evaluate(() => document.getElementById('e2e-cover').remove());
});

test('the sidebar switches between the six views, one shown at a time', async () => {
  for (const view of ['burn', 'studies', 'propellant', 'export', 'help', 'design']) {
    await page.click(`nav.side button.nav[data-view="${view}"]`);
    const shown = await page.$$eval('main > section.view', (views) => views.filter((v) => !v.hidden).map((v) => v.id));
    assert.deepEqual(shown, [`view-${view}`]);
    assert.equal(await page.getAttribute(`nav.side button.nav[data-view="${view}"]`, 'aria-current'), 'page');
  }
  session.assertNoProblems();
});

test('the page opens on the four-grain BATES stack and simulates it', async () => {
  await waitForDesign(page, 'BATES stack');
  await waitForResults(page);
  assert.equal(await page.isHidden('#error'), true, 'The template simulates without an error.');
  const tiles = await readTiles(page);
  assert.match(tiles.Motor.value, /^[A-O]\d+$/, 'The Motor tile gives a motor class and average thrust.');
  fourGrainImpulse = await totalImpulse(page);
  assert.ok(fourGrainImpulse > 100, `A four-grain 2 in BATES has a real impulse, not ${fourGrainImpulse} N·s.`);
  assert.match(await page.textContent('#status'), /^\d+\.\d\d s$/, 'The status line gives the time the simulation took.');
  // The stack is edited as one: a single card for every grain, with the count.
  assert.equal(await page.isChecked('#grains-together'), true);
  assert.equal(await page.inputValue('#grain-count'), '4');
  assert.match(await page.textContent('#grain-list .grain-head'), /Every grain \(× 4\)/);
  assert.equal(await page.getAttribute('#btn-undo', 'disabled'), '', 'Nothing to undo at the start.');
  assert.equal(await page.title(), 'BATES stack — Ketterly');
  await session.assertDrawn(page.locator('#results-card'), 'results');
  await session.assertDrawn(page.locator('#flux-chart'), 'flux-chart');
  session.assertNoProblems();
});

const USAGE = 'Drag to turn, scroll to zoom, right-drag to pan.';

function modelDrawn() {
  return waitForPage(page, 'the model drawn', (usage) =>
    document.getElementById('viewer-msg').textContent === usage && document.querySelector('#viewer canvas'), USAGE);
}

// Screenshots of the model until it differs from `before`: the new meshes
// show at the view's next frame.
async function modelChangedFrom(before, what) {
  const canvas = page.locator('#viewer canvas');
  const deadline = Date.now() + 30000;
  let now = await canvas.screenshot();
  while (now.equals(before) && Date.now() < deadline) now = await canvas.screenshot();
  assert.equal(now.equals(before), false, `The ${what} looks like the view before it.`);
  return now;
}

test('the Model card draws the BATES grains in 3D', async () => {
  await modelDrawn();
  assert.equal(await page.getAttribute('#view-mode button[data-mode="grain"]', 'aria-selected'), 'true');
  // A short, fat motor: the view is not a thread in a big box.
  const height = await page.$eval('#viewer', (box) => box.getBoundingClientRect().height);
  assert.ok(height >= 200 && height <= 380, `The view is ${height} px high.`);
  await session.assertDrawn(page.locator('#viewer canvas'), 'model-grain', { minColours: 8, minInk: 0.05 });
  session.assertNoProblems();
});

test('Cutaway and Mandrel draw the grains cut in half and the casting mandrel', async () => {
  const canvas = page.locator('#viewer canvas');
  const whole = await canvas.screenshot();
  await page.click('#view-mode button[data-mode="cutaway"]');
  assert.equal(await page.getAttribute('#view-mode button[data-mode="cutaway"]', 'aria-selected'), 'true');
  const cut = await modelChangedFrom(whole, 'cutaway');
  await modelDrawn();
  await session.assertDrawn(canvas, 'model-cutaway', { minColours: 8, minInk: 0.05 });

  await page.click('#view-mode button[data-mode="mandrel"]');
  assert.equal(await page.getAttribute('#view-mode button[data-mode="mandrel"]', 'aria-selected'), 'true');
  await modelChangedFrom(cut, 'mandrel');
  await modelDrawn();
  await session.assertDrawn(canvas, 'model-mandrel', { minColours: 8, minInk: 0.05 });

  await page.click('#view-mode button[data-mode="grain"]');
  session.assertNoProblems();
});

test('two grains instead of four: the results follow and the design is marked unsaved', async () => {
  const fourGrainChart = await page.locator('#flux-chart').screenshot();
  const fourGrainMass = parseFloat((await readTiles(page)).Propellant.value);
  await page.fill('#grain-count', '2');
  await page.press('#grain-count', 'Tab');
  // Half the propellant, about half the impulse.
  const impulse = await waitForImpulse(page, 0.4 * fourGrainImpulse, 0.6 * fourGrainImpulse);
  assert.match(await page.textContent('#grain-list .grain-head'), /Every grain \(× 2\)/);
  assert.match(await page.textContent('.grain-total'), / · 7\.000 in of propellant in all$/);
  const mass = parseFloat((await readTiles(page)).Propellant.value);
  assert.ok(Math.abs(mass / fourGrainMass - 0.5) < 0.01, `Half the propellant: ${mass} lb of ${fourGrainMass} lb.`);
  assert.equal((await page.locator('#flux-chart').screenshot()).equals(fourGrainChart), false, 'The flux chart is drawn again.');
  assert.equal(await page.title(), '• BATES stack — Ketterly');
  assert.equal(await page.getAttribute('#btn-undo', 'disabled'), null, 'The edit can be undone.');
  assert.ok(impulse < fourGrainImpulse);
  await session.assertDrawn(page.locator('#flux-chart'), 'flux-chart-two-grains');
  session.assertNoProblems();
});

test('undo brings the four grains back and redo the two, with the results each time', async () => {
  await page.click('#btn-undo');
  await waitForImpulse(page, fourGrainImpulse, fourGrainImpulse);
  assert.equal(await page.inputValue('#grain-count'), '4');
  assert.equal(await page.getAttribute('#btn-undo', 'disabled'), '', 'Nothing left to undo.');
  assert.equal(await page.getAttribute('#btn-redo', 'disabled'), null);

  // Ctrl+Y redoes from anywhere but a text box; a number box does not count.
  await page.click('#grain-count');
  await page.keyboard.press('Control+y');
  await waitForImpulse(page, 0.4 * fourGrainImpulse, 0.6 * fourGrainImpulse);
  assert.equal(await page.inputValue('#grain-count'), '2');
  assert.equal(await page.getAttribute('#btn-redo', 'disabled'), '');

  session.assertNoProblems();
});

test('an edited diameter shows in the chosen units, and the results are written in them', async () => {
  const od = page.locator('#grain-list input[aria-label="Outside diameter"]').first();
  assert.equal(await od.inputValue(), '2', 'The BATES grain is 2 in across.');
  await page.selectOption('#unit-system', 'si');
  await waitForPage(page, 'the diameter in millimetres', () =>
    document.querySelector('#grain-list input[aria-label="Outside diameter"]').value === '50.8');
  const tiles = await readTiles(page);
  assert.match(tiles['Peak pressure'].value, /MPa$/);
  assert.match(tiles.Throat.value, /mm$/);

  // A typed diameter is taken in the unit shown: 60 mm is 2.3622 in, to four decimals.
  const before = await totalImpulse(page);
  await od.fill('60');
  await waitForImpulse(page, before * 1.05, Infinity);
  await page.selectOption('#unit-system', 'imperial');
  await waitForPage(page, 'the diameter back in inches', () =>
    document.querySelector('#grain-list input[aria-label="Outside diameter"]').value === '2.3622');
  assert.match((await readTiles(page))['Peak pressure'].value, /psi$/);
  session.assertNoProblems();
});

test('a core wider than the grain is refused in a sentence, on the Design and Burn pages, and undo mends it', async () => {
  const core = page.locator('#grain-list input[aria-label="Core diameter"]').first();
  assert.equal(await core.inputValue(), '1.125');
  await core.fill('3');  // the grain is 2.3622 in across
  await waitForPage(page, 'the simulation refused', () => {
    const card = document.getElementById('results-card');
    return !card.classList.contains('stale') && !document.getElementById('error').hidden;
  });
  const refusal = await page.textContent('#error');
  assert.match(refusal, /^This design cannot be simulated \S.*[.!]$/, 'The box says what is wrong in a sentence.');
  assert.equal(await page.locator('#tiles .tile').count(), 0);
  assert.equal(await page.isHidden('#verdict'), true);
  assert.equal(await page.textContent('#status'), '');
  // The flux chart follows once the refusal has painted.
  await waitForPage(page, 'the flux chart emptied', () => document.querySelectorAll('#flux-chart svg').length === 0);

  await page.click('nav.side button.nav[data-view="burn"]');
  await waitForPage(page, 'the Burn page\'s empty state', () => !document.getElementById('burn-empty').hidden);
  const reason = refusal.replace(/^This design cannot be simulated /, '');
  assert.equal(await page.textContent('#burn-empty-text'), `${reason} Fix it on the Design page.`);
  assert.equal(await page.isHidden('#burn-parts'), true);

  await page.click('nav.side button.nav[data-view="design"]');
  await page.click('#btn-undo');
  await waitForResults(page);
  assert.equal(await page.isHidden('#error'), true);
  assert.equal(await core.inputValue(), '1.125');
  session.assertNoProblems();
});

test('the unit system and the dismissed first-run box outlive a reload; a stored unit system other than "si" reads as imperial', async () => {
  assert.equal(await page.inputValue('#unit-system'), 'imperial');
  await page.selectOption('#unit-system', 'si');
  await waitForPage(page, 'the unit system stored', () => localStorage.getItem('ketterly-units') === 'si');
  assert.equal(await page.isVisible('#start-here'), true, 'A first start shows the first-run box.');
  await page.click('#start-dismiss');
  assert.equal(await page.isHidden('#start-here'), true);
  await page.reload();
  await pageReady(page);
  assert.equal(await page.inputValue('#unit-system'), 'si');
  assert.equal(await page.isHidden('#start-here'), true, 'The first-run box stays dismissed.');

  await page.evaluate(() => localStorage.setItem('ketterly-units', 'metric'));
  await page.reload();
  await pageReady(page);
  assert.equal(await page.inputValue('#unit-system'), 'imperial');
  session.assertNoProblems();
});

test('the number of grains applies as each digit is typed, without leaving the box', async () => {
  await waitForResults(page);
  await page.fill('#grain-count', '');
  await page.type('#grain-count', '12');
  await waitForPage(page, 'twelve grains while the box keeps the focus',
    () => pg.S.motor.grains.length === 12 && document.activeElement && document.activeElement.id === 'grain-count');
  // A count typed on from a redrawn box goes on where the typing left off.
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('20');
  await waitForPage(page, 'twenty grains', () => pg.S.motor.grains.length === 20);
  assert.equal(await page.inputValue('#grain-count'), '20');
  await page.fill('#grain-count', '4');
  await page.press('#grain-count', 'Tab');
  await waitForPage(page, 'four grains again', () => pg.S.motor.grains.length === 4);
  session.assertNoProblems();
});

test('the throat-erosion choice shows its whole text', async () => {
  await page.evaluate(() => { document.querySelector('#noz-erosion').closest('details').open = true; });
  const widths = await page.evaluate(() => {
    const select = document.getElementById('noz-erosion');
    const shown = select.getBoundingClientRect().width;
    // Laid out at its own width, a list fits its longest option.
    select.style.width = 'max-content';
    const needed = select.getBoundingClientRect().width;
    select.style.width = '';
    return { shown, needed, text: select.selectedOptions[0].textContent };
  });
  assert.equal(widths.text, 'None: the throat keeps its size');
  assert.ok(widths.shown >= widths.needed - 0.5, `the list is ${widths.shown} px wide and needs ${widths.needed} px`);
  session.assertNoProblems();
});

test('Help opens at its title, from the sidebar and from the first-run box', async () => {
  const top = () => page.evaluate(() => {
    const view = document.getElementById('view-help');
    const title = view.querySelector('header.bar h1').getBoundingClientRect();
    return { scroll: view.scrollTop, titleTop: title.top, viewTop: view.getBoundingClientRect().top };
  });
  await page.click('nav.side button.nav[data-view="help"]');
  const fromSidebar = await top();
  assert.equal(fromSidebar.scroll, 0, 'Help opened from the sidebar starts at its title');
  assert.ok(fromSidebar.titleTop >= fromSidebar.viewTop, 'the title is in view');

  // Scrolled down, then opened again from the first-run box: back at the top.
  await page.evaluate(() => { document.getElementById('view-help').scrollTop = 2000; });
  await page.click('nav.side button.nav[data-view="design"]');
  await page.evaluate(() => { document.getElementById('start-here').hidden = false; });
  await page.click('#start-help');
  await waitForPage(page, 'Help in view', () => !document.getElementById('view-help').hidden);
  const fromBox = await top();
  assert.equal(fromBox.scroll, 0);
  assert.ok(fromBox.titleTop >= fromBox.viewTop);
  assert.match(await page.textContent('#help-body ol'), /Save the design to the design library/);
  await page.click('nav.side button.nav[data-view="design"]');
  session.assertNoProblems();
});

test('a grain length typed again digit by digit keeps its sections and its motor, fast or with a pause after the first digit', async () => {
  const lengthBox = page.locator('#grain-list input[aria-label="Grain length"]').first();
  const sectionLengths = () => page.$$eval('#grain-list input[aria-label="Section length"]', (boxes) => boxes.map((b) => b.value));
  for (const pause of [false, true]) {
    await openTemplate(page, 'Taper + finocyl');
    assert.deepEqual(await sectionLengths(), ['10', '6']);
    const motor = (await readTiles(page)).Motor.value;
    assert.equal(motor, 'L843');
    await lengthBox.selectText();
    await page.keyboard.type('1');
    // The "1" on its own is simulated before the "6" follows.
    if (pause) await waitForResults(page);
    await page.keyboard.type('6');
    await waitForResults(page);
    const how = pause ? 'with a pause' : 'fast';
    assert.deepEqual(await sectionLengths(), ['10', '6'], `Typed ${how}, "16" keeps the sections of 10 in and 6 in.`);
    assert.equal((await readTiles(page)).Motor.value, motor, `Typed ${how}, "16" gives the same motor.`);
    // Leaving the box keeps what was typed.
    await page.keyboard.press('Tab');
    await waitForResults(page);
    assert.deepEqual(await sectionLengths(), ['10', '6']);
  }
  session.assertNoProblems();
});

test('a copy built without an update address is not asked for updates at start, and the check by hand says why', async () => {
  // A fresh start, whose requests the page's resource timings list.
  page = await session.openPage();
  await pageReady(page);
  const asked = () => page.evaluate(() => performance.getEntriesByType('resource')
    .map((entry) => new URL(entry.name).pathname).filter((p) => p.startsWith('/invoke/')).map((p) => p.slice('/invoke/'.length)));
  await waitForPage(page, 'the start asking whether this copy can update',
    () => performance.getEntriesByType('resource').some((entry) => entry.name.includes('/invoke/can_update')));
  // One turn of the page's tasks after the answer, in which a check would have been sent.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  assert.ok(!(await asked()).includes('check_update'), 'no update check at start');

  await page.click('nav.side button.nav[data-view="help"]');
  await page.click('#update-check');
  await waitForPage(page, 'the check by hand answered', () => /^Could not/.test(document.getElementById('update-status').textContent));
  assert.equal(await page.textContent('#update-status'),
    'Could not check for updates: this copy was built without an update address and key, so it cannot update itself.');
  assert.ok((await asked()).includes('check_update'));
  session.assertNoProblems();
});
