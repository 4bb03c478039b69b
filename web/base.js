// What every page script uses: the native side's commands and events, and
// small helpers to find and build elements.
import { U } from './units.js';
import { unitWords } from './format.js';
import { BkSteps } from './steps.js';
import { untilAnswered } from './timers.js';

// Calls the native command `name` with the argument object; resolves to its
// JSON answer, rejects with its error text.
export function invoke(name, args = {}) {
  const shell = globalThis.ketterly;
  if (!shell || typeof shell.invoke !== 'function') {
    return Promise.reject('Ketterly\'s window is not connected to this page, so "' + name + '" cannot run.');
  }
  const answer = shell.invoke(name, args);
  return answer && typeof answer.then === 'function' ? untilAnswered(answer) : answer;
}

// Subscribes to the native event `name`; the handler gets {payload}.
// Returns a function that stops listening.
export function listen(name, handler) {
  const shell = globalThis.ketterly;
  if (!shell || typeof shell.listen !== 'function') return () => {};
  return shell.listen(name, (payload) => handler({ payload }));
}

export function $(id) {
  return document.getElementById(id);
}

// Sets the text of the element with this id, leaving the node alone when it
// already says so (a redraw per frame would otherwise touch the page each time).
export function setTextOf(id, text) {
  const node = $(id);
  if (node && node.textContent !== text) node.textContent = text;
}

export function cssVar(name) {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

// Builds an element. Attributes: null or false skipped; "class" the class
// name; "on…" an event listener; "html" inner HTML (only for markup the page
// wrote itself, never for text from files); true an empty attribute.
// Children are flattened; null skipped; anything not a node becomes text.
export function el(tag, attrs, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs || {})) {
    if (value == null || value === false) continue;
    if (name === 'class') node.className = value;
    else if (name.startsWith('on') && typeof value === 'function') node.addEventListener(name.slice(2), value);
    else if (name === 'html') node.innerHTML = value;
    else if (value === true) node.setAttribute(name, '');
    else node.setAttribute(name, String(value));
  }
  elAppend(node, children);
  return node;
}

export function elAppend(node, children) {
  for (const child of children.flat(Infinity)) {
    if (child == null) continue;
    node.appendChild(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

// A message about the design as a whole: the Design page's status line, and
// a toast when the Design page is not in view.
export function say(text) {
  const line = $('status');
  if (line) line.textContent = text;
  const design = $('view-design');
  const designHidden = !design || design.hidden;
  if (designHidden && text) BkSteps.toast(text);
}

// Writes the unit of each element's quantity (data-q) after its own first
// text, and each tooltip kept with its quantities in data-tip (unitWords) in
// the chosen units.
export function labelUnits(root) {
  for (const node of (root || document).querySelectorAll('[data-q]')) {
    if (node.dataset.base === undefined) node.dataset.base = labelBaseText(node);
    setLabelText(node, node.dataset.base + ' (' + U(node.dataset.q).u + ')');
  }
  for (const node of (root || document).querySelectorAll('[data-tip]')) node.title = unitWords(node.dataset.tip);
}

function labelBaseText(node) {
  for (const child of node.childNodes) if (child.nodeType === 3 && child.data.trim()) return child.data.trim();
  return '';
}

function setLabelText(node, text) {
  for (const child of node.childNodes) {
    if (child.nodeType === 3 && child.data.trim()) {
      child.data = text;
      return;
    }
  }
  node.insertBefore(document.createTextNode(text), node.firstChild);
}
