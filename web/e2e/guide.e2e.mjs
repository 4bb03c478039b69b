// The Erosive Burning guide drawer in the real page: opened from Help, every
// tab visited, a link between the guide's pages followed inside the drawer,
// the page beside it used while it is open, and Escape to close it; then every
// method's pages in imperial, with no SI unit left, and in SI as written.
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

// Everything the drawer's body shows a reader, the figures' titles,
// descriptions and labels included.
const bodyText = () => page.evaluate(() => document.getElementById('eb-drawer-body').textContent);
const tableRows = () => page.evaluate(() => Array.from(document.querySelectorAll('#eb-drawer-body table.eb-table tr'))
  .map((tr) => Array.from(tr.children).map((cell) => cell.textContent)));
// An SI unit, a quantity left marked, or words that only fit SI.
const SI_LEFT = /\bmm\b|\d m\b|µm|MPa|\bkg\b|kg\/|m³|Pa·s|J\/\(|W\/\(|\d K\b|m\/s|°C|millimetre|[{}]/;

async function showTab(tab) {
  await page.click('#eb-tab-' + tab);
  await waitForPage(page, `the ${tab} tab`, (id) => document.getElementById('eb-tab-' + id).getAttribute('aria-selected') === 'true', tab);
}

// The drawer on every computing method, in one unit system: the text of each
// tab with the method's code, and the Method tab's tables.
async function readGuide(units) {
  await page.selectOption('#unit-system', units);
  await page.click('nav.side button[data-view="burn"]');
  const codes = await page.$$eval('#eb-method option', (options) => options.map((o) => o.value));
  const read = {};
  for (const code of codes) {
    await page.selectOption('#eb-method', code);
    await page.click('#eb-help-method');
    await waitForPage(page, `the guide on ${code}`, (c) => document.getElementById('eb-drawer-title').textContent.startsWith(c + ' — '), code);
    for (const tab of ['steps', 'example', 'method', 'trouble']) {
      await showTab(tab);
      read[code + ' ' + tab] = await bodyText();
      if (tab === 'method') read[code + ' tables'] = await tableRows();
    }
    await page.keyboard.press('Escape');
  }
  return read;
}

test('in imperial the guide\'s steps, examples and methods hold no SI unit, and their examples still work out', async () => {
  const read = await readGuide('imperial');
  assert.deepEqual(Object.keys(read).filter((k) => k.endsWith(' steps')).map((k) => k.split(' ')[0]), ['M-SRV', 'M-LR', 'M-KG', 'M-MP', 'M-MA', 'M-TL']);
  for (const [where, text] of Object.entries(read)) {
    if (typeof text === 'string') assert.doesNotMatch(text, SI_LEFT, where);
  }
  const phrases = [
    ['M-SRV steps', ['grain 3.54 in', 'gap 0.118 in', 'stack 7.2 in', 'aft flux below 1.0 lb/in²·s', '3 × 3.238 in, core Ø0.571, gaps 0.118 in',
      'distance from the head end, in', 'port mass flux G, 0 to 3.56 lb/in²·s', 'stays below 1.00 lb/in²·s']],
    ['M-SRV example', ['a (in/s at the reference pressure)', 'ρp (lb/in³)', 'c* (ft/s)']],
    ['M-LR example', ['T_i 77 °F', 'ρp 0.0614 lb/in³', 'At G = 1.42 lb/in²·s, D_h = 1.18 in, r0 = 0.315 in/s and β = 53 the solve settles in five steps at r ≈ 0.45539 in/s: ε ≈ 1.4459.']],
    ['M-LR method', ['180 °F more surface temperature lowers ε - 1 by about 13%']],
    ['M-MP example', ['the mass burning flux is 0.0256 lb/in²·s', 'At G = 2.13 lb/in²·s, g ≈ 69.05 and ε ≈ 1.2855.']],
    ['M-MA example', ['L = 23.6 in', 'h0 ≈ 1,092 BTU/h·ft²·°F and ε ≈ 1.1013']],
    ['M-MA method', ['0.00394 in takes ε from about 1.35 to 2.49 at 870 psi']],
    ['M-TL example', ['With G_th = 0.427 lb/in²·s and k_G = 0.703 in²·s/lb: at G = 0.427 the ratio is exactly 1; at G = 0.569 it is 1.1']],
  ];
  for (const [where, wanted] of phrases) for (const phrase of wanted) assert.ok(read[where].includes(phrase), `${where}: ${phrase}`);
  assert.deepEqual(read['M-TL tables'].slice(1).map((row) => row.slice(0, 3)), [['G_th', 'lb/in²·s', '0.142 to 7.11'], ['k_G', 'in²·s/lb', '0 to 7.03']]);
  // The M-TL example works out as shown: ε = 1 + k_G (G - G_th).
  const [, gth, kg, g] = /G_th = ([\d.]+) lb\/in²·s and k_G = ([\d.]+) in²·s\/lb: .* at G = ([\d.]+) it is 1\.1;/.exec(read['M-TL example']).map(Number);
  assert.ok(Math.abs(1 + kg * (g - gth) - 1.1) < 0.001, `${gth} ${kg} ${g}`);
  session.assertNoProblems();
});

test('in SI the guide shows the numbers it was written with', async () => {
  const read = await readGuide('si');
  const phrases = [
    ['M-SRV steps', ['grain 90 mm', 'gap 3 mm', 'stack 183 mm', 'core Ø30', 'aft flux below 700 kg/(m²·s)', '3 × 82.25 mm, core Ø14.5, gaps 3 mm',
      'distance from the head end, mm', 'port mass flux G, 0 to 2,500 kg/(m²·s)', 'stays below 700 kg/m²·s']],
    ['M-SRV example', ['a (mm/s at the reference pressure)', 'ρp (kg/m³)', 'c* (m/s)']],
    ['M-LR example', ['With cp 2,000 J/(kg·K), μ 8e-5 Pa·s, Pr 0.7, T_f 2,800 K, T_s 800 K, T_i 298.15 K, c_s 1,300 J/(kg·K) and ρp 1,700 kg/m³, α ≈ 1.99697e-5. At G = 1,000 kg/(m²·s), D_h = 0.03 m, r0 = 8 mm/s and β = 53 the solve settles in five steps at r ≈ 11.567 mm/s: ε ≈ 1.4459.']],
    ['M-LR method', ['100 K more surface temperature lowers ε - 1 by about 13%']],
    ['M-MP example', ['With ρp 1,800 kg/m³, r0 = 10 mm/s, D_h = 0.02 m and μ = 8e-5 Pa·s: the mass burning flux is 18 kg/(m²·s) and Re0 = 4,500.']],
    ['M-MA example', ['h0 ≈ 6,202 W/(m²·K) and ε ≈ 1.1013']],
    ['M-MA method', ['100 µm takes ε from about 1.35 to 2.49 at 6 MPa and 2,000 kg/m²·s.']],
    ['M-TL example', ['With G_th = 300 kg/(m²·s) and k_G = 0.001 m²·s/kg: at G = 300 the ratio is exactly 1; at G = 400 it is 1.1; at any G below 300 it is 1.']],
  ];
  for (const [where, wanted] of phrases) for (const phrase of wanted) assert.ok(read[where].includes(phrase), `${where}: ${phrase}`);
  assert.deepEqual(read['M-TL tables'].slice(1).map((row) => row.slice(0, 3)), [['G_th', 'kg/(m²·s)', '100 to 5,000'], ['k_G', 'm²·s/kg', '0 to 0.01']]);
  for (const [where, text] of Object.entries(read)) if (typeof text === 'string') assert.doesNotMatch(text, /[{}]/, where);
  session.assertNoProblems();
});
