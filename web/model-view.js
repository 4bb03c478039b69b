// The Design page's Model card: asks the native side for the meshes of the
// design on screen and hands them to the 3D viewer (viewer.js), as cast, cut
// in half, or as the casting mandrel's pieces. The results come first: the
// model is rebuilt after the newest simulation's tiles have painted, only
// while its card is on screen, and only when its grains changed.
import { $, cssVar, invoke } from './base.js';
import { registerPart } from './parts.js';
import { S, deepCopy, stackShape } from './design-state.js';
import { inUnits } from './results.js';
import { Viewer } from './viewer.js';
import { cancelLater, later } from './timers.js';

// Requests wait for a pause in the typing this long.
const MESH_DELAY_MS = 260;
const MODEL_USAGE_TEXT = 'Drag to turn, scroll to zoom, right-drag to pan.';
const MODEL_NO_SCRIPT_TEXT = 'The 3D view could not be loaded, so the model is not drawn. Everything else works.';
const MANDREL_COLORS = ['--series-1', '--series-3', '--series-4', '--series-2'];
const VIEW_MODES = ['grain', 'cutaway', 'mandrel'];

export const MV = {
  seq: 0,          // number of the newest mesh request
  timer: null,     // the pending debounced request
  refit: false,    // a refit was asked by a call the pending request stands for
  owed: false,     // the model on screen is older than the design
  onScreen: true,  // the view is on screen (watched where the browser can)
  started: false,  // the viewer was started on the Model card
  asked: null,     // what the newest request was made from (meshSource)
  sent: null,      // the design it was sent, as text
  failed: false,   // the newest answer was a refusal
  notes: [],       // the mandrel notes of the newest answer, in SI
};

// Height of the model view in px, so a slender motor is not a thread in a big
// box: 200 to 380 px, following the motor's diameter over its length.
function modelViewHeight(width, grains) {
  const { od, length } = stackShape(grains);
  const w = width > 0 ? width : 500;
  const ratio = length > 0 ? od / length : 0;
  return Math.round(Math.max(200, Math.min(380, w * 0.85 * ratio * 1.6 + 110)));
}

function fitViewHeight(box) {
  if (box) box.style.height = modelViewHeight(box.clientWidth, S.motor && S.motor.grains) + 'px';
}

function mvColor(name, fallback) {
  return (globalThis.document ? cssVar(name) : '') || fallback;
}

// The meshes of a preview_meshes answer as the viewer draws them: in the grain
// views one pair per grain (burning surfaces, then inhibited ones); in the
// mandrel view each piece in the next colour of the cycle, metallic.
function modelMeshes(answer, viewMode) {
  const meshes = (answer && Array.isArray(answer.meshes)) ? answer.meshes : [];
  if (viewMode === 'mandrel') {
    return meshes.map((mesh, i) => ({
      positions: mesh.positions,
      indices: mesh.indices,
      color: mvColor(MANDREL_COLORS[i % MANDREL_COLORS.length], '#2a78d6'),
      metal: true,
    }));
  }
  const burning = mvColor('--grain-3d', '#a3a8ae');
  const inhibited = mvColor('--inhibit-3d', '#c9a86e');
  const cut = mvColor('--grain-cut-3d', '#6f757c');
  return meshes.map((mesh, i) => ({
    positions: mesh.positions,
    indices: mesh.indices,
    color: i % 2 === 0 ? burning : inhibited,
    capColor: cut,
  }));
}

function mvMessage(text) {
  const line = $('viewer-msg');
  if (line) line.textContent = text;
}

function mvNote(text) {
  const note = $('mandrel-note');
  if (note) note.textContent = text;
}

// The mandrel notes as one text, their lengths in the user's unit.
export function mandrelNoteText(notes) {
  return (Array.isArray(notes) ? notes : []).map((note) => inUnits(String(note))).join(' ');
}

function mvViewer() {
  const viewer = Viewer;
  return viewer && typeof viewer.show === 'function' && viewer.ready ? viewer : null;
}

// Asks for the meshes 260 ms after the last call; a refit asked by any call
// in the wait is kept. A simulation waiting or running then holds the request
// back until its results are drawn, and a view off screen until it comes on.
function scheduleMeshes(refit = false) {
  MV.refit = MV.refit || Boolean(refit);
  MV.owed = true;
  cancelLater(MV.timer);
  MV.timer = later(() => {
    MV.timer = null;
    return rebuildModel();
  }, MESH_DELAY_MS);
}

function rebuildModel() {
  if (!MV.owed || MV.timer != null || S.simPending || !MV.onScreen) return;
  MV.owed = false;
  const again = MV.refit;
  MV.refit = false;
  if (again || modelOutOfDate()) loadMeshes(again);
}

// What the meshes are made from: the grains alone, as grains or as mandrels.
function meshSource(motor, viewMode) {
  return JSON.stringify([viewMode === 'mandrel' ? 'mandrel' : 'grain', motor ? motor.grains : null]);
}

// The model on screen stands for the design while its grains are those it
// was asked for. The native side checks the whole design before it meshes
// it, so after a refusal, or while the simulation refuses the design, what
// is wrong may lie outside the grains and the model is asked for again.
function modelOutOfDate() {
  return MV.failed || S.simError != null || MV.asked !== meshSource(S.motor, S.viewMode);
}

// Called once a simulation's results have painted.
function modelAfterResults() {
  rebuildModel();
}

// Rebuilds a model owed since the view left the screen when it comes back.
function watchModelOnScreen(box) {
  if (typeof IntersectionObserver !== 'function') return;
  const observer = new IntersectionObserver((entries) => {
    const entry = entries[entries.length - 1];
    MV.onScreen = Boolean(entry && entry.isIntersecting);
    if (MV.onScreen) rebuildModel();
  });
  observer.observe(box);
}

function loadMeshes(refit) {
  const viewer = mvViewer();
  if (!viewer || !S.motor) return Promise.resolve();
  const seq = ++MV.seq;
  const mode = S.viewMode;
  fitViewHeight($('viewer'));
  const motor = deepCopy(S.motor);
  MV.asked = meshSource(motor, mode);
  MV.sent = JSON.stringify(motor);
  return invoke('preview_meshes', { motor, mode: mode === 'mandrel' ? 'mandrel' : 'grain' }).then(
    (answer) => {
      if (seq !== MV.seq) return;  // a newer request is under way
      MV.failed = false;
      MV.notes = mode === 'mandrel' && answer && Array.isArray(answer.notes) ? answer.notes : [];
      viewer.show(modelMeshes(answer, mode), { cutaway: mode === 'cutaway', refit });
      mvMessage(MODEL_USAGE_TEXT);
      mvNote(mandrelNoteText(MV.notes));
    },
    (error) => {
      if (seq !== MV.seq) return;
      MV.failed = true;
      MV.notes = [];
      viewer.clear();
      mvMessage(String(error));
      mvNote('');
      // The design moved on while it was refused: it may be fine by now.
      if (JSON.stringify(S.motor) !== MV.sent) scheduleMeshes();
    });
}

// The view buttons: Grain, Cutaway, Mandrel. Always reframes.
function setViewMode(mode) {
  if (!VIEW_MODES.includes(mode)) return;
  S.viewMode = mode;
  for (const button of document.querySelectorAll('#view-mode button[data-mode]')) {
    button.setAttribute('aria-selected', button.dataset.mode === mode ? 'true' : 'false');
  }
  scheduleMeshes(true);
}

function bindModelView() {
  const group = $('view-mode');
  if (!group || group.dataset.bound) return;
  group.dataset.bound = '1';
  group.addEventListener('click', (event) => {
    const button = event.target.closest && event.target.closest('button[data-mode]');
    if (button && button.dataset.mode !== S.viewMode) setViewMode(button.dataset.mode);
  });
}

// Starts the viewer on the Model card, once.
export function startModelView() {
  if (MV.started) return;
  const box = $('viewer');
  const viewer = Viewer;
  if (!box) return;
  MV.started = true;
  watchModelOnScreen(box);
  fitViewHeight(box);
  // While a simulation waits or runs the model on screen is about to be
  // replaced, so it is not redrawn in the meantime.
  if (!viewer.init(box, { holdWhile: () => S.simPending })) {
    mvMessage(viewer.problem || MODEL_NO_SCRIPT_TEXT);
    return;
  }
  scheduleMeshes(true);
}

registerPart('model', {
  bind: bindModelView,
  edited: () => scheduleMeshes(),
  restored: () => scheduleMeshes(),
  loaded: () => scheduleMeshes(true),
  simulated: modelAfterResults,
  // What a new model would bring along with it, when no new model is owed.
  unitsChanged: () => mvNote(mandrelNoteText(MV.notes)),
  resized: () => { if (MV.started) fitViewHeight($('viewer')); },
});
