// How soon the results follow a keystroke with the 3D model on screen: the
// tiles are drawn first and the model rebuilt after them, so the time from a
// keystroke to new tiles is the typing pause, the native simulation and the
// tiles' own drawing, never the model's rebuild. The page's share of the
// 250 ms is what is left once the native round trip is taken out: at most
// 220 ms, leaving 30 ms for the native answer of a release build (a sanitizer
// build on a busy machine answers far slower, which the figures printed show).
// On the BATES template, or on the one KETTERLY_SPEED_TEMPLATE names.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { SPEED_TEMPLATE, openTemplate, waitForDesign, waitForResults } from './design-page.mjs';

const EDITS = 5;
const PAGE_SHARE_MS = 220;

const file = sessionPerFile();

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Notes in the page, by its own clock: each edit typed, each redraw of the
// tiles once the Results card is no longer stale, each `simulate` call's start
// and answer, and each model the viewer is handed.
function watchPage() {
  const seen = { keys: [], tiles: [], calls: [], sims: [], models: [] };
  window.__seen = seen;
  document.addEventListener('input', () => seen.keys.push(performance.now()), true);
  const card = document.getElementById('results-card');
  new MutationObserver(() => {
    if (!card.classList.contains('stale')) seen.tiles.push(performance.now());
  }).observe(document.getElementById('tiles'), { childList: true, subtree: true, characterData: true });
  // Each command is a request to the program: a simulate call runs from its
  // request until the bridge has read the answer, before the page goes on.
  const send = XMLHttpRequest.prototype.send;
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    this.simulate = /\/invoke\/simulate$/.test(url);
    return open.call(this, method, url, ...rest);
  };
  XMLHttpRequest.prototype.send = function (...args) {
    if (this.simulate) {
      const started = performance.now();
      seen.calls.push(started);
      const read = this.onload;
      this.onload = function (...event) {
        read.apply(this, event);
        seen.sims.push({ started, answered: performance.now() });
      };
    }
    return send.apply(this, args);
  };
  const show = pg.Viewer.show;
  pg.Viewer.show = (...args) => {
    seen.models.push(performance.now());
    return show(...args);
  };
}

test('the result tiles follow a keystroke with only the typing pause and the native answer between them, the 3D model on screen', async () => {
  const { page, session } = file;
  await waitForDesign(page, 'BATES stack');
  await waitForResults(page);
  if (SPEED_TEMPLATE !== 'BATES stack') await openTemplate(page, SPEED_TEMPLATE);
  await waitForPage(page, 'the model drawn', () => document.getElementById('viewer-msg').textContent.startsWith('Drag to turn'));
  await page.evaluate(watchPage);
  const onScreen = await page.$eval('#viewer', (box) => {
    box.scrollIntoView({ block: 'center' });
    const r = box.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight;
  });
  assert.ok(onScreen, 'The model is on screen while typing.');

  // The first core diameter (1.125 in on the BATES template): each keystroke
  // is one edit (1.125 → 1.1256 → 1.125 → 1.1257 → …).
  const core = page.locator('#grain-list input[aria-label="Core diameter"]').first();
  await core.click();
  await page.keyboard.press('End');
  const latencies = [];
  const natives = [];
  const pauses = [];
  const draws = [];
  for (let i = 0; i < EDITS; i++) {
    await page.keyboard.press(i % 2 === 0 ? String(6 + (i % 3)) : 'Backspace');
    const timing = await waitForPage(page, 'the tiles and then the model to follow the keystroke', (n) => {
      const seen = window.__seen;
      const key = seen.keys[n];
      const tiles = seen.tiles.find((t) => t > key);
      const model = seen.models.find((t) => t > key);
      const sim = seen.sims.find((s) => s.started > key);
      return key !== undefined && tiles && model && sim
        ? { latency: tiles - key, native: sim.answered - sim.started, pause: sim.started - key, draw: tiles - sim.answered, modelAfter: model - tiles,
            calls: seen.calls.filter((t) => t > key).length }
        : null;
    }, i).then((handle) => handle.jsonValue());
    assert.ok(timing.modelAfter >= 0, 'The model is rebuilt after the tiles are drawn.');
    assert.equal(timing.calls, 1, 'One keystroke sends one simulation.');
    latencies.push(timing.latency);
    natives.push(timing.native);
    pauses.push(timing.pause);
    draws.push(timing.draw);
  }
  const list = (values) => values.map((ms) => ms.toFixed(0)).join(', ');
  const pageShare = median(latencies.map((ms, i) => ms - natives[i]));
  console.log(`${SPEED_TEMPLATE}: keystroke to tiles: median ${median(latencies).toFixed(0)} ms (${list(latencies)}); of it the native simulate ` +
    `round trip, median ${median(natives).toFixed(0)} ms (${list(natives)}); the page's own share, median ${pageShare.toFixed(0)} ms, ` +
    `is the typing pause (${list(pauses)} ms from the keystroke to the call) and the drawing (${list(draws)} ms from the answer to the tiles).`);
  assert.ok(pageShare < PAGE_SHARE_MS, `The page's own share of keystroke to tiles is ${pageShare.toFixed(0)} ms ` +
    `(keystroke to tiles ${list(latencies)} ms, native ${list(natives)} ms).`);
  session.assertNoProblems();
});
