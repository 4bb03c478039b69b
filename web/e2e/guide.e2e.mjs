// The Erosive Burning guide drawer in the real page: opened from Help, every
// tab visited, a link between the guide's pages followed inside the drawer,
// the page beside it used while it is open, and Escape to close it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

let session;
let page;

sessionPerFile({
  ready: async (file) => {
    ({ session, page } = file);
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
  },
});

const bodyHeadings = () => page.evaluate(() => Array.from(document.querySelectorAll('#eb-drawer-body h3, #eb-drawer-body h4')).map((h) => h.textContent));
const selectedTab = () => page.evaluate(() => Array.from(document.querySelectorAll('#eb-drawer-tabs [role="tab"]')).filter((t) => t.getAttribute('aria-selected') === 'true').map((t) => t.id));

test('the guide opens beside the page, shows every tab, keeps its links inside, and closes on Escape', async () => {
  await page.click('nav.side button[data-view="help"]');
  await page.click('#eb-guide-open');
  await waitForPage(page, 'the drawer to open', () => !document.getElementById('eb-drawer').hidden && document.body.classList.contains('eb-drawer-open'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'eb-drawer-close');

  // Beside the page: fixed to the right edge, full height, at most 460 px wide.
  const box = await page.evaluate(() => {
    const r = document.getElementById('eb-drawer').getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, vw: window.innerWidth, vh: window.innerHeight };
  });
  assert.ok(Math.abs(box.right - box.vw) < 1 && box.top === 0 && Math.abs(box.bottom - box.vh) < 1, JSON.stringify(box));
  assert.ok(box.width <= 460 && box.width > 200, JSON.stringify(box));

  // The checklist: the method list comes from the program, the drawer follows
  // the Burn page's choice, M-MP, and the program answers its readiness one
  // row per input.
  await waitForPage(page, 'the checklist to answer', () => document.querySelector('#eb-drawer-body .eb-check'));
  const labels = await page.evaluate(() => Array.from(document.querySelectorAll('#eb-drawer-body .eb-check tr td:nth-child(2)')).map((td) => td.textContent));
  assert.deepEqual(labels, ['Propellant density', 'Burn-rate law', 'Characteristic velocity', 'Gas viscosity at chamber temperature',
    'Port mass flux', 'Port hydraulic diameter', 'Chamber pressure', 'Port Reynolds number',
    'Threshold of the corrected mass flux constant', 'Erosion coefficient constant', 'Mass-flux exponent constant', 'Reference Reynolds number constant', 'Reynolds exponent constant']);
  assert.match(await page.textContent('#eb-drawer-title'), /^M-MP — /);
  assert.deepEqual(await selectedTab(), ['eb-tab-checklist']);

  await page.click('#eb-tab-steps');
  assert.deepEqual(await selectedTab(), ['eb-tab-steps']);
  assert.deepEqual((await bodyHeadings()).map((h) => h.slice(0, 2)), ['Th', '1.', '2.', '3.', '4.', '5.']);
  const figure = await page.evaluate(() => {
    const svg = document.querySelector('#eb-drawer-body figure.eb-fig svg');
    return svg && { title: svg.querySelector('title').textContent, width: svg.getBoundingClientRect().width };
  });
  assert.match(figure.title, /^F2: REF-BATES-50/);
  assert.ok(figure.width > 200, 'the figure is drawn at the drawer\'s width');

  await page.click('#eb-tab-example');
  assert.deepEqual(await bodyHeadings(), ['Worked example']);
  await page.click('#eb-tab-trouble');
  assert.deepEqual(await bodyHeadings(), ['Reading the results', 'Why the methods disagree', 'Troubleshooting']);
  await page.click('#eb-tab-method');
  assert.deepEqual(await bodyHeadings(), ['What it models', 'When to use it, and when not', 'Parameters', 'Limitations', 'Citation']);

  // A link to another part of the guide opens it in the drawer, not in the window.
  await page.click('#eb-tab-steps');
  const url = page.url();
  await page.click('#eb-drawer-body a[data-eb-link="#what-you-cannot-yet-record"]');
  await waitForPage(page, 'the walkthrough page', () =>
    [...document.querySelectorAll('#eb-drawer-body h3, #eb-drawer-body h4')].some((h) => h.textContent === 'What you cannot yet record'));
  assert.equal(page.url(), url);
  assert.deepEqual(await selectedTab(), ['eb-tab-method']);

  // The page beside it stays usable while the drawer is open.
  await page.click('nav.side button[data-view="design"]');
  await waitForPage(page, 'the Design page', () => !document.getElementById('view-design').hidden);
  await page.fill('#motor-name', 'Guide open beside');
  assert.equal(await page.inputValue('#motor-name'), 'Guide open beside');
  assert.equal(await page.evaluate(() => document.getElementById('eb-drawer').hidden), false);

  await page.keyboard.press('Escape');
  await waitForPage(page, 'the drawer to close', () => document.getElementById('eb-drawer').hidden && !document.body.classList.contains('eb-drawer-open'));
  session.assertNoProblems();
});
