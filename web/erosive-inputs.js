// The erosive inputs checklist's state, and the words for an input's state
// that the checklist (eb-checklist.js) and the guide drawer (eb-guide.js)
// both show. The Burn page's step words and the Ombrant link read the state.

export const EI = {
  overrides: {},          // by field key: { value (SI), provenance, note }
  tInitial: null,         // grain temperature at firing, K, or null for the default
  tInitialMeasured: false,
  data: null,             // the last erosive_inputs answer, { error } after a failure, or null
  forProp: null,          // JSON text of the propellant `data` was made for
  all: null,              // the last erosive_inputs_all answer
  busy: false,
  again: false,
  key: null,              // JSON text of what `data` belongs to
  asked: null,            // JSON text of what the last answer, or failure, was for
  showAll: false,
  editing: null,          // key of the row whose editor is open
  token: 0,               // raised when another design comes in; older answers are dropped
  timer: null,            // the pending refresh after an edit
  flash: null,            // the pending end of a row's flash
  motor: null,            // the design the values were taken from
  msg: null,              // the last message, { key, text, awaits? }: drawn under the row whose button caused it;
                          // `awaits` names the suggestion whose answer ends it
};

// An input's state as a mark and a word.
export const EB_STATE_ICON = { met: '✅', caveat: '⚠', missing: '❌', info: 'ℹ', blocked: '⊘' };
export const EB_STATE_WORD = { met: 'Met', caveat: 'Caveat', missing: 'Missing', info: 'Info', blocked: 'Blocked' };

// What the checklist says before it has a report.
export const EB_CHECKING = 'Checking what this method needs…';
export const EB_NO_PROPELLANT = 'This design has no propellant yet, so there is nothing to check. Choose one on the Propellant page.';
