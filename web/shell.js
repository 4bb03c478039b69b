// The page's frame: the sidebar's views, the units choice, help links,
// keyboard shortcuts and redrawing after a resize. The views and cards are
// the page's parts (parts.js): the frame tells them what happens, and a part
// whose script is absent is marked so on the page instead of breaking it.
import { setUnitSystem, unitSystem } from './units.js';
import { $, labelUnits } from './base.js';
import { partRegistered, registerPart, tellParts, tellView } from './parts.js';
import { S, redo, undo, updateUndoButtons } from './design-state.js';
import { HELP_HTML } from './help.js';
import { cancelLater, later } from './timers.js';

const PAGE_VIEWS = ['design', 'burn', 'studies', 'propellant', 'export', 'help'];

// Typed-in goal boxes whose meaning depends on the unit: emptied when it changes.
const UNIT_BOUND_BOXES = ['tp-target', 'tp-min', 'st-goal-value', 'cad-handle', 'xs-z'];

const RESIZE_SETTLE_MS = 150;

export function currentView() {
  const active = document.querySelector('nav.side button.nav.active');
  return active ? active.dataset.view : 'design';
}

export function showView(name) {
  if (!PAGE_VIEWS.includes(name)) return;
  for (const button of document.querySelectorAll('nav.side button.nav')) {
    const on = button.dataset.view === name;
    button.classList.toggle('active', on);
    if (on) button.setAttribute('aria-current', 'page');
    else button.removeAttribute('aria-current');
  }
  for (const view of document.querySelectorAll('main > section.view')) view.hidden = view.id !== 'view-' + name;
  tellView(name);  // its parts draw what they show
}

// Draws the whole design again, then the view in view when it shows the design too.
export function renderAll() {
  const nameBox = $('motor-name');
  if (nameBox && document.activeElement !== nameBox) nameBox.value = (S.motor && S.motor.name) || '';
  labelUnits(document);
  tellParts('render');
  const view = currentView();
  if (view !== 'design' && view !== 'help') tellView(view, true);
  updateUndoButtons();
}

function changeUnits(system) {
  setUnitSystem(system);
  for (const id of UNIT_BOUND_BOXES) {
    const box = $(id);
    if (box) box.value = '';
  }
  renderAll();
  tellParts('unitsChanged');
}

// Marks the parts of the page whose script is not there yet: a piece of
// markup names in data-part the page part (parts.js) that draws it.
function markPending(root) {
  for (const node of (root || document).querySelectorAll('[data-part]')) {
    const present = partRegistered(node.dataset.part);
    node.classList.toggle('absent', !present);
    for (const note of node.querySelectorAll(':scope > .pending')) note.hidden = present;
  }
}

function helpHeading(id) {
  const target = document.getElementById(id);
  return target ? target.textContent.trim() : '';
}

// Each "?" link names the Help heading it opens; run again when links are added.
export function titleHelpLinks(root) {
  for (const link of (root || document).querySelectorAll('a.help-link')) {
    const heading = helpHeading((link.getAttribute('href') || '').replace(/^#/, ''));
    if (heading) link.title = 'Open Help: ' + heading;
  }
}

function bindHelpLinks() {
  document.addEventListener('click', (event) => {
    const link = event.target.closest && event.target.closest('a[href^="#help-"]');
    if (link) {
      event.preventDefault();
      showView('help');
      const target = document.getElementById(link.getAttribute('href').slice(1));
      if (target && typeof target.scrollIntoView === 'function') target.scrollIntoView({ behavior: 'smooth', block: 'start' });
      return;
    }
    const goto = event.target.closest && event.target.closest('[data-goto]');
    if (goto) showView(goto.dataset.goto);
  });
}

// Where Ctrl+Z belongs to the text being typed rather than to the design.
function typingInText(node) {
  if (!node) return false;
  if (node.id === 'motor-name' || node.tagName === 'TEXTAREA') return true;
  if (node.tagName !== 'INPUT') return false;
  const type = (node.getAttribute('type') || '').toLowerCase();
  return type === '' || type === 'text';
}

// The browser keeps one history of typing for the whole page, so its undo
// in one text box would take back the last typing in any other box, and that
// box would take it as typed. A box's text changes only by its own history,
// and a number box's only by typing or by the page's own Undo. Chromium and
// WebKit send the step's beforeinput to the box whose text it would change,
// which need not be the one in focus.
function refuseOthersHistory(event) {
  if (event.inputType !== 'historyUndo' && event.inputType !== 'historyRedo') return;
  const box = event.target;
  const numberBox = box && box.tagName === 'INPUT' && (box.getAttribute('type') || '').toLowerCase() === 'number';
  if (numberBox || box !== document.activeElement) event.preventDefault();
}

function onShellKey(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = event.key.toLowerCase();
  if (key === 's') {
    event.preventDefault();
    tellParts('saveAsked', event.shiftKey);
    return;
  }
  if (typingInText(document.activeElement)) return;
  if (key === 'z' && !event.shiftKey) {
    event.preventDefault();
    undo();
  } else if (key === 'y' || (key === 'z' && event.shiftKey)) {
    event.preventDefault();
    redo();
  }
}

export function bindShell() {
  if (document.body.dataset.shellBound) return;
  document.body.dataset.shellBound = '1';
  for (const button of document.querySelectorAll('nav.side button.nav')) {
    button.addEventListener('click', () => showView(button.dataset.view));
  }
  const units = $('unit-system');
  if (units) {
    units.value = unitSystem();
    units.addEventListener('change', () => changeUnits(units.value));
  }
  bindHelpLinks();
  document.addEventListener('keydown', onShellKey);
  document.addEventListener('beforeinput', refuseOthersHistory, true);
  let resizeTimer = null;
  window.addEventListener('resize', () => {
    cancelLater(resizeTimer);
    resizeTimer = later(() => tellParts('resized'), RESIZE_SETTLE_MS);
  });
  // The help text is the page's own static markup, never text from a file.
  const help = $('help-body');
  if (help && !help.firstChild) help.innerHTML = HELP_HTML;
  titleHelpLinks(document);
  markPending(document);
  labelUnits(document);
  updateUndoButtons();
}

// Undo and redo put back a whole design: the frame draws it all again.
registerPart('frame', { restored: renderAll });
