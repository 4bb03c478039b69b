// The update box: a quiet check for a newer version at start (when this copy
// can update itself), the offer in the sidebar with its release notes, and
// installing it when the user chooses.
// The notes are text from the update server: they go in as text nodes only.
import { $, el, invoke, listen } from './base.js';
import { registerPart } from './parts.js';
import { errorText } from './file-faults.js';
import { closeDialog, openDialog, settleUnsaved } from './files.js';

const UPDATE = { offer: null, installing: false };

// "0.34.0:", "New in 0.34.0:" or "Also in 0.34.0:".
const VERSION_LABEL = '(?:(?:New|Also) in )?\\d+\\.\\d+\\.\\d+:';

// Release notes as paragraphs, each {label, text}; label is null for a plain one.
function notesParagraphs(text) {
  const broken = String(text == null ? '' : text).replace(new RegExp('([.;])\\s+(?=' + VERSION_LABEL + ')', 'g'), '$1\n');
  const labelled = new RegExp('^(' + VERSION_LABEL + ')\\s*([\\s\\S]*)$');
  return broken.split(/[\r\n]+/).map((piece) => piece.trim()).filter(Boolean).map((piece) => {
    const m = labelled.exec(piece);
    return m ? { label: m[1], text: m[2] } : { label: null, text: piece };
  });
}

function noteNode(paragraph) {
  if (!paragraph.label) return el('p', null, paragraph.text);
  return el('p', null, el('b', null, paragraph.label), paragraph.text ? ' ' + paragraph.text : '');
}

function showUpdateNotes(offer) {
  const paragraphs = notesParagraphs(offer && offer.notes);
  for (const id of ['update-notes', 'update-notes-help']) {
    const button = $(id);
    if (button) button.hidden = paragraphs.length === 0;
  }
  const title = $('notes-title');
  if (title) title.textContent = 'What\'s new in ' + offer.version;
  const body = $('notes-body');
  if (body) body.replaceChildren(el('p', { class: 'muted' }, 'You have version ' + offer.current + '.'), ...paragraphs.map(noteNode));
}

async function checkForUpdate(manual = false) {
  const status = $('update-status');
  const tell = (text) => {
    if (manual && status) status.textContent = text;
  };
  tell('Checking…');
  let offer;
  try {
    offer = await invoke('check_update');
  } catch (error) {
    tell(errorText(error));  // the quiet check at start says nothing
    return null;
  }
  if (offer) {
    UPDATE.offer = offer;
    const text = $('update-text');
    if (text) text.textContent = 'Version ' + offer.version + ' is available.';
    const box = $('update-box');
    if (box) box.hidden = false;
    showUpdateNotes(offer);
    tell('Version ' + offer.version + ' is available. Use Install and restart in the sidebar.');
  } else {
    const help = $('update-notes-help');
    if (help) help.hidden = true;
    tell('You have the latest version.');
  }
  return offer || null;
}

async function installUpdate() {
  const button = $('update-install');
  if (!button || UPDATE.installing) return;
  // The installer closes the program: unsaved work would be lost.
  if (!(await settleUnsaved())) return;
  UPDATE.installing = true;
  button.disabled = true;
  button.textContent = 'Downloading…';
  try {
    await invoke('install_update');
  } catch (error) {
    const text = $('update-text');
    if (text) text.textContent = errorText(error);
    button.disabled = false;
    button.textContent = 'Try again';
    UPDATE.installing = false;
  }
}

function onUpdateProgress(event) {
  const button = $('update-install');
  const percent = Number(event && event.payload);
  if (!UPDATE.installing || !button || !Number.isFinite(percent)) return;
  button.textContent = 'Downloading… ' + Math.round(percent) + '%';
}

function bindUpdates() {
  if (document.body.dataset.updatesBound) return;
  document.body.dataset.updatesBound = '1';
  const on = (id, fn) => {
    const node = $(id);
    if (node) node.addEventListener('click', fn);
  };
  const openNotes = () => {
    const dialog = $('notes-dialog');
    if (dialog) openDialog(dialog);
  };
  on('update-notes', openNotes);
  on('update-notes-help', openNotes);
  on('update-install', () => installUpdate());
  on('notes-install', (event) => {
    event.preventDefault();
    closeDialog($('notes-dialog'), 'install');
    installUpdate();
  });
  on('update-check', () => checkForUpdate(true));
  listen('update-progress', onUpdateProgress);
}

// The quiet check at start, asked only of a copy that can update itself: one
// built without an update address would refuse it at every start. The check
// by hand still asks, and says why.
async function checkAtStart() {
  let can = false;
  try {
    can = (await invoke('can_update')) === true;
  } catch (_) {
    return null;  // a copy that cannot say is not asked either
  }
  return can ? checkForUpdate(false) : null;
}

registerPart('updates', {
  bind: () => {
    bindUpdates();
    checkAtStart().catch(() => {});
  },
});
