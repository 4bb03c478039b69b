// The Erosive Burning guide: a drawer beside the work, not over it. Its
// Checklist tab reads the same readiness answer as the Erosive inputs panel,
// read-only; its other tabs show sections of the guide's Markdown pages
// (eb-guide-pages.js), drawn by the small renderer below, with the figures of
// eb-figures.js. Links between the pages stay inside the drawer.
import { $, el, elAppend, invoke, setTextOf } from './base.js';
import { registerPart } from './parts.js';
import { S } from './design-state.js';
import { EB_FIGURES } from './eb-figures.js';
import { EB_HELP } from './eb-guide-pages.js';
import { EB_CHECKING, EB_NO_PROPELLANT, EB_STATE_ICON, EB_STATE_WORD } from './erosive-inputs.js';
import { P } from './prediction-state.js';
import { eiNoteText, eiRun, eiValueText } from './eb-checklist.js';
import { errorText } from './file-faults.js';
import { unitWords } from './format.js';

export const EB = {
  open: false,
  tab: 'checklist',   // one of EB_TABS, or "field" for the page on one input
  method: null,       // the method code the checklist was read for
  readiness: null,    // the last erosive_inputs answer, {error} after a failure, or null
  busy: false,
  key: null,          // JSON text of [method, propellant] the checklist belongs to
  field: null,        // help id of the input page shown on the "field" tab
  page: null,         // a whole page opened from a guide link, shown on the Method tab
  methods: null,      // the drawer's own method list while the Burn page holds none
};

const EB_TABS = [
  { id: 'checklist', text: 'Checklist', tip: 'Every input this method needs, whether this propellant has it, and where to go and supply what is missing.' },
  { id: 'steps', text: 'Steps', tip: 'The campaign from end to end: which firings to do, in what order, and which app each step happens in.' },
  { id: 'example', text: 'Example', tip: 'A worked example with the numbers to expect, and how to get the parameters this method needs.' },
  { id: 'method', text: 'Method', tip: 'What the method models, when to use it and when not, its constants, its limits and its citation.' },
  { id: 'trouble', text: 'Troubleshooting', tip: 'What the results mean, why the methods disagree with each other, and what to check when a prediction looks wrong.' },
];

const EB_NO_PAGE = 'No page for this yet.';
const EB_NO_FIELD_PAGE = 'The guide has no page on this input in Ketterly. If the value belongs to the propellant, '
  + 'Ombrant\'s Erosive Burning page explains it beside the row where it is entered; the Method tab here says what this method needs.';
const EB_WALKTHROUGH = 'from-test-stand-to-prediction';

// ---- The Markdown renderer: only what the guide's own pages use. ----

function mdEscape(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// A guide link names another page ("eb-method-lr.md") or a place in one ("#…").
function mdIsGuideTarget(target) {
  return target.startsWith('#') || target.endsWith('.md');
}

// Only web and mail addresses leave the program; any other scheme stays text.
function mdIsOutsideTarget(target) {
  return /^(https?:|mailto:)/i.test(target);
}

function mdInline(text) {
  let s = mdEscape(text);
  const spans = [];
  s = s.replace(/`([^`]*)`/g, (whole, code) => {
    spans.push(code);
    return '\u0000' + (spans.length - 1) + '\u0000';
  });
  s = s.replace(/\*\*(.+?)\*\*/g, '<strong>$1</strong>');
  s = s.replace(/(^|[^*])\*([^*]+)\*/g, '$1<em>$2</em>');
  s = s.replace(/\[([^\]]+)\]\(([^)\s]+)\)/g, (whole, label, target) => {
    const attr = target.replace(/"/g, '&quot;');
    if (mdIsGuideTarget(target)) return '<a href="#" class="eb-link" data-eb-link="' + attr + '">' + label + '</a>';
    if (mdIsOutsideTarget(target)) return '<a href="' + attr + '" class="eb-out" target="_blank" rel="noreferrer noopener">' + label + '</a>';
    return label;
  });
  return s.replace(/\u0000(\d+)\u0000/g, (whole, n) => '<code>' + spans[Number(n)] + '</code>');
}

const MD_FIGURE = /^!\[([^\]]*)\]\(figures\/([A-Za-z0-9_-]+)\.svg\)$/;
const MD_HEADING = /^(#{1,4}) (.*\S.*)$/;
const MD_RULE = /^\s*-{3,}\s*$/;
const MD_ITEM = /^\s*([-*]|\d+\.) (.*)$/;
const MD_TABLE = /^\s*\|/;

function mdCells(line) {
  const inner = line.trim().replace(/^\|/, '').replace(/\|$/, '');
  return inner.split('|').map((cell) => cell.trim());
}

function mdTable(rows) {
  const [head, ...rest] = rows;
  const body = rest.length && /^[\s|:-]+$/.test(rest[0]) ? rest.slice(1) : rest;
  const row = (line, tag) => '<tr>' + mdCells(line).map((c) => '<' + tag + '>' + mdInline(c) + '</' + tag + '>').join('') + '</tr>';
  return '<table class="eb-table"><thead>' + row(head, 'th') + '</thead><tbody>' + body.map((l) => row(l, 'td')).join('') + '</tbody></table>';
}

function renderMarkdown(text) {
  const lines = String(text == null ? '' : text).replace(/\r\n?/g, '\n').split('\n');
  const out = [];
  let para = [];
  const endParagraph = () => {
    if (para.length) out.push('<p>' + mdInline(para.join(' ')) + '</p>');
    para = [];
  };
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    const trimmed = line.trim();
    let m;
    if ((m = MD_FIGURE.exec(trimmed))) {
      endParagraph();
      const svg = Object.prototype.hasOwnProperty.call(EB_FIGURES, m[2]) ? EB_FIGURES[m[2]] : null;
      if (svg) out.push('<figure class="help-fig eb-fig">' + svg + '<figcaption>' + mdInline(m[1]) + '</figcaption></figure>');
      i += 1;
    } else if (line.startsWith('```')) {
      endParagraph();
      const code = [];
      i += 1;
      while (i < lines.length && !lines[i].startsWith('```')) code.push(lines[i++]);
      i += 1;  // the closing fence
      out.push('<pre><code>' + code.join('\n').replace(/&/g, '&amp;').replace(/</g, '&lt;') + '</code></pre>');
    } else if ((m = MD_HEADING.exec(line))) {
      endParagraph();
      const level = m[1].length + 2;
      out.push('<h' + level + '>' + mdInline(m[2].trim()) + '</h' + level + '>');
      i += 1;
    } else if (MD_RULE.test(line)) {
      endParagraph();
      out.push('<hr>');
      i += 1;
    } else if (line.startsWith('>')) {
      endParagraph();
      const inner = [];
      while (i < lines.length && lines[i].startsWith('>')) inner.push(lines[i++].replace(/^> ?/, ''));
      out.push('<blockquote>' + renderMarkdown(inner.join('\n')) + '</blockquote>');
    } else if (MD_TABLE.test(line)) {
      endParagraph();
      const rows = [];
      while (i < lines.length && MD_TABLE.test(lines[i])) rows.push(lines[i++]);
      out.push(mdTable(rows));
    } else if ((m = MD_ITEM.exec(line))) {
      endParagraph();
      const ordered = /\d/.test(m[1]);
      const items = [];
      while (i < lines.length) {
        const item = MD_ITEM.exec(lines[i]);
        if (item) items.push(item[2].trim());
        else if (/^\s+\S/.test(lines[i])) items[items.length - 1] += ' ' + lines[i].trim();
        else break;
        i += 1;
      }
      const tag = ordered ? 'ol' : 'ul';
      out.push('<' + tag + '>' + items.map((t) => '<li>' + mdInline(t) + '</li>').join('') + '</' + tag + '>');
    } else if (!trimmed) {
      endParagraph();
      i += 1;
    } else {
      para.push(trimmed);
      i += 1;
    }
  }
  endParagraph();
  return out.join('');
}

// ---- The guide's pages and their sections. ----

function ebHelpPage(id) {
  const pages = EB_HELP;
  return Object.prototype.hasOwnProperty.call(pages, id) ? pages[id] : '';
}

// The sections of a page whose headings begin with any of `wanted`, in the
// page's order; a heading of another name ends the section before it.
function ebSection(pageId, wanted) {
  const prefixes = wanted.map((w) => w.toLowerCase());
  const kept = [];
  let taking = false;
  for (const line of ebHelpPage(pageId).split('\n')) {
    const heading = /^#{1,3} (.*)$/.exec(line);
    if (heading) {
      const text = heading[1].trim().toLowerCase();
      taking = prefixes.some((p) => text.startsWith(p));
    }
    if (taking) kept.push(line);
  }
  return kept.join('\n');
}

// A guide link's target as a page id: no leading "#", no trailing ".md".
function ebLinkPage(target) {
  return String(target || '').replace(/^#/, '').replace(/\.md$/, '');
}

// ---- The method: the Burn page's choice when it has one, else the drawer's own. ----

function ebMethods() {
  if (Array.isArray(P.methods) && P.methods.length) return P.methods;
  return Array.isArray(EB.methods) ? EB.methods : [];
}

function ebSelectedCode() {
  if (P.method) return P.method;
  const methods = ebMethods();
  return methods.length ? methods[0].code : null;
}

function ebEntry() {
  const code = EB.method || ebSelectedCode();
  return ebMethods().find((m) => m.code === code) || null;
}

function ebRun() {
  return eiRun();
}

// Asks for the method list when neither the Burn page nor the drawer holds
// one; answers the error text of a failed ask, else null.
async function ebLoadMethods() {
  if (ebMethods().length) return null;
  try {
    const list = await invoke('erosive_methods');
    EB.methods = Array.isArray(list) ? list : [];
    return null;
  } catch (error) {
    return errorText(error);
  }
}

// ---- Opening, closing, refreshing. ----

function ebOpen(tab) {
  EB.open = true;
  if (tab) {
    EB.tab = tab;
    EB.page = null;
  }
  EB.key = null;
  const drawer = $('eb-drawer');
  if (drawer) drawer.hidden = false;
  document.body.classList.add('eb-drawer-open');
  ebRender();
  ebRefresh();
  const close = $('eb-drawer-close');
  if (close) close.focus();
}

function ebClose() {
  EB.open = false;
  const drawer = $('eb-drawer');
  if (drawer) drawer.hidden = true;
  document.body.classList.remove('eb-drawer-open');
}

// Opens the drawer at the guide's page on one input (its help id).
function ebOpenField(helpId) {
  EB.field = helpId || null;
  ebOpen('field');
}

export async function ebRefresh() {
  if (!EB.open || EB.busy) return;
  EB.busy = true;
  try {
    const methodsError = await ebLoadMethods();
    const method = ebSelectedCode();
    const propellant = S.motor && S.motor.propellant ? S.motor.propellant : null;
    const key = JSON.stringify([method, propellant]);
    if (key === EB.key) return;
    EB.method = method;
    if (!method) {
      EB.readiness = methodsError ? { error: methodsError } : null;
    } else if (!propellant) {
      EB.readiness = { error: EB_NO_PROPELLANT };
    } else {
      try {
        EB.readiness = await invoke('erosive_inputs', { propellant, method, run: ebRun() });
        EB.key = key;
      } catch (error) {
        EB.readiness = { error: errorText(error) };
      }
    }
  } finally {
    EB.busy = false;
  }
  ebRender();
}

// ---- Drawing. ----

function ebBodyMarkdown(tab, page) {
  switch (tab) {
    case 'field':
      return (EB.field && ebHelpPage(EB.field)) || EB_NO_FIELD_PAGE;
    case 'steps':
      return ebSection(EB_WALKTHROUGH, ['The short version', '1.', '2.', '3.', '4.', '5.']);
    case 'example':
      return ebSection(page, ['Worked example', 'How to get the parameters']) || ebSection(page, ['Required inputs']);
    case 'method':
      if (EB.page) return ebHelpPage(EB.page);
      // Before any method is known the front page is the way in to the methods.
      return ebSection(page, ['What it models', 'When to use', 'Parameters', 'Limitations', 'Citation'])
        || (page === 'README' ? ebHelpPage('README') : '');
    case 'trouble':
      return ebSection(page, ['Troubleshooting', 'Why the methods disagree', 'Reading the results'])
        || ebSection(EB_WALKTHROUGH, ['When the three apps disagree']);
    default:
      return '';
  }
}

function ebRender() {
  const entry = ebEntry();
  setTextOf('eb-drawer-title', entry ? entry.code + ' — ' + entry.name : 'Erosive burning');
  for (const tab of EB_TABS) {
    const button = $('eb-tab-' + tab.id);
    if (button) button.setAttribute('aria-selected', String(EB.tab === tab.id));
  }
  const body = $('eb-drawer-body');
  if (!body) return;
  body.replaceChildren();
  if (EB.tab === 'checklist') {
    body.appendChild(ebChecklist(EB.readiness, entry));
    return;
  }
  const page = (entry && entry.help_id) || 'README';
  const text = ebBodyMarkdown(EB.tab, page);
  // The pages are the page's own text, shipped with it, never text from a file;
  // their quantities are written in the chosen units.
  body.appendChild(el('div', { class: 'prose eb-page', html: renderMarkdown(unitWords(text || EB_NO_PAGE)) }));
  body.scrollTop = 0;
}

// A row's line as the Erosive inputs panel writes it, then its detail.
// rows: the report's rows, which name by label the inputs a row waits on.
function ebRowDetails(row, rows = []) {
  const parts = [eiValueText(row, rows)].filter(Boolean);
  if (row.detail) parts.push(eiNoteText(row.detail));
  return parts.join(' · ');
}

// The no-erosion control: the propellant's own burn law, with nothing taken
// from a paper to check.
const EB_CONTROL = 'M-SRV';

// The same rows as the Erosive inputs panel, without its buttons: the drawer
// explains and points at the panel, it never offers a second place to act.
function ebChecklist(answer, entry) {
  const box = el('div', { class: 'eb-checklist' });
  if (!answer) return elAppend(box, [el('p', { class: 'muted' }, EB_CHECKING)]);
  if (answer.error) return elAppend(box, [el('p', { class: 'error eb-error', role: 'alert' }, answer.error)]);
  const report = answer.readiness || {};
  const rows = Array.isArray(report.rows) ? report.rows : [];
  box.appendChild(el('h3', {}, answer.headline || answer.status_label || ''));
  let lead;
  if ((report.missing_count || 0) > 0) {
    lead = 'The Erosive inputs panel behind this drawer has a button for every one of these: the field in Ombrant, an override saved with this prediction, or a named estimate.';
  } else if (answer.computes !== false) {
    lead = 'Press Predict in Erosive burning, behind this panel. Having every input is not the same as the answer being right: see Method for what this one cannot tell you.';
  } else {
    lead = 'Nothing is missing, and Ketterly still cannot compute this method. Those are different statements: see Method.';
  }
  box.appendChild(el('p', {}, lead));
  box.appendChild(el('table', { class: 'eb-table eb-check' }, el('tbody', {}, rows.map((row) => el('tr', { class: 'eb-r-' + row.state },
    el('td', { class: 'eb-mark' }, el('span', { title: EB_STATE_WORD[row.state] || row.state }, EB_STATE_ICON[row.state] || ''), ' ', EB_STATE_WORD[row.state] || row.state),
    el('td', {}, row.label || row.key, row.role === 'constant' ? [' ', el('span', { class: 'tag' }, 'constant')] : null),
    el('td', {}, ebRowDetails(row, rows)))))));
  if (report.class_note) box.appendChild(el('p', { class: 'warn eb-caution' }, report.class_note));
  if (entry && entry.code !== EB_CONTROL && entry.verification && entry.verification.citation_checked === false) {
    box.appendChild(el('p', { class: 'warn eb-caution' }, entry.code + ' is taken from secondary sources and has not been checked against its original paper. Treat it as unverified, whatever the checklist says.'));
  }
  return box;
}

// ---- Binding. ----

function ebSelectTab(id) {
  EB.tab = id;
  EB.page = null;
  ebRender();
}

// The words of a heading as an in-page link names them: "#what-you-cannot-yet-record".
function ebSlug(text) {
  return String(text).toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
}

// The page holding a heading of that slug, the current page first.
function ebPageWithHeading(slug) {
  const ids = Object.keys(EB_HELP);
  const current = EB.page || EB_WALKTHROUGH;
  for (const id of [current, ...ids.filter((x) => x !== current)]) {
    if (ebHelpPage(id).split('\n').some((line) => /^#{1,4} /.test(line) && ebSlug(line.replace(/^#+ /, '')) === slug)) return id;
  }
  return null;
}

function ebScrollToHeading(slug) {
  const body = $('eb-drawer-body');
  const heading = body && Array.from(body.querySelectorAll('h3, h4, h5, h6')).find((h) => ebSlug(h.textContent) === slug);
  if (heading && typeof heading.scrollIntoView === 'function') heading.scrollIntoView({ block: 'start' });
  return Boolean(heading);
}

function ebFollowLink(link, event) {
  if (link.dataset.ebLink == null) return;  // outside links open outside: target="_blank", rel="noreferrer"
  event.preventDefault();
  const id = ebLinkPage(link.dataset.ebLink);
  if (ebHelpPage(id)) {
    EB.tab = 'method';
    EB.page = id;
    ebRender();
    return;
  }
  // A place in a page: the heading of that name, on the page that has it.
  if (!link.dataset.ebLink.startsWith('#') || ebScrollToHeading(id)) return;
  const page = ebPageWithHeading(id);
  if (!page) return;
  EB.tab = 'method';
  EB.page = page;
  ebRender();
  ebScrollToHeading(id);
}

function bindDrawer() {
  const drawer = $('eb-drawer');
  if (!drawer || drawer.dataset.bound) return;
  drawer.dataset.bound = '1';
  const tabs = $('eb-drawer-tabs');
  if (tabs && !tabs.firstChild) {
    for (const tab of EB_TABS) {
      tabs.appendChild(el('button', { type: 'button', id: 'eb-tab-' + tab.id, role: 'tab', 'aria-selected': 'false', 'aria-controls': 'eb-drawer-body', title: tab.tip, onclick: () => ebSelectTab(tab.id) }, tab.text));
    }
  }
  const close = $('eb-drawer-close');
  if (close) close.addEventListener('click', ebClose);
  const body = $('eb-drawer-body');
  if (body) {
    body.addEventListener('click', (event) => {
      const link = event.target.closest && event.target.closest('a[data-eb-link], a.eb-out');
      if (link) ebFollowLink(link, event);
    });
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && EB.open) ebClose();
  });
  for (const [id, tab] of [['eb-help-method', 'checklist'], ['eb-help-results', 'trouble'], ['eb-guide-open', null]]) {
    const button = $(id);
    if (button) button.addEventListener('click', () => ebOpen(tab));
  }
  ebRender();
}

registerPart('guide', {
  bind: bindDrawer,
  render: () => { ebRefresh(); },
  unitsChanged: () => { if (EB.open) ebRender(); },
  openInputGuide: ebOpenField,
});
