// How soon the results follow a keystroke with the 3D model on screen: the
// tiles are drawn first and the model rebuilt after them, so the time from a
// keystroke to new tiles is the typing pause, the native simulation and the
// tiles' own drawing, never the model's rebuild.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const EDITS = 5;
const LIMIT_MS = 250;

const file = sessionPerFile();

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Notes in the page, by its own clock: each keystroke, each redraw of the
// tiles once the Results card is no longer stale, each `simulate` call's start
// and answer, and each model the viewer is handed.
function watchPage() {
  const seen = { keys: [], tiles: [], sims: [], models: [] };
  window.__seen = seen;
  document.addEventListener('keydown', () => seen.keys.push(performance.now()), true);
  const card = document.getElementById('results-card');
  new MutationObserver(() => {
    if (!card.classList.contains('stale')) seen.tiles.push(performance.now());
  }).observe(document.getElementById('tiles'), { childList: true, subtree: true, characterData: true });
  const invoke = window.ketterly.invoke.bind(window.ketterly);
  window.ketterly.invoke = (name, args) => {
    const started = performance.now();
    const answer = invoke(name, args);
    if (name === 'simulate') {
      const done = () => seen.sims.push({ started, answered: performance.now() });
      answer.then(done, done);
    }
    return answer;
  };
  const show = window.Viewer.show;
  window.Viewer.show = (...args) => {
    seen.models.push(performance.now());
    return show(...args);
  };
}

test('the result tiles follow a keystroke within 250 ms with the 3D model on screen', async () => {
  const { page, session } = file;
  await waitForDesign(page, 'BATES stack');
  await waitForResults(page);
  await waitForPage(page, 'the model drawn', () => document.getElementById('viewer-msg').textContent.startsWith('Drag to turn'));
  await page.evaluate(watchPage);
  const onScreen = await page.$eval('#viewer', (box) => {
    box.scrollIntoView({ block: 'center' });
    const r = box.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight;
  });
  assert.ok(onScreen, 'The model is on screen while typing.');

  // The core diameter, 1.125 in: each keystroke is one edit (1.125 → 1.12 → 1.127 → 1.12 → …).
  const core = page.locator('#grain-list input[aria-label="Core diameter"]').first();
  await core.click();
  await page.keyboard.press('End');
  const latencies = [];
  const natives = [];
  for (let i = 0; i < EDITS; i++) {
    await page.keyboard.press(i % 2 === 0 ? 'Backspace' : String(6 + (i % 3)));
    const timing = await waitForPage(page, 'the tiles and then the model to follow the keystroke', (n) => {
      const seen = window.__seen;
      const key = seen.keys[n];
      const tiles = seen.tiles.find((t) => t > key);
      const model = seen.models.find((t) => t > key);
      const sim = seen.sims.find((s) => s.started > key);
      return key !== undefined && tiles && model && sim ? { latency: tiles - key, native: sim.answered - sim.started, modelAfter: model - tiles } : null;
    }, i).then((handle) => handle.jsonValue());
    assert.ok(timing.modelAfter >= 0, 'The model is rebuilt after the tiles are drawn.');
    latencies.push(timing.latency);
    natives.push(timing.native);
  }
  const typical = median(latencies);
  console.log(`Keystroke to tiles: median ${typical.toFixed(0)} ms (${latencies.map((ms) => ms.toFixed(0)).join(', ')}); ` +
    `of it the native simulate round trip, median ${median(natives).toFixed(0)} ms, and the 180 ms typing pause.`);
  assert.ok(typical < LIMIT_MS, `The tiles took ${typical.toFixed(0)} ms after a keystroke (median of ${latencies.map((ms) => ms.toFixed(0)).join(', ')} ms).`);
  session.assertNoProblems();
});
