// The page's side of the link with the propellant program, Ombrant: where the
// design's propellant stands against the library, what the installed Ombrant
// can take, its answers to what was suggested, and what still waits for one.
// All of it is read again whenever the window comes back into focus, which is
// when somebody has just been in Ombrant, and shown in the three notice boxes
// of the Design page, the Propellant page and the Burn page's erosive card.
import { $, el, invoke, say } from './base.js';
import { registerPart, tellParts } from './parts.js';
import { S, beforeChange, deepCopy, setDirty } from './design-state.js';
import { LK } from './ombrant-state.js';
import { EI } from './erosive-inputs.js';
import { eiRefresh } from './eb-checklist.js';
import { fmtDate } from './format.js';
import { scheduleSim } from './results.js';
import { renderDesignProp, renderPropellant } from './propellant.js';
import { errorText, plainFileFault } from './file-faults.js';

const LK_BOXES = ['lk-design', 'lk-prop', 'lk-burn'];
const LK_CHANGES_SHOWN = 8;
const LK_LANDED_TOLERANCE = 1e-9;

// ---------------------------------------------------------------- the design's propellant

function lkDesignProp() {
  return S.motor && S.motor.propellant ? S.motor.propellant : null;
}

// Its own id, else the id of the propellant an edited copy was made from.
function lkPropId(prop = lkDesignProp()) {
  if (!prop) return null;
  if (typeof prop.id === 'string' && prop.id) return prop.id;
  const from = prop.edited_from;
  return from && typeof from.id === 'string' && from.id ? from.id : null;
}

function lkOfferKey() {
  const library = LK.link && LK.link.library;
  return JSON.stringify([lkPropId(), LK.link ? LK.link.state || null : null,
    library && typeof library.revision === 'number' ? library.revision : null]);
}

function lkList(value) {
  return Array.isArray(value) ? value : [];
}

// The replies answer: an object of three lists, or a bare list of replies.
function lkReadListing(answer) {
  if (Array.isArray(answer)) return { replies: lkShareSent(answer), waiting: [], unreadable: [] };
  if (!answer || typeof answer !== 'object') return { replies: [], waiting: [], unreadable: [] };
  return { replies: lkShareSent(lkList(answer.replies)), waiting: lkList(answer.waiting), unreadable: lkList(answer.unreadable) };
}

// Replies to one suggestion share its sent copy, which the answer carries
// with the first of them only.
function lkShareSent(replies) {
  const sent = new Map();
  return replies.map((entry) => {
    const id = entry && entry.reply && entry.reply.id;
    if (typeof id !== 'string') return entry;
    if (entry.sent != null || !sent.has(id)) {
      if (!sent.has(id)) sent.set(id, entry.sent);
      return entry;
    }
    return { ...entry, sent: sent.get(id) };
  });
}

// ---------------------------------------------------------------- refreshing

export function lkRefresh() {
  return lkRead(true);
}

// What the link's answer depends on: the design's propellant, as text.
function lkLinkBasis(prop) {
  return JSON.stringify(prop == null ? null : prop);
}

// Undo or redo changes no file, so Ombrant's presence and replies stand; the
// link is read again only when another propellant came back with the design.
function lkRestored() {
  if (lkLinkBasis(lkDesignProp()) !== LK.readFor) lkRead(false);
}

// An edit of the propellant on its page changes no file either: only what
// depends on the propellant, its link, is read again.
function lkPropellantEdited() {
  return lkRead(false);
}

// A value as the answer names it from the field registry, whatever the
// checklist has read so far: the field's label, then its symbol when that
// says more than the key; the key for a key the registry does not know.
function lkValueName(entry) {
  const key = String(entry.key);
  if (typeof entry.label !== 'string' || !entry.label) return key;
  return entry.label + (typeof entry.symbol === 'string' && entry.symbol && entry.symbol !== key ? ' ' + entry.symbol : '');
}

// The link of the design's propellant, and with `all` Ombrant's presence and
// replies around it; then the replies are settled against the propellant. A
// read asked for meanwhile runs once this one has drawn, as wide as the
// widest of them.
async function lkRead(all) {
  if (LK.busy) {
    LK.again = all || LK.again === 'all' ? 'all' : 'link';
    return;
  }
  LK.busy = true;
  try {
    const prop = lkDesignProp();
    if (all) LK.presence = await invoke('ombrant_presence').then((p) => (p && typeof p === 'object' ? p : null), () => null);
    LK.readFor = lkLinkBasis(prop);
    LK.link = prop
      ? await invoke('propellant_link', { propellant: deepCopy(prop) }).then((l) => (l && typeof l === 'object' ? l : null), () => null)
      : null;
    if (all) {
      Object.assign(LK, await invoke('ombrant_replies').then(lkReadListing, () => lkReadListing(null)));
      LK.filed = [];
    }
    await lkSettleReplies();
  } finally {
    LK.busy = false;
  }
  lkRender();
  // What else offers things to Ombrant follows what it can take now.
  tellParts('linkRead');
  if (LK.again) {
    const again = LK.again;
    LK.again = false;
    await lkRead(again === 'all');
  }
}

// ---------------------------------------------------------------- settling the replies

function lkSentItems(sent) {
  return sent && typeof sent === 'object' ? lkList(sent.items) : [];
}

// What a suggestion offered, key to value: its values and its value items.
function lkOffered(sent) {
  const offered = new Map();
  const values = sent && typeof sent === 'object' ? lkList(sent.values) : [];
  for (const v of [...values, ...lkSentItems(sent).filter((i) => i && i.kind === 'value')]) {
    if (v && typeof v.key === 'string') offered.set(v.key, typeof v.value === 'number' ? v.value : null);
  }
  return offered;
}

function lkSame(value, offered) {
  return Math.abs(value - offered) <= LK_LANDED_TOLERANCE * Math.max(1, Math.abs(offered));
}

function lkCarried(prop, key) {
  const entry = prop && prop.properties && prop.properties[key];
  return entry && typeof entry.value === 'number' ? entry.value : null;
}

// The reply is named as it was shown, by its file and the digest of its
// bytes, so that one Ombrant wrote since is not filed away unseen.
function lkArchiveArgs(entry) {
  const reply = entry.reply || {};
  const args = typeof entry.file === 'string' ? { id: reply.id, file: entry.file } : { id: reply.id };
  if (typeof entry.digest === 'string') args.digest = entry.digest;
  return args;
}

// An accepted value has landed once the design's propellant carries it; its
// local override then goes. A value-only reply whose every accepted value has
// landed is filed away; one that answers a result stays until dismissed.
async function lkSettleReplies() {
  const prop = lkDesignProp();
  const own = prop && typeof prop.id === 'string' && prop.id ? prop.id : null;
  if (!own || !$('eb-inputs')) return;
  let cleared = 0;
  for (const entry of LK.replies) {
    const reply = (entry && entry.reply) || {};
    if (!reply.propellant || reply.propellant.id !== own || LK.filed.includes(entry)) continue;
    const offered = lkOffered(entry.sent);
    const answersResult = lkSentItems(entry.sent).some((i) => i && i.kind !== 'value');
    const accepted = lkList(reply.accepted).map((k) => k && k.key).filter((k) => typeof k === 'string');
    let pending = 0;
    for (const key of accepted) {
      const value = offered.get(key);
      const carried = lkCarried(prop, key);
      if (typeof value !== 'number' || carried == null || !lkSame(carried, value)) {
        pending++;
        continue;
      }
      const override = EI.overrides[key];
      if (override && typeof override.value === 'number' && lkSame(override.value, value)) {
        delete EI.overrides[key];
        cleared++;
      }
    }
    if (pending === 0 && accepted.length > 0 && !answersResult) {
      // A failure is left for the next refresh to try again; one filed away is
      // not filed again when the replies are settled before they are next read.
      await invoke('archive_reply', lkArchiveArgs(entry)).then(() => LK.filed.push(entry), () => {});
    }
  }
  if (cleared > 0) {
    eiRefresh(true);
    say(cleared === 1
      ? '1 value entered here is now in the propellant, so it was removed from the Erosive inputs panel.'
      : cleared + ' values entered here are now in the propellant, so they were removed from the Erosive inputs panel.');
  }
}

// ---------------------------------------------------------------- taking the library's copy

function lkUpdate() {
  const link = LK.link;
  if (!link || !link.library || !S.motor) return;
  beforeChange(null);
  S.motor.propellant = deepCopy(link.library);
  setDirty(true);
  renderPropellant(true);
  scheduleSim();
  const revision = link.library.revision;
  const name = link.library.name || 'the propellant';
  say(link.state === 'newer'
    ? 'Updated to revision ' + revision + ' of ' + name + '. Undo with Ctrl+Z.'
    : 'Now using Ombrant\'s revision ' + revision + ' of ' + name + '. Undo with Ctrl+Z.');
  LK.link = null;
  lkRender();
  lkRefresh();
}

// Files a reply or a waiting suggestion away; a refusal is said beside what
// it was about once the replies are read again.
async function lkArchive(args) {
  LK.said = null;
  await invoke('archive_reply', args).catch((error) => {
    LK.said = { id: args.id, text: errorText(error) };
  });
  await lkRefresh();
}

// ---------------------------------------------------------------- drawing

function lkAbout(entries, key) {
  const id = lkPropId();
  return id ? entries.filter((e) => e && key(e) === id) : [];
}

function lkRepliesHere() {
  return lkAbout(LK.replies, (e) => e.reply && e.reply.propellant && e.reply.propellant.id);
}

function lkWaitingHere() {
  return lkAbout(LK.waiting, (w) => w.propellant_id);
}

function lkCodeWords(code) {
  return String(code).replace(/_/g, ' ');
}

// What a waiting suggestion holds, its values named as its `fields` name
// them: "1 value (mu_gas)" reads "1 value (Gas viscosity at chamber temperature μ)".
function lkWhatText(w) {
  const names = new Map(lkList(w.fields).filter((f) => f && typeof f.key === 'string').map((f) => [f.key, lkValueName(f)]));
  return String(w.what || 'A suggestion').replace(/(\d+ values? \()([^()]*)\)$/,
    (all, count, keys) => count + keys.split(', ').map((key) => names.get(key) || key).join(', ') + ')');
}

// Ombrant's own words end the sentence with their own full stop, or get one.
function lkSentence(text) {
  return /[.!?]\s*$/.test(text) ? text.replace(/\s+$/, '') : text + '.';
}

// The refusal of the last filing away, beside what it was about; the
// program names the values in it as the registry does.
function lkSaidNodes(id) {
  return LK.said && LK.said.id === id ? [lkLine('lk-msg warn', LK.said.text)] : [];
}

function lkLine(cls, ...children) {
  return el('p', { class: cls }, children);
}

function lkLinkNodes(primary) {
  const link = LK.link;
  if (!link || !link.message || !lkDesignProp()) return [];
  const offers = Boolean(link.library && link.action);
  if (offers && LK.notNow === lkOfferKey()) return [];
  const message = plainFileFault(link.message);
  const nodes = [lkLine('lk-msg', link.state === 'newer' ? el('b', null, message) : message)];
  const changes = lkList(link.changes);
  if (changes.length) {
    const shown = changes.slice(0, LK_CHANGES_SHOWN).map((c) => el('li', null, String(c)));
    if (changes.length > LK_CHANGES_SHOWN) shown.push(el('li', null, 'and ' + (changes.length - LK_CHANGES_SHOWN) + ' more'));
    nodes.push(el('ul', { class: 'lk-changes' }, shown));
  }
  if (offers) {
    nodes.push(el('div', { class: 'lk-actions' },
      el('button', { type: 'button', class: primary ? 'primary' : null, title: 'Use the library\'s copy in this design. Undo takes it back.', onclick: () => lkUpdate() }, String(link.action)),
      el('button', { type: 'button', title: 'Keep this design\'s copy for now. It asks again next time the window comes into focus.', onclick: () => {
        LK.notNow = lkOfferKey();
        lkRender();
      } }, 'Not now')));
  }
  return nodes;
}

function lkReplyNodes(entry) {
  const reply = entry.reply || {};
  const items = lkSentItems(entry.sent);
  const nodes = [];
  const propName = (entry.sent && entry.sent.propellant && entry.sent.propellant.name) || (lkDesignProp() || {}).name || 'the propellant';
  for (const answer of lkList(reply.items)) {
    const item = items.find((i) => i && i.item_id === answer.item_id);
    if (!item || item.kind === 'value') continue;
    const what = 'the ' + (item.method || 'erosive') + (item.kind === 'erosive_calibration' ? ' calibration' : ' validation');
    if (answer.outcome === 'accepted') {
      nodes.push(lkLine('lk-msg', 'Ombrant accepted ' + what + '. It reaches this design once you publish ' + propName + ' again and update to the new revision.'));
    } else {
      const why = answer.message ? ': ' + answer.message : answer.code ? ': ' + lkCodeWords(answer.code) : '.';
      nodes.push(lkLine('lk-msg warn', 'Ombrant declined ' + what + why));
    }
  }
  const accepted = lkList(reply.accepted).filter((k) => k && typeof k.key === 'string');
  if (accepted.length) {
    nodes.push(lkLine('lk-msg', 'Ombrant accepted ' + accepted.map(lkValueName).join(', ') + '. ' + (accepted.length === 1 ? 'It clears' : 'They clear') +
      ' here once you publish the propellant again.'));
  }
  for (const d of lkList(reply.declined)) {
    if (!d) continue;
    nodes.push(lkLine('lk-msg warn', 'Ombrant declined ' + lkValueName(d) + ': ' + lkSentence(d.reason || lkCodeWords(d.code || '')) + ' It stays entered here.'));
  }
  nodes.push(...lkSaidNodes(reply.id));
  nodes.push(el('div', { class: 'lk-actions' }, el('button', { type: 'button',
    title: accepted.length ? 'File this reply away. Values Ombrant accepted but has not published stay entered here.' : 'File this reply away.',
    onclick: () => lkArchive(lkArchiveArgs(entry)) }, 'Dismiss')));
  return nodes;
}

function lkWaitingNodes(w) {
  const propName = (lkDesignProp() || {}).name || 'the propellant';
  return [
    lkLine('lk-msg', el('b', null, 'Waiting for Ombrant. '), lkWhatText(w), w.sent ? ', sent ' + fmtDate(String(w.sent), String(w.sent)) : '', ', has not been answered. ',
      w.in_inbox
        ? 'Open ' + propName + ' in Ombrant and press Review to accept or decline it.'
        : 'Ombrant has taken it out of its inbox without answering. Open Ombrant to see what it says about it.'),
    ...lkSaidNodes(w.id),
    el('div', { class: 'lk-actions' }, el('button', { type: 'button',
      title: 'Stop waiting for Ombrant\'s answer to this. What you entered here stays; send it again later if you still want it there.',
      onclick: () => lkArchive({ id: w.id }) }, 'Stop waiting')),
  ];
}

// A file that could not be opened has no digest, so nothing tells that the
// one filed away would be the one shown: it is not offered for filing. Nor is
// Ketterly's own copy of a waiting suggestion that was left unread.
function lkUnreadableNodes(u) {
  const said = u.sent_copy === true
    ? 'A suggestion sent to Ombrant was not read this time (' + u.file + '), so it is not shown as waiting: '
    : 'A reply from Ombrant could not be read (' + u.file + '): ';
  return [
    lkLine('lk-msg warn', plainFileFault(said + u.reason)),
    ...(u.id ? lkSaidNodes(u.id) : []),
    u.id && typeof u.digest === 'string' ? el('div', { class: 'lk-actions' }, el('button', { type: 'button', title: 'File this unreadable reply away.',
      onclick: () => lkArchive({ id: u.id, file: u.file, digest: u.digest }) }, 'Dismiss')) : null,
  ];
}

// The content of one box; `primary` makes the offer the box's main button.
function lkNodes(primary) {
  const nodes = [...lkLinkNodes(primary)];
  if (LK.presence && LK.presence.update_needed && lkPropId()) nodes.push(lkLine('lk-msg warn', String(LK.presence.update_needed)));
  for (const entry of lkRepliesHere()) nodes.push(...lkReplyNodes(entry));
  for (const w of lkWaitingHere()) nodes.push(...lkWaitingNodes(w));
  for (const u of LK.unreadable) if (u) nodes.push(...lkUnreadableNodes(u));
  return nodes.filter(Boolean);
}

// Information with nothing to do: a quiet link state and nothing else going on.
function lkQuiet() {
  return Boolean(LK.link && LK.link.quiet) && lkRepliesHere().length === 0 && lkWaitingHere().length === 0 && LK.unreadable.length === 0;
}

function lkRender() {
  if (!globalThis.document) return;
  const quiet = lkQuiet();
  for (const id of LK_BOXES) {
    const box = $(id);
    if (!box) continue;
    const nodes = lkNodes(id !== 'lk-design');
    box.replaceChildren(...nodes);
    box.classList.toggle('lk-quiet', quiet);
    box.hidden = nodes.length === 0 || (id === 'lk-design' && quiet);
  }
  renderDesignProp();
}

function bindOmbrantLink() {
  if (!globalThis.window || !document.body || document.body.dataset.ombrantLinkBound) return;
  document.body.dataset.ombrantLinkBound = '1';
  // A turned-down offer asks again once the user has been elsewhere; the
  // library's own focus handler reads everything again.
  window.addEventListener('focus', () => {
    LK.notNow = null;
  });
}

registerPart('ombrant-link', {
  bind: bindOmbrantLink,
  linkChanged: lkRefresh,
  propellantEdited: lkPropellantEdited,
  restored: lkRestored,
});
