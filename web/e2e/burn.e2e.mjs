// The Burn page: the charts through the burn, the moment slider, the
// cross-section burnt back to that moment and the 3D burnback drawn with WebGL.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openTemplate, waitForDesign, waitForResults } from './design-page.mjs';
import { decodePng, inkBox } from './png.mjs';

const file = sessionPerFile();

const CHARTS = ['chart-thrust', 'chart-pressure', 'chart-flux-t', 'chart-port', 'chart-kn'];

function crossSectionDrawnAt(page, time) {
  return waitForPage(page, `the cross-section burnt back to ${time} s`, (t) => {
    const legend = document.getElementById('xs-legend').textContent;
    return legend.includes('The outline is the core as cast') && legend.includes(`the burning surface at ${t} s`);
  }, time);
}

test('the Burn page charts the BATES burn and slices its first grain at ignition', async () => {
  const { page, session } = file;
  await waitForDesign(page, 'BATES stack');
  await waitForResults(page);
  await page.click('nav.side button.nav[data-view="burn"]');
  await waitForPage(page, 'the Burn page with its parts', () =>
    !document.getElementById('burn-parts').hidden && document.getElementById('burn-empty').hidden);
  assert.equal(await page.textContent('#burn-name'), 'BATES stack');
  for (const id of CHARTS) {
    await page.locator(`#${id} svg`).first().waitFor();
  }
  // The slider starts at the first snapshot of the burn.
  const first = await page.evaluate(() => pg.S.sim.snapshots[0].t.toFixed(2));
  assert.match(await page.textContent('#burn-time-label'), new RegExp(`^${first} s · web [\\d.]+ in · peak flux [\\d.]+ lb/in²·s$`));
  await crossSectionDrawnAt(page, first);
  assert.match(await page.textContent('#xs-legend'), /^Grain 1, [\d.]+ in from its head end\./);
  assert.deepEqual(await page.$$eval('#xs-grain option', (os) => os.map((o) => o.textContent)),
    ['Grain 1', 'Grain 2', 'Grain 3', 'Grain 4']);
  await session.assertDrawn(page.locator('#chart-thrust'), 'thrust-chart');
  await session.assertDrawn(page.locator('#xs-canvas'), 'cross-section-ignition');
  session.assertNoProblems();
});

test('the moment slider moves the labels, the charts\' marker and the burning surface to the end of the burn', async () => {
  const { page, session } = file;
  const burnTime = await page.evaluate(() => pg.S.sim.steps[pg.S.sim.steps.length - 1].t);
  const lastSnap = await page.evaluate(() => pg.S.sim.snapshots[pg.S.sim.snapshots.length - 1].t);
  const before = await page.locator('#xs-canvas').screenshot();
  await page.focus('#burn-time');
  await page.keyboard.press('End');
  const shown = lastSnap.toFixed(2);
  await waitForPage(page, 'the label at the last moment', (t) =>
    document.getElementById('burn-time-label').textContent.startsWith(t + ' s · web '), shown);
  await crossSectionDrawnAt(page, shown);
  assert.ok(lastSnap <= burnTime + 1e-9);
  const after = await page.locator('#xs-canvas').screenshot();
  assert.notDeepEqual(after, before, 'The burnt-back slice is drawn afresh.');
  await session.assertDrawn(page.locator('#xs-canvas'), 'cross-section-end');
  session.assertNoProblems();
});

test('another grain and a typed position cut the motor where asked', async () => {
  const { page } = file;
  await page.selectOption('#xs-grain', '2');
  await waitForPage(page, 'the cut in grain 3', () => /^Grain 3, /.test(document.getElementById('xs-legend').textContent) &&
    document.getElementById('xs-legend').textContent.includes('The outline is the core as cast'));
  await page.fill('#xs-z', '1');
  await waitForPage(page, 'the cut 1 in into grain 3', () =>
    document.getElementById('xs-legend').textContent.startsWith('Grain 3, 1.000 in from its head end.'));
  file.session.assertNoProblems();
});

test('the 3D burnback draws the motor at the chosen moment with WebGL', async () => {
  const { page, session } = file;
  // At the end of the burn nothing is left to draw; go back to ignition.
  await page.focus('#burn-time');
  await page.keyboard.press('Home');
  const first = await page.evaluate(() => pg.S.sim.snapshots[0].t.toFixed(2));
  await waitForPage(page, 'the 3D burnback at ignition', (t) =>
    document.getElementById('b3-time-label').textContent.startsWith(t + ' s · web '), first);
  await waitForPage(page, 'the 3D burnback drawn', () =>
    document.getElementById('b3-msg').textContent.startsWith('Scroll to zoom') && document.querySelector('#b3-view canvas'));
  await session.assertDrawn(page.locator('#b3-view canvas'), 'burnback-3d', { minColours: 8, minInk: 0.05 });
  session.assertNoProblems();
});

// Opens a template from the New dialog, then the Burn page on it.
async function openTemplateOnBurnPage(page, name) {
  await openTemplate(page, name);
  await page.click('nav.side button.nav[data-view="burn"]');
}

// Moves the Burn page's slider to `value` (0 to 1000) as a drag does.
async function moveTo(page, value) {
  await page.$eval('#burn-time', (slider, v) => {
    slider.value = String(v);
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, value);
}

// Waits until the 3D burnback has drawn the design on screen at the slider's moment.
async function burnbackDrawn(page) {
  await waitForPage(page, 'the 3D burnback of the design on screen', () => {
    const ready = pg.b3Ready('normal');
    return ready && ready.field && pg.B3.drawn && pg.B3.drawn.field === ready.field &&
      document.getElementById('b3-time').value === document.getElementById('burn-time').value &&
      document.getElementById('b3-msg').textContent.startsWith('Scroll to zoom');
  });
}

// Asserts that the whole motor is in the 3D view: what is drawn stays clear of
// every edge of the picture, and spans most of its width. The picture is taken
// until it shows that, for up to `waitMs`: the view moves at its next frames.
async function assertWholeMotorInView(page, what, waitMs = 10000) {
  const canvas = page.locator('#b3-view canvas');
  const deadline = Date.now() + waitMs;
  let box;
  let size;
  let whole = false;
  do {
    const png = decodePng(await canvas.screenshot());
    size = { width: png.width, height: png.height };
    box = inkBox(png);
    whole = Boolean(box) && box.left > 2 && box.top > 2 && box.right < png.width - 3 && box.bottom < png.height - 3 &&
      box.right - box.left > 0.6 * png.width;
  } while (!whole && Date.now() < deadline);
  assert.ok(whole, `${what}: the motor is not all in the ${size.width}×${size.height} view; it is drawn over ${JSON.stringify(box)}.`);
}

test('the 3D burnback keeps the whole motor in view from a star late in its burn to a taper with a finocyl, and Reset view frames it again', async () => {
  const { page, session } = file;
  await openTemplateOnBurnPage(page, 'Star');
  await moveTo(page, 850);
  await burnbackDrawn(page);
  await assertWholeMotorInView(page, 'The star late in its burn');

  // The new design comes in late in its burn too, and is framed as it comes;
  // at ignition, with all its propellant drawn, it fills the view.
  await openTemplateOnBurnPage(page, 'Taper + finocyl');
  await burnbackDrawn(page);
  await moveTo(page, 0);
  await burnbackDrawn(page);
  await assertWholeMotorInView(page, 'The taper with a finocyl');

  // Zoomed in toward one end, the motor runs off the view; Reset view brings it all back.
  const canvas = page.locator('#b3-view canvas');
  const frame = await canvas.boundingBox();
  await page.mouse.move(frame.x + frame.width * 0.8, frame.y + frame.height / 2);
  for (let i = 0; i < 6; i++) await page.mouse.wheel(0, -400);
  await waitForPage(page, 'the zoom to run the motor off the view', () => true);
  await page.click('#b3-reset');
  await assertWholeMotorInView(page, 'After Reset view');
  session.assertNoProblems();
});
