// What the page knows of Wendle's side for the design on screen: its state,
// the case suggestions, the request still waiting in its inbox, and the case
// request dialog's choices. The Case card's refresh reads it (case-card.js);
// the case requests' card draws it (case-requests.js).
import { invoke } from './base.js';
import { S, deepCopy } from './design-state.js';
import { errorText } from './file-faults.js';

// `state`: the last wendle_state answer; `preview`: the dialog's
// case_request_preview answer; `touched`: the user chose the hardware once;
// `rateTouched` and `rateDesign`: the rating was chosen for that design;
// `suggestions`: the last case_suggestions answer for the design on screen
// (with `error` on failure); `waiting`: the request of this design still in
// Wendle's inbox; `picks`: per suggestion id and digest, the ticks the user
// set, by the value's index (a value the user left keeps the engine's say).
export const CR = {
  state: null,
  preview: null,
  touched: false,
  rateTouched: false,
  rateDesign: null,
  suggestions: { waiting: [], unreadable: [], error: null },
  waiting: null,
  picks: {},
};

// Wendle's state, the suggestions for the design on screen and the request
// still waiting.
export async function crRead() {
  try {
    CR.state = await invoke('wendle_state', {});
  } catch (error) {
    CR.state = null;
  }
  await crReadSuggestions();
  const token = S.designToken;
  const motor = S.motor;
  let waiting = null;
  if (motor && motor.id) {
    try {
      waiting = await invoke('case_request_waiting', { id: motor.id });
    } catch (error) {
      waiting = null;
    }
  }
  if (token === S.designToken) CR.waiting = waiting;
}

// The suggestions judged against the design on screen. An answer that comes
// in once another design is on screen was judged for the last one and is
// dropped: the reading owed for the new design follows.
export async function crReadSuggestions() {
  const token = S.designToken;
  const motor = S.motor;
  if (!motor) {
    CR.suggestions = { waiting: [], unreadable: [], error: null };
    return;
  }
  let read;
  try {
    const answer = await invoke('case_suggestions', { motor: deepCopy(motor) });
    read = { waiting: (answer && answer.waiting) || [], unreadable: (answer && answer.unreadable) || [], error: null };
  } catch (error) {
    read = { waiting: [], unreadable: [], error: errorText(error) };
  }
  if (token === S.designToken) CR.suggestions = read;
}
