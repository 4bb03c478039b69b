// How long Predict takes on the page for the BATES template (or the one
// KETTERLY_SPEED_TEMPLATE names), from the click
// to the prediction's curves on the charts, over several clicks (Clear between
// them). Each click is split into the page before the request leaves, the
// native prediction with the transfer of its answer, reading the answer (the
// browser decoding the text, then JSON.parse) and the redraw up to the curves.
// The page's own share (before the request, reading and redraw) is bounded;
// the native prediction and the transfer depend on the build (the tests'
// program is sanitized, several times slower) and on the machine's load, so
// they are only reported. Measured with the Release program at a load average
// of about 15 on 8 cores: the page's share about 50 ms, the whole click to
// the curves about 150-200 ms.
import assert from 'node:assert/strict';
import { availableParallelism } from 'node:os';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { SPEED_TEMPLATE, openTemplate, waitForDesign, waitForResults } from './design-page.mjs';

// A generous bound on the median click: the page's share once took 300-1000
// ms, mostly number formats made anew for every label of the strips along the
// motor, then 100-175 ms with the strips drawn before the curves. On a machine
// of two cores the browser, the program and the test share them, so the bound
// is doubled there.
const PAGE_SHARE_MS = availableParallelism() >= 4 ? 200 : 400;
const CLICKS = 5;

const file = sessionPerFile({
  ready: async ({ page }) => {
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    if (SPEED_TEMPLATE !== 'BATES stack') await openTemplate(page, SPEED_TEMPLATE);
    await page.click('nav.side button.nav[data-view="burn"]');
    await waitForPage(page, 'the Burn page with its parts', () => !document.getElementById('burn-parts').hidden);
    await waitForPage(page, 'the method list', () => document.querySelectorAll('#eb-method option').length > 0);
  },
});

// Waits until what the page draws after the frame that shows a change (the
// parts below the charts, then the 3D view) is drawn, so that it does not
// fall into the next click's time.
async function waitForDrawnBelow(page, seq) {
  await waitForPage(page, 'the parts below the charts and the 3D view drawn', (s) => pg.BURN_BELOW.seq > s && pg.B3.frame === null, seq, 60000);
}

async function timeOneClick(page) {
  const seq = await page.evaluate(() => {
    const mark = { click: null, drawn: null, parseStart: null, parseEnd: null };
    window.predictSpeed = mark;
    document.getElementById('eb-predict').addEventListener('click', () => { mark.click = performance.now(); }, { capture: true, once: true });
    // The curves count as drawn when the thrust chart's legend names the prediction.
    new MutationObserver((_, observer) => {
      const named = [...document.querySelectorAll('#chart-thrust .chart-legend-item')].some((n) => n.textContent === 'Predicted: M-LR');
      if (named && mark.click !== null && pg.P.prediction && !pg.P.busy) {
        mark.drawn = performance.now();
        observer.disconnect();
      }
    }).observe(document.getElementById('chart-thrust'), { childList: true, subtree: true });
    // The answer is the only text of a megabyte or more the page parses.
    if (!window.predictSpeedParse) {
      window.predictSpeedParse = true;
      const parse = JSON.parse;
      JSON.parse = function timedParse(text, reviver) {
        if (typeof text !== 'string' || text.length < 1e6) return parse.call(this, text, reviver);
        const start = performance.now();
        const value = parse.call(this, text, reviver);
        const m = window.predictSpeed;
        if (m && m.parseStart === null) Object.assign(m, { parseStart: start, parseEnd: performance.now() });
        return value;
      };
    }
    performance.clearResourceTimings();
    return pg.BURN_BELOW.seq;
  });
  await page.click('#eb-predict');
  await waitForPage(page, 'the prediction on the charts', () => window.predictSpeed.drawn !== null, undefined, 60000);
  const t = await page.evaluate(() => {
    const call = performance.getEntriesByType('resource').find((e) => /\/invoke\/predict_erosive\b/.test(e.name));
    return { ...window.predictSpeed, start: call ? call.startTime : null, end: call ? call.responseEnd : null, bytes: call ? call.decodedBodySize : null };
  });
  assert.ok(t.start !== null && t.end !== null, 'the prediction was asked for over serve mode');
  assert.ok(t.parseStart !== null && t.parseStart >= t.end && t.parseEnd <= t.drawn, 'the answer was parsed between its arrival and the curves');
  await waitForDrawnBelow(page, seq);
  const cleared = await page.evaluate(() => pg.BURN_BELOW.seq);
  await page.click('#eb-clear');
  await waitForPage(page, 'the prediction cleared', () => pg.P.prediction === null && !pg.P.busy);
  await waitForDrawnBelow(page, cleared);
  return {
    total: t.drawn - t.click,
    before: t.start - t.click,
    native: t.end - t.start,
    reading: t.parseEnd - t.end,
    parse: t.parseEnd - t.parseStart,
    redraw: t.drawn - t.parseEnd,
    bytes: t.bytes,
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

test(`Predict on the ${SPEED_TEMPLATE} template draws its curves soon after the answer arrives`, async () => {
  const { page, session } = file;
  await page.selectOption('#eb-method', 'M-LR');
  await waitForPage(page, 'the method taken', () => pg.P.method === 'M-LR' && !pg.P.busy);
  const clicks = [];
  for (let k = 0; k < CLICKS; k++) clicks.push(await timeOneClick(page));
  const m = Object.fromEntries(['total', 'before', 'native', 'reading', 'parse', 'redraw'].map((key) => [key, Math.round(median(clicks.map((c) => c[key])))]));
  const share = median(clicks.map((c) => c.before + c.reading + c.redraw));
  const message = `${SPEED_TEMPLATE}: median of ${CLICKS} clicks: click to curves ${m.total} ms: page ${m.before} ms before the request, ` +
    `native and transfer ${m.native} ms (${clicks[0].bytes} bytes), reading the answer ${m.reading} ms (of which JSON.parse ${m.parse} ms), ` +
    `redraw ${m.redraw} ms; the page's share ${Math.round(share)} ms (each click: ${clicks.map((c) => Math.round(c.total)).join(', ')} ms)`;
  console.log(message);
  assert.ok(share < PAGE_SHARE_MS, message);
  session.assertNoProblems();
});
