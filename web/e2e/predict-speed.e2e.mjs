// How long Predict takes on the page for the BATES template, from the click
// to the prediction's curves on the charts. The page's own share (before the
// request leaves and after the whole answer is in) is bounded; the native
// prediction and the transfer between them depend on the build (the tests'
// program is sanitized, several times slower) and on the machine's load, so
// they are only reported. Measured with the Release program at a load average
// of about 15 on 8 cores: the page's share 60-90 ms, the whole click to the
// curves about 300 ms.
import assert from 'node:assert/strict';
import { availableParallelism } from 'node:os';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

// A generous bound: the page's share once took 300-1000 ms, mostly number
// formats made anew for every label of the strips along the motor. On a
// machine of two cores the browser, the program and the test share them, so
// the bound is doubled there.
const PAGE_SHARE_MS = availableParallelism() >= 4 ? 300 : 600;

const file = sessionPerFile({
  ready: async ({ page }) => {
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.click('nav.side button.nav[data-view="burn"]');
    await waitForPage(page, 'the Burn page with its parts', () => !document.getElementById('burn-parts').hidden);
    await waitForPage(page, 'the method list', () => document.querySelectorAll('#eb-method option').length > 0);
  },
});

test('Predict on the BATES template draws its curves soon after the answer arrives', async () => {
  const { page, session } = file;
  await page.selectOption('#eb-method', 'M-LR');
  await waitForPage(page, 'the method taken', () => P.method === 'M-LR' && !P.busy);
  await page.evaluate(() => {
    const mark = { click: null, drawn: null };
    window.predictSpeed = mark;
    document.getElementById('eb-predict').addEventListener('click', () => { mark.click = performance.now(); }, { capture: true, once: true });
    // The curves count as drawn when the thrust chart's legend names the prediction.
    new MutationObserver((_, observer) => {
      const named = [...document.querySelectorAll('#chart-thrust .chart-legend-item')].some((n) => n.textContent === 'Predicted: M-LR');
      if (named && mark.click !== null && P.prediction && !P.busy) {
        mark.drawn = performance.now();
        observer.disconnect();
      }
    }).observe(document.getElementById('chart-thrust'), { childList: true, subtree: true });
    performance.clearResourceTimings();
  });
  await page.click('#eb-predict');
  await waitForPage(page, 'the prediction on the charts', () => window.predictSpeed.drawn !== null, undefined, 60000);
  const times = await page.evaluate(() => {
    const call = performance.getEntriesByType('resource').find((e) => /\/invoke\/predict_erosive\b/.test(e.name));
    const { click, drawn } = window.predictSpeed;
    return { click, drawn, start: call ? call.startTime : null, end: call ? call.responseEnd : null, bytes: call ? call.encodedBodySize : null };
  });
  assert.ok(times.start !== null && times.end !== null, 'the prediction was asked for over serve mode');
  const before = times.start - times.click;
  const after = times.drawn - times.end;
  const message = `click to curves ${Math.round(times.drawn - times.click)} ms: page ${Math.round(before)} ms before the request, ` +
    `native and transfer ${Math.round(times.end - times.start)} ms (${times.bytes} bytes), page ${Math.round(after)} ms after the answer`;
  console.log(message);
  assert.ok(before + after < PAGE_SHARE_MS, message);
  session.assertNoProblems();
});
