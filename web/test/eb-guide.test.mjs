import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';

const GUIDE = ['units.js', 'format.js', 'eb-figures.js', 'eb-guide-pages.js', 'erosive-inputs.js', 'eb-guide.js'];
const guide = () => loadScripts(GUIDE).get;

// A stand-in figure table, so the expectations do not carry whole drawings.
const withFigure = () => {
  const get = guide();
  get('EB_FIGURES.tiny = "<svg>t</svg>"');
  return get;
};

test('the renderer draws each block the guide uses', () => {
  const get = withFigure();
  const md = (text) => get(`renderMarkdown(${JSON.stringify(text)})`);
  const cases = [
    ['a figure line that is known', '![A *small* one](figures/tiny.svg)', '<figure class="help-fig eb-fig"><svg>t</svg><figcaption>A <em>small</em> one</figcaption></figure>'],
    ['a figure line that is unknown is dropped', 'before\n![Gone](figures/none.svg)\nafter', '<p>before</p><p>after</p>'],
    ['a figure line with text after it is a paragraph', '![A](figures/tiny.svg) and more', '<p>!A and more</p>'],
    ['a figure name with a dot is no figure', '![A](figures/ti.ny.svg)', '<p>!A</p>'],
    ['a code block escapes & and <, nothing else', 'text\n```\na < b && *c* > d\n[x](y.md)\n```\nnext', '<p>text</p><pre><code>a &lt; b &amp;&amp; *c* > d\n[x](y.md)</code></pre><p>next</p>'],
    ['a code block without its end runs to the end', '```\nx\ny', '<pre><code>x\ny</code></pre>'],
    ['one "#" is a third-level heading', '# Top', '<h3>Top</h3>'],
    ['four "#" a sixth-level one', '#### Deep', '<h6>Deep</h6>'],
    ['five "#" is text', '##### Five', '<p>##### Five</p>'],
    ['"#" without a space is text', '#tag', '<p>#tag</p>'],
    ['a heading ends the paragraph', 'one\n## Two\nthree', '<p>one</p><h4>Two</h4><p>three</p>'],
    ['a rule, spaces around allowed', 'a\n  -----  \nb', '<p>a</p><hr><p>b</p>'],
    ['a block quote is rendered by the same rules', '> **Note**\n>\n> - one\n> - two\nafter', '<blockquote><p><strong>Note</strong></p><ul><li>one</li><li>two</li></ul></blockquote><p>after</p>'],
    ['a block quote inside a block quote', '> outer\n>> inner', '<blockquote><p>outer</p><blockquote><p>inner</p></blockquote></blockquote>'],
    ['a table skips its separator line', '| A | *B* |\n|---|:-:|\n| 1 | `x|` |', '<table class="eb-table"><thead><tr><th>A</th><th><em>B</em></th></tr></thead><tbody><tr><td>1</td><td>`x</td><td>`</td></tr></tbody></table>'],
    ['a table without separator keeps its second line', '  | A |\n  | 1 |', '<table class="eb-table"><thead><tr><th>A</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>'],
    ['an unordered list with a continuation', '- one\n  more\n* two\nafter', '<ul><li>one more</li><li>two</li></ul><p>after</p>'],
    ['an ordered list from its first marker', '1. one\n- two\n10. three', '<ol><li>one</li><li>two</li><li>three</li></ol>'],
    ['a list ends at an empty line', '- a\n\n- b', '<ul><li>a</li></ul><ul><li>b</li></ul>'],
    ['a paragraph joins trimmed lines', '  one  \n two\n\nthree', '<p>one two</p><p>three</p>'],
    ['nothing gives nothing', '', ''],
  ];
  for (const [what, text, want] of cases) assert.equal(md(text), want, what);
});

test('the inline rules run in their order', () => {
  const get = guide();
  const inline = (text) => get(`mdInline(${JSON.stringify(text)})`);
  const cases = [
    ['& < > are escaped', 'a & b < c > d', 'a &amp; b &lt; c &gt; d'],
    ['backticks protect asterisks and brackets', 'see `*a* and [b](c.md)` here', 'see <code>*a* and [b](c.md)</code> here'],
    ['backticks keep their text escaped', '`a<b`', '<code>a&lt;b</code>'],
    ['bold before italic', '**bold** and *it*', '<strong>bold</strong> and <em>it</em>'],
    ['a lone asterisk stays', '2 * 3 and **b**', '2 * 3 and <strong>b</strong>'],
    ['a page link stays in the guide', '[M-LR](eb-method-lr.md)', '<a href="#" class="eb-link" data-eb-link="eb-method-lr.md">M-LR</a>'],
    ['a place link stays in the guide', '[below](#safety)', '<a href="#" class="eb-link" data-eb-link="#safety">below</a>'],
    ['a web link goes outside, without referrer', '[site](https://example.org/a)', '<a href="https://example.org/a" class="eb-out" target="_blank" rel="noreferrer noopener">site</a>'],
    ['any other scheme is left as its label', '[run](javascript:void0)', 'run'],
    ['a label may be styled', '[**M-MP**](eb-method-mp.md)', '<a href="#" class="eb-link" data-eb-link="eb-method-mp.md"><strong>M-MP</strong></a>'],
  ];
  for (const [what, text, want] of cases) assert.equal(inline(text), want, what);
});

test('the guide sends the user to the fit button by the label it carries for a calibration', () => {
  const get = guide();
  const pages = plain(get('EB_HELP'));
  const steps = get('ebSection("from-test-stand-to-prediction", ["4."])');
  const cases = [
    ['the walkthrough\'s fourth step', steps],
    ['M-TL\'s way to its parameters', get('ebSection("eb-method-tl", ["How to get the parameters"])')],
    ['the model constants\' calibration', get('ebSection("fields/model-constants", ["How to get a calibration"])')],
  ];
  for (const [where, text] of cases) assert.match(text, /press Calibrate from tests… on the Burn page/, where);
  for (const [id, text] of Object.entries(pages)) assert.ok(!/Fit from tests/.test(text), id + ' names a button that does not exist');
});

test('sections come out in the page\'s order, matched by lower-cased prefix', () => {
  const get = guide();
  get('EB_HELP["t-page"] = "# Title\\nintro\\n## Alpha one\\na\\n### alpha sub\\nb\\n## Beta\\nc\\n## Gamma\\nd\\n#### Not a section\\ne"');
  const section = (id, wanted) => get(`ebSection(${JSON.stringify(id)}, ${JSON.stringify(wanted)})`);
  assert.equal(section('t-page', ['GAMMA', 'alpha']), '## Alpha one\na\n### alpha sub\nb\n## Gamma\nd\n#### Not a section\ne');
  assert.equal(section('t-page', ['Beta']), '## Beta\nc');
  assert.equal(section('t-page', ['Delta']), '');
  assert.equal(section('no-such-page', ['Alpha']), '');
  assert.equal(get('ebHelpPage("no-such-page")'), '');
});

test('the guide holds its ten pages with their sections in order', () => {
  const get = guide();
  const pages = plain(get('EB_HELP'));
  const headings = (id, level) => pages[id].split('\n').filter((l) => l.startsWith('#'.repeat(level) + ' ')).map((l) => l.slice(level + 1));
  assert.deepEqual(Object.keys(pages), ['README', 'from-test-stand-to-prediction', 'eb-method-srv', 'eb-method-lr', 'eb-method-kg', 'eb-method-mp', 'eb-method-ma', 'eb-method-tl', 'fields/model-constants', 'fields/computed-at-prediction', 'fields/T_initial']);
  assert.deepEqual(headings('README', 1), ['Erosive Burning Guide — Ketterly\'s chapter']);
  const want = {
    README: ['The methods Ketterly can compute', 'Glossary', 'Safety'],
    'from-test-stand-to-prediction': ['The short version', '1. Fit the burn law from low-flux firings — Tamsel, then Ombrant', '2. Give the propellant what the method needs — Ombrant', '3. Predict — Ketterly', '4. Fit erosive parameters, if a correlation is not enough — Tamsel, then Ketterly, then Ombrant', '5. Predict again, and compare', 'What is not modelled', 'What you cannot yet record', 'When the three apps disagree'],
    'eb-method-srv': ['What it models', 'When to use it', 'Required inputs', 'Citation'],
    'eb-method-mp': ['What it models', 'When to use it, and when not', 'Required inputs', 'Parameters', 'Worked example', 'Limitations', 'Citation', 'Reading the results', 'Why the methods disagree', 'Troubleshooting'],
    'eb-method-ma': ['What it models', 'When to use it, and when not', 'Required inputs', 'Parameters', 'Worked example', 'Limitations', 'Citation', 'Reading the results', 'Troubleshooting'],
    'eb-method-kg': ['Why it is here but does not run', 'What it models, as far as is known without the papers', 'Provisional required inputs', 'Validity', 'Parameters', 'Worked example', 'What to use instead', 'Citation', 'Troubleshooting'],
    'eb-method-tl': ['What it models', 'When to use it, and when not', 'Required inputs', 'Parameters — both fitted, neither optional', 'How to get the parameters', 'Worked example', 'Limitations', 'Citation', 'Reading the results', 'Why the methods disagree', 'Troubleshooting'],
    'fields/T_initial': ['What it is', 'Why this model needs it', 'How to determine it', 'Valid values', 'Units', 'Where it is entered', 'How sensitive the result is', 'Example', 'Common mistakes', 'Figures'],
  };
  for (const [id, sections] of Object.entries(want)) assert.deepEqual(headings(id, 2), sections, id);
  const lr = headings('eb-method-lr', 2);
  assert.deepEqual(lr.filter((h) => !/^Do not fit a and n/.test(h)), ['What it models', 'When to use it, and when not', 'Required inputs', 'Parameters', 'Worked example', 'Limitations', 'Citation', 'Reading the results', 'Why the methods disagree', 'Troubleshooting']);
  assert.equal(lr.indexOf('Limitations') - lr.indexOf('Worked example'), 2, 'the section on a and n sits between the example and the limitations');
  const constants = headings('fields/model-constants', 2);
  assert.deepEqual([constants[0], constants[1], ...constants.slice(-2)], ['What they are', 'The six policies', 'How to get a calibration', 'Common mistakes']);
  assert.deepEqual(constants.slice(2, 6).map((h) => h.split(':')[0]), ['M-LR', 'M-TL', 'M-MP', 'M-MA']);
  assert.deepEqual(headings('fields/computed-at-prediction', 2).slice(-2), ['Common mistakes', 'Figures']);
  // The notice under the title: research-only pages, King's, none on the control.
  const notice = (id) => pages[id].split('\n').find((l) => l.trim() && !l.startsWith('# '));
  for (const id of ['eb-method-lr', 'eb-method-mp', 'eb-method-ma', 'eb-method-tl']) {
    assert.match(notice(id), /^> Research only\. This method's citation has not been checked against (its|a) source paper/, id);
  }
  assert.match(notice('eb-method-kg'), /^> Ketterly computes nothing for this method/);
  assert.ok(!pages['eb-method-srv'].includes('\n>'), 'the control carries no notice');
  // Every guide link of every page leads to a page or a heading.
  const slug = (t) => t.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  for (const [id, text] of Object.entries(pages)) {
    for (const [, target] of text.matchAll(/\]\(([^)\s]+)\)/g)) {
      if (target.startsWith('figures/')) continue;
      const name = target.replace(/^#/, '').replace(/\.md$/, '');
      const found = name in pages || Object.values(pages).some((p) => p.split('\n').some((l) => /^#+ /.test(l) && slug(l.replace(/^#+ /, '')) === name));
      assert.ok(found, `${id} links to ${target}`);
    }
  }
});

test('the four figures are 760 wide, each with a title and a description, and every figure line finds one', () => {
  const get = guide();
  const figures = plain(get('EB_FIGURES'));
  assert.deepEqual(Object.keys(figures), ['F2-ref-bates-50', 'F3-ref-eb-50-hi', 'F7-flux-and-eps-along-the-port', 'F8-eps-against-flux']);
  for (const [name, svg] of Object.entries(figures)) {
    assert.match(svg, /^<svg [^>]*viewBox="0 0 760 \d+"[^>]*role="img"[^>]*aria-labelledby="(\S+) (\S+)"/, name);
    const [, titleId, descId] = /aria-labelledby="(\S+) (\S+)"/.exec(svg);
    assert.match(svg, new RegExp(`<title id="${titleId}">[^<]{10,}</title><desc id="${descId}">[^<]{40,}</desc>`), name);
  }
  const pages = plain(get('EB_HELP'));
  const lines = Object.values(pages).flatMap((p) => p.split('\n')).filter((l) => l.startsWith('!['));
  for (const line of lines) assert.match(get(`renderMarkdown(${JSON.stringify(line)})`), /^<figure class="help-fig eb-fig"><svg/, line);
  const walk = pages['from-test-stand-to-prediction'];
  const at = (s) => walk.indexOf(s);
  assert.ok(at('## 1.') < at('figures/F2-') && at('figures/F2-') < at('## 2.'), 'F2 ends step 1');
  assert.ok(at('## 3.') < at('figures/F7-') && at('figures/F7-') < at('## 4.'), 'F7 in step 3');
  assert.ok(at('## 4.') < at('figures/F3-') && at('figures/F3-') < at('## 5.'), 'F3 in step 4');
});

// What a figure says to the reader: its title, description and labels.
function figureWords(svg) {
  return [...svg.matchAll(/<(title|desc|text)[^>]*>([^<]*)</g)].map((m) => m[2]);
}

// A label and where it stands along its axis.
function labelsAt(svg, y) {
  return [...svg.matchAll(new RegExp(`<text x="([\\d.]+)" y="${y}"[^>]*>([^<]*)<`, 'g'))].map((m) => [Number(m[1]), m[2]]);
}

test('the figures name their quantities in the chosen units and label their axes at round numbers of it', () => {
  const si = plain(loadScripts(GUIDE, { storage: { 'ketterly-units': 'si' } }).get('EB_FIGURES'));
  const imperial = plain(loadScripts(GUIDE).get('EB_FIGURES'));
  const cases = [
    ['F2-ref-bates-50', ['grain 90 mm', 'gap 3 mm', 'stack 183 mm', 'core Ø30', 'aft flux below 700 kg/(m²·s)'],
      ['grain 3.54 in', 'gap 0.118 in', 'stack 7.2 in', 'core Ø1.18', 'aft flux below 1.0 lb/in²·s']],
    ['F3-ref-eb-50-hi', ['3 × 82.25 mm, core Ø14.5, gaps 3 mm', '700 caution', 'G, kg/(m²·s)', '≈ 2,460 at the aft end'],
      ['3 × 3.238 in, core Ø0.571, gaps 0.118 in', '1.0 caution', 'G, lb/in²·s', '≈ 3.5 at the aft end']],
    ['F7-flux-and-eps-along-the-port', ['distance from the head end, mm', 'G ≈ 2,460'], ['distance from the head end, in', 'G ≈ 3.5']],
    ['F8-eps-against-flux', ['ε at 3 MPa', 'ε at 6 MPa', 'G, kg/(m²·s)'], ['ε at 435 psi', 'ε at 870 psi', 'G, lb/in²·s']],
  ];
  for (const [name, inSi, inImperial] of cases) {
    const siWords = figureWords(si[name]).join('\n');
    const words = figureWords(imperial[name]).join('\n');
    for (const label of inSi) assert.ok(siWords.includes(label), `${name} in SI: ${label}`);
    for (const label of inImperial) assert.ok(words.includes(label), `${name} in imperial: ${label}`);
    assert.doesNotMatch(words, /[{}]|\bmm\b|MPa|kg\/|kg\b|m³|Pa·s|J\/|\d K\b|millimetre/, `${name}: nothing in SI`);
  }
  // Distance along the port, 2.308 px per mm from x = 70; flux, 0.12 px per kg/(m²·s) from x = 60.
  assert.deepEqual(labelsAt(si['F7-flux-and-eps-along-the-port'], 294), [[70, '0'], [185.4, '50'], [300.8, '100'], [416.2, '150'], [531.5, '200'], [646.9, '250']]);
  assert.deepEqual(labelsAt(imperial['F7-flux-and-eps-along-the-port'], 294), [[70, '0'], [187.2, '2'], [304.5, '4'], [421.7, '6'], [538.9, '8'], [656.2, '10']]);
  assert.deepEqual(labelsAt(si['F8-eps-against-flux'], 284), [[60, '0'], [180, '1000'], [300, '2000'], [430, '0'], [550, '1000'], [670, '2000']]);
  assert.deepEqual(labelsAt(imperial['F8-eps-against-flux'], 284), [[60, '0'], [144.4, '1'], [228.7, '2'], [313.1, '3'], [430, '0'], [514.4, '1'], [598.7, '2'], [683.1, '3']]);
});

// ---- The drawer on the whole page. ----

const METHODS = [
  { code: 'M-SRV', name: 'Saint-Robert/Vieille (no erosive model)', computes: true, help_id: 'eb-method-srv', verification: { citation_checked: false } },
  { code: 'M-LR', name: 'Lenoir–Robillard', computes: true, help_id: 'eb-method-lr', verification: { citation_checked: false } },
  { code: 'M-KG', name: 'King (1979, 1981) — provisional, not verified', computes: false, help_id: 'eb-method-kg', verification: { citation_checked: false } },
];

const READY = {
  method_name: 'Lenoir–Robillard', headline: 'Can predict, with estimates', status_label: 'Can predict, with estimates', computes: true,
  readiness: {
    method: 'M-LR', missing_count: 0, class_note: 'Developed on AP composites.',
    rows: [
      { key: 'rho_p', label: 'Propellant density', unit: 'kg/m3', role: 'base', value: 1800, provenance: 'measured', state: 'met', detail: null },
      { key: 'beta', label: 'beta', unit: '-', role: 'constant', value: 53, provenance: 'literature', state: 'caveat', detail: 'A published default.' },
      { key: 'alpha', label: 'alpha', unit: '-', role: 'derived', value: null, display: 'computed', provenance: 'computed_from_inputs', state: 'blocked', blocked_by: ['cp_gas', 'Pr'], detail: null },
      { key: 'Pr', label: 'Prandtl number', unit: '-', role: 'propellant', value: 0.7, provenance: 'measured', state: 'met', detail: null },
      { key: 'T_initial', label: 'Grain temperature at firing', unit: 'K', role: 'run_condition', value: 298.15, provenance: 'estimated', state: 'caveat', reasons: ['estimated', 'default'], detail: null },
    ],
  },
};

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

async function drawerPage(answers = {}) {
  const b = bridge({ erosive_methods: METHODS, erosive_inputs: READY, ...answers });
  const page = await loadIndex({ bridge: b, storage: { 'ketterly-units': 'si' } });
  page.get('S').motor = { name: 'M', grains: [], nozzle: {}, propellant: { name: 'Wimpy Red', density: 1800 }, limits: {} };
  const doc = page.document;
  const body = () => doc.getElementById('eb-drawer-body');
  const headings = () => Array.from(body().querySelectorAll('h3, h4')).map((h) => h.textContent);
  const selected = () => Array.from(doc.querySelectorAll('#eb-drawer-tabs [role="tab"]')).filter((t) => t.getAttribute('aria-selected') === 'true').map((t) => t.id);
  // The Burn page's own checklist reads the method's inputs when the method
  // list arrives; the drawer's reads are the ones made after that.
  await settle(); await settle();
  const base = b.calls.length;
  const erosiveCalls = () => b.calls.slice(base).filter(([name]) => name === 'erosive_inputs');
  return { ...page, b, body, headings, selected, erosiveCalls };
}

test('the drawer opens beside the page at the checklist, reads it, and Escape closes it', async () => {
  const { document, get, body, selected, erosiveCalls } = await drawerPage();
  const drawer = document.getElementById('eb-drawer');
  assert.equal(drawer.hidden, true);
  assert.equal(drawer.getAttribute('aria-label'), 'Erosive Burning guide');
  assert.deepEqual(Array.from(document.querySelectorAll('#eb-drawer-tabs [role="tab"]')).map((t) => [t.id, t.textContent]),
    [['eb-tab-checklist', 'Checklist'], ['eb-tab-steps', 'Steps'], ['eb-tab-example', 'Example'], ['eb-tab-method', 'Method'], ['eb-tab-trouble', 'Troubleshooting']]);
  document.getElementById('eb-guide-open').click();
  assert.equal(drawer.hidden, false);
  assert.ok(document.body.classList.contains('eb-drawer-open'));
  assert.equal(document.activeElement.id, 'eb-drawer-close');
  assert.equal(body().textContent, 'Checking what this method needs…');
  await settle(); await settle();
  assert.equal(document.getElementById('eb-drawer-title').textContent, 'M-SRV — Saint-Robert/Vieille (no erosive model)', 'the first method while none is chosen');
  assert.deepEqual(selected(), ['eb-tab-checklist']);
  assert.deepEqual(plain(erosiveCalls().map(([, a]) => [a.method, a.propellant.name, a.run])),
    [['M-SRV', 'Wimpy Red', { t_initial: null, t_initial_measured: false, overrides: [] }]], 'the run record of the Burn page\'s checklist');
  // The same method and propellant: no second read until the drawer opens again.
  await get('ebRefresh()');
  assert.equal(erosiveCalls().length, 1);
  document.dispatchEvent(new document.defaultView.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  assert.equal(drawer.hidden, true);
  assert.ok(!document.body.classList.contains('eb-drawer-open'));
  await get('ebRefresh()');
  assert.equal(erosiveCalls().length, 1, 'a closed drawer reads nothing');
  get('ebOpen()');
  await settle(); await settle();
  assert.equal(erosiveCalls().length, 2, 'opening always reads again');
  assert.deepEqual(selected(), ['eb-tab-checklist'], 'the tab is kept between openings');
});

test('the read-only checklist: rows with their states, details and cautions, and no buttons', async () => {
  const { get, body } = await drawerPage();
  get('Object.assign(P, { methods: ' + JSON.stringify(METHODS) + ', method: "M-LR" })');
  get('ebOpen("checklist")');
  await settle(); await settle();
  const box = body();
  assert.equal(box.querySelector('h3').textContent, 'Can predict, with estimates');
  assert.equal(box.querySelector('p').textContent, 'Press Predict in Erosive burning, behind this panel. Having every input is not the same as the answer being right: see Method for what this one cannot tell you.');
  const rows = Array.from(box.querySelectorAll('tr')).map((tr) => [tr.className, ...Array.from(tr.cells).map((c) => c.textContent)]);
  assert.deepEqual(rows, [
    ['eb-r-met', '✅ Met', 'Propellant density', '1.8 g/cm³ · measured'],
    ['eb-r-caveat', '⚠ Caveat', 'beta constant', '53 · literature · A published default.'],
    ['eb-r-blocked', '⊘ Blocked', 'alpha', 'computed · computed from inputs · blocked by cp_gas, Prandtl number'],
    ['eb-r-met', '✅ Met', 'Prandtl number', '0.7 · measured'],
    ['eb-r-caveat', '⚠ Caveat', 'Grain temperature at firing', '25 °C · estimated · a default, because nothing states it'],
  ]);
  assert.equal(box.querySelectorAll('button').length, 0);
  assert.deepEqual(Array.from(box.querySelectorAll('.eb-caution')).map((p) => p.textContent), [
    'Developed on AP composites.',
    'M-LR is taken from secondary sources and has not been checked against its original paper. Treat it as unverified, whatever the checklist says.',
  ]);
  assert.equal(get('document.getElementById("eb-drawer-title").textContent'), 'M-LR — Lenoir–Robillard');
  // The no-erosion control takes nothing from a paper, so it carries no such note.
  get('P.method = "M-SRV"; EB.method = "M-SRV"');
  get('ebRender()');
  assert.deepEqual(Array.from(body().querySelectorAll('.eb-caution')).map((p) => p.textContent), ['Developed on AP composites.']);
});

test('the checklist\'s lead follows what is missing and whether the method computes', async () => {
  const cases = [
    [{ missing_count: 2 }, true, 'The Erosive inputs panel behind this drawer has a button for every one of these: the field in Ombrant, an override saved with this prediction, or a named estimate.'],
    [{ missing_count: 0 }, false, 'Nothing is missing, and Ketterly still cannot compute this method. Those are different statements: see Method.'],
  ];
  for (const [report, computes, lead] of cases) {
    const answer = { headline: '', status_label: 'Not ready', computes, readiness: { rows: [], ...report } };
    const { get, body } = await drawerPage({ erosive_inputs: answer });
    get('ebOpen()');
    await settle(); await settle();
    assert.equal(body().querySelector('h3').textContent, 'Not ready', 'the status label stands in for an empty headline');
    assert.equal(body().querySelector('p').textContent, lead);
  }
});

test('a failed read shows its text in an error box and is asked again at the next refresh', async () => {
  const sentence = 'The command erosive_inputs is not available in this version of Ketterly yet; its work comes with a later version.';
  const { get, body, erosiveCalls } = await drawerPage({ erosive_inputs: new Error(sentence) });
  get('ebOpen()');
  await settle(); await settle();
  assert.equal(body().querySelector('.error').textContent, sentence);
  await get('ebRefresh()');
  assert.equal(erosiveCalls().length, 2);
});

test('without a method list the checklist says why, and the Method tab is the front page', async () => {
  const { get, body, headings } = await drawerPage({ erosive_methods: new Error('The command erosive_methods is not available.') });
  get('ebOpen()');
  await settle(); await settle();
  assert.equal(body().querySelector('.error').textContent, 'The command erosive_methods is not available.');
  assert.equal(get('document.getElementById("eb-drawer-title").textContent'), 'Erosive burning');
  get('document.getElementById("eb-tab-method").click()');
  assert.deepEqual(headings(), ['Erosive Burning Guide — Ketterly\'s chapter', 'The methods Ketterly can compute', 'Glossary', 'Safety']);
});

test('the tabs take their sections from the method\'s page', async () => {
  const { get, headings, selected } = await drawerPage();
  get('Object.assign(P, { methods: ' + JSON.stringify(METHODS) + ', method: "M-LR" })');
  get('ebOpen("method")');
  assert.deepEqual(headings(), ['What it models', 'When to use it, and when not', 'Parameters', 'Limitations', 'Citation'], 'the page\'s order, and no Required inputs');
  assert.deepEqual(selected(), ['eb-tab-method']);
  get('document.getElementById("eb-tab-steps").click()');
  assert.deepEqual(headings().map((h) => h.slice(0, 2)), ['Th', '1.', '2.', '3.', '4.', '5.']);
  get('document.getElementById("eb-tab-example").click()');
  assert.deepEqual(headings(), ['Worked example']);
  get('P.method = "M-SRV"; EB.key = null; ebRender()');
  assert.deepEqual(headings(), ['Required inputs'], 'the control has no worked example');
  get('document.getElementById("eb-tab-trouble").click()');
  assert.deepEqual(headings(), ['When the three apps disagree'], 'nor troubleshooting of its own');
  get('P.method = "M-LR"; ebRender()');
  assert.deepEqual(headings(), ['Reading the results', 'Why the methods disagree', 'Troubleshooting']);
});

test('"How do I get this?" shows the input\'s page with no tab marked, or the fallback text', async () => {
  const { get, body, headings, selected } = await drawerPage();
  get('ebOpenField("fields/T_initial")');
  assert.equal(headings()[0], 'Grain temperature at firing');
  assert.ok(headings().includes('How sensitive the result is'));
  assert.deepEqual(selected(), []);
  get('ebOpenField("fields/rho_p")');
  assert.equal(body().textContent, 'The guide has no page on this input in Ketterly. If the value belongs to the propellant, Ombrant\'s Erosive Burning page explains it beside the row where it is entered; the Method tab here says what this method needs.');
});

test('guide links stay inside the drawer; a place link finds its heading', async () => {
  const { document, get, body, headings, selected } = await drawerPage({ erosive_methods: new Error('none') });
  get('ebOpen("method")');
  const link = body().querySelector('a[data-eb-link="eb-method-mp.md"]');
  const click = link.ownerDocument.createEvent('MouseEvents');
  click.initEvent('click', true, true);
  assert.equal(link.dispatchEvent(click), false, 'the link itself goes nowhere');
  assert.equal(headings()[0], 'M-MP — Mukunda–Paul');
  assert.ok(headings().includes('Required inputs'), 'the whole page');
  assert.deepEqual(selected(), ['eb-tab-method']);
  get('document.getElementById("eb-tab-steps").click()');
  let scrolledTo = null;
  document.defaultView.HTMLElement.prototype.scrollIntoView = function () { scrolledTo = this.textContent; };
  body().querySelector('a[data-eb-link="#what-you-cannot-yet-record"]').click();
  assert.ok(headings().includes('What you cannot yet record'), 'the walkthrough opens whole at that place');
  assert.equal(scrolledTo, 'What you cannot yet record');
  get('EB.page = null; EB_HELP.x = "[nowhere](missing.md)"; EB.page = "x"; ebRender()');
  const before = body().innerHTML;
  body().querySelector('a[data-eb-link]').click();
  assert.equal(body().innerHTML, before, 'a link to no page does nothing');
});

test('the Burn page\'s two "?" buttons open the drawer at the Checklist and at Troubleshooting', async () => {
  const b = bridge({ erosive_methods: METHODS, erosive_inputs: READY });
  const before = 'for (const id of ["eb-help-method", "eb-help-results"]) { const x = document.createElement("button"); x.id = id; document.body.appendChild(x); }';
  const { document, get } = await loadIndex({ bridge: b, before });
  const selected = () => Array.from(document.querySelectorAll('#eb-drawer-tabs [aria-selected="true"]')).map((t) => t.id);
  document.getElementById('eb-help-results').click();
  assert.equal(document.getElementById('eb-drawer').hidden, false);
  assert.deepEqual(selected(), ['eb-tab-trouble']);
  get('ebClose()');
  document.getElementById('eb-help-method').click();
  assert.deepEqual(selected(), ['eb-tab-checklist']);
});

test('the walkthrough and the method pages give their quantities in the chosen units', async () => {
  const { get, body } = await drawerPage();
  const ma = { code: 'M-MA', name: 'Ma et al. (2020)', computes: true, help_id: 'eb-method-ma', verification: { citation_checked: false } };
  get('Object.assign(P, { methods: ' + JSON.stringify([...METHODS, ma]) + ', method: "M-MA" })');
  get('ebOpen("steps")');
  // The words of the page; the figures are drawings with their own labels.
  const shown = (system, tab) => {
    get(`setUnitSystem(${JSON.stringify(system)}); EB.tab = ${JSON.stringify(tab)}; ebRender()`);
    return Array.from(body().querySelectorAll('p, li, td, th, h3, h4')).filter((n) => !n.closest('figure')).map((n) => n.textContent).join('\n');
  };
  const cases = [
    ['imperial', 'steps', ['two BATES grains of 1.97 in with a wide 1.18 in core', 'stays below 1.00 lb/in²·s,', 'a narrow 0.571 in core', 'a wider core of 0.728 in.']],
    ['imperial', 'method', ['from about 1.35 to 2.49 at 870 psi and 2.84 lb/in²·s.']],
    ['si', 'steps', ['two BATES grains of 50 mm with a wide 30 mm core', 'stays below 700 kg/m²·s,', 'a narrow 14.5 mm core', 'a wider core of 18.5 mm.']],
    ['si', 'method', ['from about 1.35 to 2.49 at 6 MPa and 2,000 kg/m²·s.']],
  ];
  for (const [system, tab, phrases] of cases) {
    const text = shown(system, tab);
    for (const phrase of phrases) assert.ok(text.includes(phrase), `${system} ${tab}: ${phrase}`);
    assert.doesNotMatch(text, /[{}]/, `${system} ${tab}: no quantity left marked`);
    if (system === 'imperial') assert.doesNotMatch(text, / mm\b|MPa|kg\//, `${system} ${tab}: nothing in SI`);
  }
});
