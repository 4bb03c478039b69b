// What the page last read of the propellant program, Ombrant: its presence,
// the link of the design's propellant, its replies and what still waits for
// one (ombrant-link.js reads and draws them), and what the installed Ombrant
// can take.

export const LK = {
  presence: null,  // Ombrant's presence record, or null
  link: null,      // the link state of the design's propellant, or null
  readFor: null,   // the propellant, as text, the link was last read for
  replies: [],
  waiting: [],
  unreadable: [],
  filed: [],       // the replies filed away since they were read
  said: null,      // the refusal of the last filing away: { id, text }
  busy: false,
  again: false,    // a read asked for while one runs: 'link', 'all' or false
  notNow: null,  // the offer turned down with "Not now" until the next focus
};

const LK_ACCEPTS_VALUES = 'brennock.inbox-suggestion/1';
const LK_ACCEPTS_RESULTS = 'brennock.inbox-suggestion/2';

// ---------------------------------------------------------------- what Ombrant can take

function lkAccepts(entry) {
  const presence = LK.presence;
  return Boolean(presence) && Array.isArray(presence.accepts) && presence.accepts.includes(entry);
}

// Whether Ombrant's answer to the suggestion `id` is among the replies read.
export function lkAnswered(id) {
  return LK.replies.some((entry) => entry && entry.reply && entry.reply.id === id);
}

export function lkCanLink() {
  return Boolean(LK.presence) && LK.presence.deep_link_scheme === 'ombrant';
}

export function lkCanSuggest() {
  return lkAccepts(LK_ACCEPTS_VALUES);
}

// Calibrations and validations go as version 2 items, which Ombrant reads
// from its version 0.66.0 and announces in its presence record.
export function lkCanSendResults() {
  return lkAccepts(LK_ACCEPTS_RESULTS);
}
