// Files and questions of the page: new designs from templates, opening from
// the library or any file, saving, deleting from the library, the question
// about unsaved work, and the design links another program sends.
import { MISSING_TEXT, fmt, fmtDateOfSeconds, fmtList, fqu } from './format.js';
import { $, el, invoke, say } from './base.js';
import { registerPart, tellParts } from './parts.js';
import { IDENTITY_KEYS, S, deepCopy, newDocToken, normalize, redo, setDirty, stackLengthOf, undo, updateUndoButtons } from './design-state.js';
import { renderAll, showView } from './shell.js';
import { shapeIcon } from './core-shapes.js';
import { errorText, plainFileFault } from './file-faults.js';

// The templates the program offers, as the `templates` query gave them at start.
export const TEMPLATES = [];

// The question about unsaved work while it is being asked, so that a second
// caller (a close request during the question) shares the same answer.
const UNSAVED = { asking: null };

function designTitle() {
  const name = S.motor && S.motor.name;
  return (S.dirty ? '• ' : '') + (name || 'Ketterly') + ' — Ketterly';
}

// ---- Dialogs ----

export function openDialog(dialog) {
  if (dialog.open) return;
  if (typeof dialog.showModal === 'function') dialog.showModal();
  else dialog.setAttribute('open', '');
}

// Closes a dialog with a value, as its form's buttons do.
export function closeDialog(dialog, value) {
  if (!dialog) return;
  if (typeof dialog.close === 'function') {
    if (dialog.open) dialog.close(value == null ? undefined : value);
    return;
  }
  if (!dialog.hasAttribute('open')) return;
  if (value != null) dialog.returnValue = value;
  dialog.removeAttribute('open');
  dialog.dispatchEvent(new Event('close'));
}

// Resolves with the value the dialog closes with: a button's, or "" on Escape.
function dialogAnswer(dialog) {
  dialog.returnValue = '';  // Escape keeps the last value; it must not answer for this question
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue || ''), { once: true });
    openDialog(dialog);
  });
}

function dialogButton(dialog, label, value, primary, tip) {
  return el('button', { type: 'button', value, class: primary ? 'primary' : null, title: tip || label,
    onclick: (event) => {
      event.preventDefault();
      closeDialog(dialog, value);
    } }, label);
}

// buttons: each [label, value, primary, tooltip].
export function confirmBox(title, text, buttons) {
  const dialog = $('confirm-dialog');
  if (!dialog) return Promise.resolve('');
  $('confirm-title').textContent = title;
  $('confirm-text').textContent = text;
  $('confirm-buttons').replaceChildren(...buttons.map(([label, value, primary, tip]) => dialogButton(dialog, label, value, primary, tip)));
  return dialogAnswer(dialog);
}

export function alertBox(title, text) {
  return confirmBox(title, text, [['OK', 'ok', true]]);
}

// The markup's own buttons (Cancel, Close) of the dialogs of this script
// close their dialog with their value.
const FILE_DIALOGS = ['new-dialog', 'open-dialog', 'confirm-dialog', 'notes-dialog'];

function bindDialogButtons() {
  for (const button of document.querySelectorAll(FILE_DIALOGS.map((id) => '#' + id + ' form button[value]').join(', '))) {
    if (button.dataset.closes) continue;
    button.dataset.closes = '1';
    button.addEventListener('click', (event) => {
      event.preventDefault();
      closeDialog(button.closest('dialog'), button.value);
    });
  }
}

// ---- Unsaved work ----

export function settleUnsaved() {
  if (!S.dirty) return Promise.resolve(true);
  if (!UNSAVED.asking) {
    UNSAVED.asking = askAboutUnsaved().finally(() => { UNSAVED.asking = null; });
  }
  return UNSAVED.asking;
}

async function askAboutUnsaved() {
  const name = S.motor && S.motor.name ? '"' + S.motor.name + '"' : 'Untitled motor';
  const answer = await confirmBox('Save changes?', name + ' has changes that are not saved.', [
    ['Save', 'save', true, 'Save the design, then go on.'],
    ['Don\'t save', 'discard', false, 'Go on and lose the changes.'],
    ['Cancel', 'cancel', false, 'Go back to the design.'],
  ]);
  if (answer === 'save') return save(false);
  return answer === 'discard';
}

// ---- Saving ----

function saveSummary() {
  const s = S.simError == null && S.sim ? S.sim.summary : null;
  if (!s) return null;
  const { designation, total_impulse, burn_time, avg_thrust, peak_pressure, peak_flux, throat_d } = s;
  return { designation, total_impulse, burn_time, avg_thrust, peak_pressure, peak_flux, throat_d };
}

// One save at a time: a second press while the file dialog is up would
// otherwise ask twice and could give one design two files and two ids.
const SAVING = { running: null };

export function save(asNew = false) {
  if (!SAVING.running) {
    SAVING.running = saveNow(asNew).finally(() => { SAVING.running = null; });
  }
  return SAVING.running;
}

async function saveNow(asNew) {
  if (!S.motor) return false;
  const token = S.designToken;
  const doc = S.docToken;
  tellParts('saving');  // the case loads sent after the save hold the prediction on screen
  const motor = deepCopy(S.motor);
  const sent = JSON.stringify(motor);
  const from = S.path || null;
  let answer;
  try {
    answer = await invoke('save_design', { motor, path: asNew ? null : from, from, summary: saveSummary() });
  } catch (error) {
    await alertBox('Could not save', errorText(error));
    return false;
  }
  if (answer == null) return false;
  if (token !== S.designToken || doc !== S.docToken) {
    // Another design came in meanwhile; the file holds the old one. The save
    // cleared the native flag, which unsaved work on screen still needs.
    if (S.dirty) invoke('set_dirty', { dirty: true }).catch(() => {});
    return true;
  }
  // Edits made while the save ran are not in the file, so they stay unsaved.
  const editedMeanwhile = JSON.stringify(S.motor) !== sent;
  S.path = answer.path;
  if (answer.copied) delete S.motor.flight_export;
  S.motor.id = answer.id;
  S.motor.revision = answer.revision;
  S.motor.content_sha256 = answer.content_sha256;
  Promise.resolve().then(() => tellParts('saved')).catch(() => {});
  if (editedMeanwhile) {
    // The save cleared the native flag; the changes since still hold a close back.
    invoke('set_dirty', { dirty: true }).catch(() => {});
  } else {
    setDirty(false);
  }
  document.title = designTitle();
  say(answer.index_error ? 'Saved. ' + answer.index_error : 'Saved.');
  return true;
}

// ---- Loading and opening ----

export function load(motor, path) {
  showOpenNotes([]);
  S.motor = motor;
  S.path = path || null;
  S.designToken += 1;
  S.docToken = newDocToken();
  const grains = (motor && motor.grains) || [];
  const first = grains.length ? JSON.stringify(grains[0]) : '';
  S.together = grains.length >= 2 && grains.every((g) => JSON.stringify(g) === first);
  S.undo = [];
  S.redo = [];
  S.lastSnapKey = null;
  updateUndoButtons();
  normalize(S.motor);
  for (const id of ['tp-target', 'tp-min', 'xs-z']) {
    const box = $(id);
    if (box) box.value = '';
  }
  setDirty(false);
  document.title = designTitle();
  // Each part forgets what belonged to the last design and asks for what the
  // new one needs (its simulation, its model) before everything is drawn.
  tellParts('loaded');
  renderAll();
}

async function openDesign(path = null) {
  let answer;
  try {
    answer = await invoke('open_design', { path });
  } catch (error) {
    await alertBox('Could not open the design', errorText(error));
    return false;
  }
  if (answer == null) return false;
  // An imported motor has no file of its own yet.
  load(answer.motor, answer.path || null);
  if (!answer.path) {
    setDirty(true);
    document.title = designTitle();
    showOpenNotes(importWarnings(answer));
  }
  return true;
}

const IMPORT_FIRST_LINE = 'Imported from openMotor.';

// What an import could not carry over exactly: the answer's warnings when it
// lists them, else the lines of the design's notes after the import's first.
function importWarnings(answer) {
  if (Array.isArray(answer.warnings)) return answer.warnings.map(String).filter((line) => line.trim());
  const notes = String((answer.motor && answer.motor.notes) || '');
  return notes.split('\n').map((line) => line.trim()).filter((line) => line && line !== IMPORT_FIRST_LINE);
}

// The notes box over the Design page's cards: shown until dismissed or
// until another design comes in; hidden when there is nothing to say.
function showOpenNotes(lines) {
  const box = $('open-notes');
  if (!box) return;
  box.hidden = lines.length === 0;
  $('open-notes-title').textContent = lines.length === 1
    ? 'Opened from openMotor; one thing did not carry over exactly:'
    : 'Opened from openMotor; ' + lines.length + ' things did not carry over exactly:';
  $('open-notes-list').replaceChildren(...lines.map((line) => el('li', null, line)));
}

// ---- The Open dialog ----

async function openMotor() {
  if (!(await settleUnsaved())) return;
  await renderDesigns();
  openDialog($('open-dialog'));
}

function sizeText(grains, od, length) {
  if (!(od > 0) || !(length > 0)) return null;
  return (grains >= 2 ? grains + ' grains, ' : '') + fqu('len', od, -1) + ' × ' + fqu('len', length, -1);
}

function designFacts(entry) {
  const facts = [sizeText(entry.grains, entry.od, entry.length)];
  if (entry.propellant) facts.push(entry.propellant);
  if (entry.total_impulse > 0) facts.push(fmt(entry.total_impulse, 0) + ' N·s');
  if (entry.revision != null) facts.push('revision ' + entry.revision);
  if (Number.isFinite(entry.modified) && entry.modified > 0) {
    facts.push(fmtDateOfSeconds(entry.modified));
  }
  return facts.filter(Boolean).join(' · ');
}

function designRow(entry, folder) {
  const dialog = $('open-dialog');
  const open = el('button', { type: 'button', class: 'preset design-item', title: 'Open ' + entry.file + '.',
    onclick: () => {
      closeDialog(dialog, 'open');
      openDesign(entry.path);
    } },
  el('span', { class: 'designation' }, entry.designation || MISSING_TEXT),
  el('span', { class: 'design-text' }, el('h3', null, entry.name || entry.file), el('span', { class: 'facts' }, designFacts(entry))));
  const rows = [open];
  if (entry.propellant_behind != null) {
    const made = entry.propellant_revision != null ? String(entry.propellant_revision) : '(none)';
    rows.push(el('div', { class: 'behind',
      title: 'This design was made with revision ' + made + ' of ' + (entry.propellant || 'its propellant') +
        '. Open it and press Update to revision ' + entry.propellant_behind + ' on the Design page.' },
    'Propellant behind: made with revision ' + made + '; Ombrant has revision ' + entry.propellant_behind));
  }
  const remove = el('button', { type: 'button', class: 'design-delete', title: 'Delete this design from the library.',
    onclick: () => deleteDesign(entry, folder) }, '✕');
  return el('div', { class: 'design-row' }, el('div', { class: 'design-main' }, rows), remove);
}

async function deleteDesign(entry, folder) {
  closeDialog($('open-dialog'), 'delete');
  const name = entry.name ? '"' + entry.name + '"' : entry.file;
  const answer = await confirmBox('Delete this design?', name + ' (' + entry.file + ') will be deleted from ' + folder + '.', [
    ['Delete', 'delete', true],
    ['Cancel', 'cancel', false],
  ]);
  if (answer === 'delete') {
    try {
      const left = await invoke('designs_remove', { file: entry.file });
      if (entry.path && entry.path === S.path) forgetDeletedFile();
      if (left) await alertBox('Deleted, with one thing left to do', String(left));
    } catch (error) {
      await alertBox('Could not delete it', errorText(error));
    }
  }
  await renderDesigns();
  openDialog($('open-dialog'));
}

// The design on screen lost its file: it is unsaved work again, and its next
// save makes a new file with a new identity rather than reviving the old one.
function forgetDeletedFile() {
  S.path = null;
  if (S.motor) for (const key of IDENTITY_KEYS) delete S.motor[key];
  setDirty(true);  // tells the native side, and the title shows it
}

function unreadableLine(item) {
  const file = typeof item === 'string' ? item : item.file;
  const reason = typeof item === 'string' ? '' : item.reason;
  return el('div', null, el('b', null, file), reason ? ' cannot be opened. ' + plainFileFault(reason) : ' cannot be opened.');
}

function folderLine(listing) {
  const parts = ['Folder: ' + listing.folder];
  const groups = (listing.shared_ids || []).map((group) => fmtList(group.files) +
    ' are copies of one design, so a firing recorded on it cannot tell them apart. Open one and use Save As to make it a separate design');
  if (groups.length) parts.push(groups.join('. ') + '.');
  if (listing.not_listed) parts.push(listing.not_listed);
  if (listing.index_error) parts.push(listing.index_error);
  return parts.join(' · ');
}

async function renderDesigns() {
  const list = $('designs-list');
  const empty = $('designs-empty');
  const unreadable = $('designs-unreadable');
  const folder = $('designs-folder');
  let listing;
  try {
    listing = await invoke('designs_list');
  } catch (error) {
    list.replaceChildren();
    if (empty) empty.hidden = true;
    if (unreadable) {
      unreadable.replaceChildren();
      unreadable.hidden = true;
    }
    if (folder) folder.textContent = errorText(error);
    return;
  }
  const entries = listing.entries || [];
  if (empty) empty.hidden = entries.length > 0;
  list.replaceChildren(...entries.map((entry) => designRow(entry, listing.folder)));
  const bad = listing.unreadable || [];
  if (unreadable) {
    unreadable.replaceChildren(...bad.map(unreadableLine));
    unreadable.hidden = bad.length === 0;
  }
  if (folder) folder.textContent = folderLine(listing);
}

// ---- The New dialog ----

// One icon per distinct core shape of the first grain, with the points of its first section.
function templateIcons(motor) {
  const sections = (motor && motor.grains && motor.grains[0] && motor.grains[0].sections) || [];
  const seen = new Map();
  for (const sec of sections) if (!seen.has(sec.kind)) seen.set(sec.kind, sec.count || 6);
  const icons = [];
  for (const [kind, count] of seen) {
    const icon = shapeIcon(kind, count);
    if (icon) icons.push(icon);
  }
  return icons;
}

function templateLine(motor) {
  const grains = (motor && motor.grains) || [];
  const od = grains.length ? grains[0].od : NaN;
  const prop = ((motor && motor.propellant && motor.propellant.name) || '').split(' (')[0];
  return (grains.length >= 2 ? grains.length + ' grains, ' : '') + fqu('len', od, -1) + ' × ' + fqu('len', stackLengthOf(motor), -1) + ' · ' + prop;
}

async function newMotor() {
  if (!(await settleUnsaved())) return;
  const dialog = $('new-dialog');
  $('template-list').replaceChildren(...TEMPLATES.map((t) => el('button', {
    type: 'button', class: 'preset template', value: t.id, title: 'Start a new motor from the ' + t.name + ' template.',
    onclick: (event) => {
      event.preventDefault();
      closeDialog(dialog, t.id);
      load(deepCopy(t.motor), null);
    },
  }, el('span', { class: 'icons' }, templateIcons(t.motor)), el('h3', null, t.name), el('span', { class: 'blurb' }, t.blurb || ''),
  el('span', { class: 'facts' }, templateLine(t.motor)))));
  openDialog(dialog);
}

// The template the page opens on: "bates", else the first.
export function startTemplate(templates) {
  return templates.find((t) => t.id === 'bates') || templates[0] || null;
}

// ---- Design links and closing ----

function showLinkedDesign() {
  showView('design');
  tellParts('linkShown');
  const card = $('case-card');
  if (card && typeof card.scrollIntoView === 'function') card.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
}

export async function followLink() {
  let id;
  try {
    id = await invoke('take_link');
  } catch (_) {
    return;  // nothing to follow
  }
  if (!id) return;
  if (S.motor && S.motor.id === id) {
    showLinkedDesign();
    return;
  }
  let path;
  try {
    path = await invoke('design_for_link', { id });
  } catch (error) {
    await alertBox('Could not open the design Wendle asked for', errorText(error));
    return;
  }
  if (!path) {
    await alertBox('That design is not in the library here', 'Wendle asked for a design (' + id +
      ') that is not in Documents/Brennock/Motors on this computer. If it is saved somewhere else, open it with Open, then answer Wendle on the Case card.');
    return;
  }
  if (!(await settleUnsaved())) return;
  if (await openDesign(path)) showLinkedDesign();
}

export async function onCloseRequested() {
  if (await settleUnsaved()) invoke('quit_app').catch(() => {});
}

// ---- Header actions ----

function setSaveMenu(open) {
  const menu = $('save-menu');
  if (menu) menu.hidden = !open;
  const button = $('btn-save-menu');
  if (button) button.setAttribute('aria-expanded', open ? 'true' : 'false');
}

function bindFiles() {
  if (document.body.dataset.filesBound) return;
  document.body.dataset.filesBound = '1';
  const on = (id, fn) => {
    const node = $(id);
    if (node) node.addEventListener('click', fn);
  };
  on('btn-undo', () => undo());
  on('btn-redo', () => redo());
  on('btn-new', () => newMotor());
  on('btn-open', () => openMotor());
  on('btn-save-menu', (event) => {
    event.stopPropagation();  // the page-wide click would close it again
    const menu = $('save-menu');
    setSaveMenu(Boolean(menu && menu.hidden));
  });
  on('btn-save', () => {
    setSaveMenu(false);
    save(false);
  });
  on('btn-save-as', () => {
    setSaveMenu(false);
    save(true);
  });
  on('open-browse', () => {
    closeDialog($('open-dialog'), 'browse');
    openDesign(null);
  });
  document.addEventListener('click', () => setSaveMenu(false));
  on('open-notes-dismiss', () => showOpenNotes([]));
  window.addEventListener('beforeunload', holdUnsavedWork);
  bindDialogButtons();
}

// A reload or a closed browser tab would drop unsaved work: the browser asks first.
function holdUnsavedWork(event) {
  if (!S.dirty) return;
  event.preventDefault();
  event.returnValue = '';
}

// ---- The first-run box ----

const START_SEEN_KEY = 'ketterly-start-seen';

function startSeen() {
  try {
    return globalThis.localStorage && globalThis.localStorage.getItem(START_SEEN_KEY) === '1';
  } catch (_) {
    return false;  // storage that cannot be read shows the box
  }
}

// Propellants of the templates that are real formulations, not examples.
const START_REAL_PROPELLANTS = ['Wimpy Red'];

// The first step names the design on screen and its propellant, so that it
// stays true after another template is chosen; a design that is no template
// (a reference motor, a file of the user's) is named as the design on screen.
function startTemplateText(motor) {
  const design = motor && typeof motor.name === 'string' ? motor.name.trim() : '';
  const propellant = motor && motor.propellant && typeof motor.propellant.name === 'string' ? motor.propellant.name.trim() : '';
  if (!design || !propellant) return '.';
  const uses = ' uses ' + propellant + (START_REAL_PROPELLANTS.includes(propellant) ? ', a real propellant.' : '.');
  const template = TEMPLATES.some((t) => [t.name, t.motor && t.motor.name].some((name) => typeof name === 'string' && name.trim() === design));
  return template ? '; this ' + design + uses : '; the design on screen, ' + design + ',' + uses;
}

function renderStartHere() {
  const step = globalThis.document ? $('start-template') : null;
  if (step) step.replaceChildren('Start from a template with ', el('b', null, 'New…'), startTemplateText(S.motor));
}

function bindStartHere() {
  const box = $('start-here');
  if (!box) return;
  box.hidden = startSeen();
  const dismiss = $('start-dismiss');
  if (dismiss) {
    dismiss.addEventListener('click', () => {
      box.hidden = true;
      try {
        globalThis.localStorage.setItem(START_SEEN_KEY, '1');
      } catch (_) { /* hidden for this run only */ }
    });
  }
  const help = $('start-help');
  if (help) {
    help.addEventListener('click', () => {
      showView('help');
      // The usual workflow is the top of Help, right under its title.
      const view = $('view-help');
      if (view) view.scrollTop = 0;
    });
  }
}

registerPart('files', {
  bind: () => {
    bindStartHere();
    bindFiles();
  },
  render: renderStartHere,
  saveAsked: (asNew) => save(asNew),
});
