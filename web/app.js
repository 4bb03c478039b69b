// Starts the page, after every other script has loaded: wires each view,
// starts listening to the native side, and opens on the BATES template.
import { el, invoke, listen } from './base.js';
import { tellParts } from './parts.js';
import { deepCopy } from './design-state.js';
import { bindShell } from './shell.js';
import { startModelView } from './model-view.js';
import { errorText } from './file-faults.js';
import { TEMPLATES, followLink, load, onCloseRequested, startTemplate } from './files.js';

// The program's version in the sidebar and in Help's About section.
function showVersion() {
  return invoke('app_version').then(
    (version) => {
      for (const id of ['version', 'app-version']) {
        const node = document.getElementById(id);
        if (node) node.textContent = version;
      }
    },
    () => {
      const node = document.getElementById('version');
      if (node) node.textContent = '';  // the version stays empty
    });
}

function showStartFailure(error) {
  const box = el('div', { class: 'error start-error', role: 'alert' }, 'Ketterly could not start: ' + errorText(error));
  const main = document.querySelector('main');
  if (main) main.prepend(box);
  else document.body.prepend(box);
}

// Links that arrive while the page starts stay pending on the native side
// until the start has opened its first design, so none is overwritten by it.
const START = { ready: false };

async function init() {
  showVersion();
  try {
    // The frame: units, help, navigation and the page-wide clicks.
    bindShell();
    // Each view and card wires its own controls (parts.js), in the order of their scripts.
    tellParts('bind');
    listen('close-requested', () => onCloseRequested());
    listen('ketterly-link', () => {
      if (START.ready) followLink();
    });
    startModelView();
    const templates = await invoke('templates');
    TEMPLATES.splice(0, TEMPLATES.length, ...(Array.isArray(templates) ? templates : []));
    const first = startTemplate(TEMPLATES);
    if (first) load(deepCopy(first.motor), null);
    // A link given when the program started, or sent since, waits for the page until now.
    START.ready = true;
    await followLink();
  } catch (error) {
    showStartFailure(error);
  }
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
else init();
