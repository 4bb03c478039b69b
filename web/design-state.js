// The design on screen (S), its undo and redo history, and the report of
// unsaved changes to the native side. The design is held in SI exactly as the
// commands take it.
import { invoke } from './base.js';
import { tellParts } from './parts.js';

export const S = {
  motor: null,        // the motor design being edited
  path: null,         // the file it was opened from or last saved to
  dirty: false,       // changed since it was last saved
  sim: null,          // the newest simulation answer
  simError: null,     // or its error text
  seq: 0,             // number of the newest simulation asked for
  simPending: false,  // a simulation waits or runs; the 3D model is rebuilt after its answer
  viewMode: 'grain',  // what the 3D view shows: grain, cutaway or mandrel
  undo: [],           // snapshots, oldest first
  redo: [],
  lastSnapKey: null,  // field of the last undo point, for coalescing typing
  lastSnapTime: 0,    // and when it was recorded (ms)
  together: false,    // the grains are edited as one
  designToken: 0,     // raised when another design is loaded
  docToken: 0,        // names the document on screen (its file and identity); a new one when another design comes in
};

// The last document token given out: a token names one document for the
// life of the page, also after an undo has brought an earlier document back.
let lastDocToken = 0;

// A token no document has had yet.
export function newDocToken() {
  lastDocToken = Math.max(lastDocToken, S.docToken) + 1;
  return lastDocToken;
}

const UNDO_LIMIT = 200;
// Typing in one field makes one undo point per pause this long.
const UNDO_COALESCE_MS = 1500;

// A copy of a design record that shares nothing with it (records are plain JSON).
export function deepCopy(value) {
  return value == null ? value : JSON.parse(JSON.stringify(value));
}

// The length of the motor's grain stack (m).
export function stackLengthOf(motor) {
  return ((motor && motor.grains) || []).reduce((sum, g) => sum + (Number(g.length) || 0), 0);
}

// The largest grain diameter and the stack length of a design's grains (m).
export function stackShape(grains) {
  let od = 0;
  let length = 0;
  for (const grain of grains || []) {
    if (Number.isFinite(grain.od)) od = Math.max(od, grain.od);
    if (Number.isFinite(grain.length)) length += grain.length;
  }
  return { od, length };
}

// The design with the document it belongs to: its file and its token.
function snapshot() {
  return JSON.stringify({ motor: S.motor, path: S.path, doc: S.docToken });
}

export function updateUndoButtons() {
  const doc = globalThis.document;
  if (!doc) return;
  const undoButton = doc.getElementById('btn-undo');
  const redoButton = doc.getElementById('btn-redo');
  if (undoButton) undoButton.disabled = S.undo.length === 0;
  if (redoButton) redoButton.disabled = S.redo.length === 0;
}

// Called before every design edit. `key` names the field being edited, so
// that a run of keystrokes in it makes one undo point; `now` is the time in ms.
export function beforeChange(key, now = Date.now()) {
  if (key != null && key === S.lastSnapKey && now - S.lastSnapTime < UNDO_COALESCE_MS) {
    S.lastSnapTime = now;  // the window slides while the same field is typed in
    return;
  }
  S.undo.push(snapshot());
  if (S.undo.length > UNDO_LIMIT) S.undo.shift();
  S.redo = [];
  updateUndoButtons();
  S.lastSnapKey = key == null ? null : key;
  S.lastSnapTime = now;
}

// Sections add up to their grain: the last section takes what the others
// leave, and when they would leave it under 2 % they are first scaled to 90 %.
export function normalize(design) {
  for (const grain of (design && design.grains) || []) {
    const sections = grain.sections || [];
    if (sections.length === 0) continue;
    if (sections.length === 1) {
      sections[0].length = grain.length;
      continue;
    }
    const before = sections.slice(0, -1);
    const sum = before.reduce((total, s) => total + s.length, 0);
    if (sum > 0.98 * grain.length) {
      const scale = 0.9 * grain.length / sum;
      for (const s of before) s.length *= scale;
    }
    sections[sections.length - 1].length = grain.length - before.reduce((total, s) => total + s.length, 0);
  }
  return design;
}

// After every design edit.
export function changed(options = {}) {
  setDirty(true);
  const grains = S.motor && S.motor.grains;
  if (S.together && grains && grains.length >= 2) {
    for (let i = 1; i < grains.length; i++) grains[i] = deepCopy(grains[0]);
  }
  normalize(S.motor);
  tellParts('edited', options);
}

export function setDirty(value) {
  value = Boolean(value);
  if (S.dirty === value) return;
  S.dirty = value;
  // The native side holds back a close while this is set; a failure changes nothing here.
  Promise.resolve().then(() => invoke('set_dirty', { dirty: value })).catch(() => {});
  if (globalThis.document) {
    const name = S.motor && S.motor.name;
    globalThis.document.title = (value ? '• ' : '') + (name || 'Ketterly') + ' — Ketterly';
  }
}

// The saved identity (id, revision, content hash) belongs to the file, not to
// the edit history: an undo past a save of the same document keeps it, so the
// next save updates the same design instead of giving the file a new id.
export const IDENTITY_KEYS = ['id', 'revision', 'content_sha256'];

// A design that takes the place of the one on screen as an edit (a reference
// motor opened as a design) is a new document: no file, no identity, a
// document token of its own, so that a save asks where and nothing of the
// design it replaced (its file, its id, a save still running for it) reaches
// it. Undo brings the replaced document back whole.
export function replaceDesign(motor) {
  beforeChange(null);
  for (const key of IDENTITY_KEYS) delete motor[key];
  S.motor = motor;
  S.path = null;
  S.docToken = newDocToken();
}

function restoreSnapshot(text) {
  const current = S.motor;
  const snap = JSON.parse(text);
  S.motor = snap.motor;
  if (snap.doc !== S.docToken) {
    // Another document: its file and identity come back as they were.
    S.path = snap.path == null ? null : snap.path;
    S.docToken = snap.doc;
  } else if (current && S.motor) {
    for (const key of IDENTITY_KEYS) {
      if (current[key] === undefined) delete S.motor[key];
      else S.motor[key] = current[key];
    }
  }
  setDirty(true);
  tellParts('restored');
}

export function undo() {
  if (S.undo.length === 0) return;
  S.redo.push(snapshot());
  const text = S.undo.pop();
  S.lastSnapKey = null;
  restoreSnapshot(text);
  updateUndoButtons();
}

export function redo() {
  if (S.redo.length === 0) return;
  S.undo.push(snapshot());
  const text = S.redo.pop();
  S.lastSnapKey = null;
  restoreSnapshot(text);
  updateUndoButtons();
}
