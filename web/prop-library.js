// The shared propellant library (the Propellants folder, written by Ombrant
// and by Ketterly): its card on the Propellant page with Use, Add and Remove,
// the "Choose a propellant" dialog behind the Design page's Change…, opening
// and saving propellant files. The notice of how the design's propellant
// stands against the library is the Ombrant link's (ombrant-link.js), which
// this asks to read again whenever the propellant changes.
import { MISSING_TEXT, fmt, fmtDateOfSeconds, fq, fqu } from './format.js';
import { $, el, invoke, labelUnits, setTextOf } from './base.js';
import { registerPart, tellParts } from './parts.js';
import { S, beforeChange, changed, deepCopy } from './design-state.js';
import { BkSteps } from './steps.js';
import { StepWords } from './step-words.js';
import { currentView, renderAll } from './shell.js';
import { alertBox, closeDialog, confirmBox, openDialog } from './files.js';
import { designProp, libSame, propTabs } from './propellant-record.js';
import { errorText, plainFileFault } from './file-faults.js';

// The last answer of library_list ({folder, entries, unreadable}), or null before the first read.
export let LIB = null;

// ---------------------------------------------------------------------------
// Words.

function libraryExponents(p) {
  const tabs = propTabs(p);
  return tabs.length ? tabs.map((t) => fmt(t.n, 3)).join(' / ') : MISSING_TEXT;
}

function unreadableText(list) {
  if (!list.length) return '';
  return (list.length === 1 ? '1 file in the library could not be read: ' : list.length + ' files in the library could not be read: ') +
    list.map((u) => u.file + ' (' + plainFileFault(u.reason) + ')').join('; ');
}

function libraryFolderLine(listing) {
  const parts = ['Folder: ' + listing.folder];
  const bad = unreadableText(listing.unreadable || []);
  if (bad) parts.push(bad);
  if ((listing.entries || []).some((e) => e.ombrant)) {
    parts.push('Ombrant\'s propellants are changed and replaced from Ombrant; Ketterly removes only the ones it added.');
  }
  return parts.join(' · ');
}

function libraryFrom(p) {
  return [p.source, p.revision != null ? 'revision ' + p.revision : ''].filter(Boolean).join(', ');
}

// A file's date; none shown when the library has none for it.
function libraryDate(seconds) {
  return seconds > 0 ? fmtDateOfSeconds(seconds, '') : '';
}

// The muted line of a propellant in the picker.
function pickFacts(p) {
  const tests = Array.isArray(p.tests) ? p.tests.length : 0;
  return [
    fqu('density', p.density),
    'n ' + libraryExponents(p),
    tests ? StepWords.count(tests, 'firing') : '',
    p.source || '',
    p.revision != null ? 'revision ' + p.revision : '',
  ].filter(Boolean).join(' · ');
}

function listingOf(answer) {
  const listing = answer && typeof answer === 'object' ? answer : {};
  return {
    folder: String(listing.folder || ''),
    entries: Array.isArray(listing.entries) ? listing.entries.filter((e) => e && e.propellant) : [],
    unreadable: Array.isArray(listing.unreadable) ? listing.unreadable : [],
  };
}

// ---------------------------------------------------------------------------
// Using a propellant.

// Puts a propellant into the design (a copy of a library one), as one undo step.
function usePropellant(p, copy) {
  if (!S.motor || !p) return;
  beforeChange();
  S.motor.propellant = copy ? deepCopy(p) : p;
  changed();
  renderAll();
  tellParts('linkChanged');
}

// ---------------------------------------------------------------------------
// The library card.

function libraryRow(entry, design) {
  const p = entry.propellant;
  const same = libSame(design, p);
  const use = el('button', { type: 'button', class: 'small',
    title: same ? 'This is the propellant the design uses now; Use reloads it from the library.' : 'Use this propellant in the design. Undo with Ctrl+Z.',
    onclick: () => usePropellant(p, true) }, same ? 'Reload' : 'Use');
  const remove = entry.ombrant ? null : el('button', { type: 'button', class: 'small', 'data-file': entry.file,
    title: 'Remove this propellant, which Ketterly added, from the library. Designs that use it keep their own copy.',
    onclick: () => removeFromLibrary(entry) }, '✕');
  const tests = Array.isArray(p.tests) ? p.tests.length : 0;
  return el('tr', { class: same ? 'current' : null, 'data-file': entry.file },
    el('td', null, p.name || entry.file, entry.caution ? el('div', { class: 'small caution' }, entry.caution) : null),
    el('td', { class: 'num' }, fq('density', p.density, 1)),
    el('td', null, libraryExponents(p)),
    el('td', { class: 'num' }, tests ? String(tests) : MISSING_TEXT),
    el('td', null, libraryFrom(p)),
    el('td', null, libraryDate(entry.modified)),
    el('td', { class: 'actions' }, use, remove));
}

// "Add this propellant" is Ombrant's to do while the propellant carries Ombrant's id.
export function renderLibraryAdd() {
  const add = $('lib-add');
  const design = designProp();
  if (!add || !design) return;
  add.disabled = Boolean(design.id);
  add.title = design.id
    ? (design.name || 'This') + ' is Ombrant\'s propellant, and Ombrant keeps its copy in the library. Change the recipe in Ombrant and press Add to Ketterly library there.'
    : 'Add this propellant to the library as one of Ketterly\'s own. It replaces an earlier copy Ketterly added under the same name; a propellant Ombrant published is never replaced.';
}

// Draws the library from the listing last read; `prefix` goes before the folder line.
export function drawLibrary(prefix = '') {
  if (!LIB) return;
  const design = designProp();
  const entries = LIB.entries;
  const empty = $('lib-empty');
  const table = $('lib-table');
  if (empty) {
    empty.hidden = entries.length > 0;
    empty.replaceChildren(el('b', null, 'The library is empty'),
      el('p', null, 'In Ombrant, fit the burn rate from your firings and press Add to Ketterly library on its Export page. Propellants you add here land in the same folder.'));
  }
  if (table) {
    table.hidden = entries.length === 0;
    table.tBodies[0].replaceChildren(...entries.map((entry) => libraryRow(entry, design)));
  }
  setTextOf('lib-folder', prefix + libraryFolderLine(LIB));
  renderLibraryAdd();
  const card = $('lib-card');
  if (card) labelUnits(card);
  tellParts('libraryRead');
}

// Reads the library again and draws it; `prefix` goes before the folder line.
export async function renderLibrary(prefix = '') {
  let answer;
  try {
    answer = await invoke('library_list');
  } catch (error) {
    setTextOf('lib-folder', errorText(error));
    return;
  }
  LIB = listingOf(answer);
  drawLibrary(prefix);
}

async function removeFromLibrary(entry) {
  const name = entry.propellant.name || entry.file;
  const answer = await confirmBox('Remove from the library?',
    '"' + name + '" will be deleted from ' + LIB.folder + '. Designs that use it keep their own copy.',
    [['Remove', 'remove', true], ['Cancel', 'cancel', false]]);
  if (answer !== 'remove') return;
  try {
    await invoke('library_remove', { file: entry.file });
  } catch (error) {
    await alertBox('Could not remove it', errorText(error));
  }
  await renderLibrary();
}

async function addToLibrary() {
  const p = designProp();
  if (!p) return;
  let file;
  try {
    file = await invoke('library_add', { propellant: deepCopy(p) });
  } catch (error) {
    await alertBox('Could not add it to the library', errorText(error));
    return;
  }
  await renderLibrary('Added as ' + file + '. ');
}

// ---------------------------------------------------------------------------
// The picker dialog and propellant files.

function pickButton(p, dialog, { current, facts, title, copy }) {
  return el('button', { type: 'button', class: current ? 'preset pick current' : 'preset pick', title,
    onclick: (event) => {
      event.preventDefault();
      closeDialog(dialog, 'pick');
      usePropellant(p, copy);
    } },
  el('h3', null, (p.name || 'Unnamed propellant') + (current ? ' (in use)' : '')), el('span', { class: 'facts' }, facts));
}

function fillPicker(buttons, emptyNode, unreadable, withFile) {
  $('pick-list').replaceChildren(...(buttons.length ? buttons : [emptyNode]));
  const bad = $('pick-unreadable');
  if (bad) {
    bad.textContent = unreadable;
    bad.hidden = !unreadable;
  }
  const file = $('pick-file');
  if (file) file.hidden = !withFile;
}

async function pickFromLibrary() {
  let answer;
  try {
    answer = await invoke('library_list');
  } catch (error) {
    await alertBox('Could not read the library', errorText(error));
    return;
  }
  LIB = listingOf(answer);
  const dialog = $('pick-dialog');
  const design = designProp();
  const buttons = LIB.entries.map((entry) => {
    const p = entry.propellant;
    const current = libSame(design, p);
    return pickButton(p, dialog, { current, copy: true, facts: pickFacts(p),
      title: current ? 'The propellant the design uses now; picking it reloads it from the library.' : 'Use ' + (p.name || 'this propellant') + ' in the design.' });
  });
  const empty = el('div', { class: 'designs-empty' }, el('b', null, 'The library is empty'), el('br'),
    'In Ombrant, press Add to Ketterly library on its Export page, or open a propellant file here.');
  fillPicker(buttons, empty, unreadableText(LIB.unreadable), true);
  openDialog(dialog);
}

async function openPropellant() {
  let answer;
  try {
    answer = await invoke('open_propellant');
  } catch (error) {
    await alertBox('Could not open the propellant', errorText(error));
    return;
  }
  if (answer == null) return;
  const list = Array.isArray(answer.propellants) ? answer.propellants : [];
  if (list.length === 1) {
    usePropellant(list[0], false);
    return;
  }
  if (!list.length) return;
  const dialog = $('pick-dialog');
  const buttons = list.map((p) => pickButton(p, dialog, { current: false, copy: false,
    facts: fqu('density', p.density) + ' · n ' + (propTabs(p).length ? fmt(propTabs(p)[0].n, 3) : MISSING_TEXT),
    title: 'Use ' + (p.name || 'this propellant') + (p.notes ? ': ' + String(p.notes).trim().replace(/\.$/, '') : '') + '.' }));
  fillPicker(buttons, null, '', false);
  openDialog(dialog);
}

async function savePropellant() {
  const p = designProp();
  if (!p) return;
  let path;
  try {
    path = await invoke('save_propellant', { propellant: deepCopy(p) });
  } catch (error) {
    await alertBox('Could not save', errorText(error));
    return;
  }
  if (path == null) return;
  const text = 'Saved to ' + path + '.';
  setTextOf('prop-source', text);
  BkSteps.toast(text);
}

// ---------------------------------------------------------------------------
// Binding.

function bindLibrary() {
  if (!globalThis.document || !document.body || document.body.dataset.libraryBound) return;
  document.body.dataset.libraryBound = '1';
  const on = (id, fn) => {
    const node = $(id);
    if (node) node.addEventListener('click', fn);
  };
  on('lib-add', () => addToLibrary());
  on('prop-open', () => openPropellant());
  on('prop-save', () => savePropellant());
  on('dp-change', () => pickFromLibrary());
  on('pick-file', () => {
    closeDialog($('pick-dialog'), 'file');
    openPropellant();
  });
  const cancel = document.querySelector('#pick-dialog button[value="cancel"]');
  if (cancel) {
    cancel.addEventListener('click', (event) => {
      event.preventDefault();
      closeDialog($('pick-dialog'), 'cancel');
    });
  }
  // Ombrant may have published meanwhile.
  window.addEventListener('focus', () => {
    if (currentView() === 'propellant') renderLibrary();
    tellParts('linkChanged');
  });
}

// Another design brings its own propellant. (What undo or redo brings back,
// the Ombrant link compares with the propellant it read last.)
function propellantCameIn() {
  tellParts('linkChanged');
}

registerPart('design-propellant', {
  bind: bindLibrary,
  loaded: propellantCameIn,
  unitsChanged: () => drawLibrary(),
  pickPropellant: pickFromLibrary,
});
