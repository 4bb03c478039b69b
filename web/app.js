// Starts the page, after every other script has loaded: wires each view,
// starts listening to the native side, and opens on the BATES template.
'use strict';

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
    callPage('bindShell');
    callPage('bindFirings');
    // Each view wires its own controls.
    callPage('bindDesignInputs');
    callPage('bindGrainsCard');
    callPage('bindStudies');
    callPage('bindPropellant');
    callPage('bindResearch');
    // The Design view offers a prediction with erosion from the start.
    Promise.resolve(callPage('refreshResearch')).then(() => {
      if (S.sim) callPage('renderResults');
    }).catch(() => {});
    callPage('bindLibrary');
    callPage('bindUpdates');
    Promise.resolve(callPage('checkForUpdate', false)).catch(() => {});
    callPage('bindStartHere');
    callPage('bindFiles');
    callPage('bindBurn');
    callPage('bindModelView');
    callPage('bindCaseRequest');
    listen('close-requested', () => callPage('onCloseRequested'));
    listen('ketterly-link', () => {
      if (START.ready) callPage('followLink');
    });
    callPage('startModelView');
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
