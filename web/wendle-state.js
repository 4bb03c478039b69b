// What the page knows of Wendle's side for the design on screen: its state,
// the case suggestions, the request still waiting in its inbox, and the case
// request dialog's choices. The Case card's refresh reads it (case-card.js);
// the case requests' card draws it (case-requests.js).
import { invoke } from './base.js';
import { S, deepCopy } from './design-state.js';
import { errorText } from './results.js';

// `state`: the last wendle_state answer; `preview`: the dialog's
// case_request_preview answer; `touched`: the user chose the hardware once;
// `rateTouched` and `rateDesign`: the rating was chosen for that design;
// `suggestions`: the last case_suggestions answer (with `error` on failure);
// `waiting`: the request of this design still in Wendle's inbox; `picks`: per
// suggestion id and digest, the tick of each value by its index.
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
  const motor = S.motor;
  if (!motor) {
    CR.suggestions = { waiting: [], unreadable: [], error: null };
    CR.waiting = null;
    return;
  }
  try {
    const answer = await invoke('case_suggestions', { motor: deepCopy(motor) });
    CR.suggestions = { waiting: (answer && answer.waiting) || [], unreadable: (answer && answer.unreadable) || [], error: null };
  } catch (error) {
    CR.suggestions = { waiting: [], unreadable: [], error: errorText(error) };
  }
  CR.waiting = null;
  if (motor.id) {
    try {
      CR.waiting = await invoke('case_request_waiting', { id: motor.id });
    } catch (error) {
      CR.waiting = null;
    }
  }
}
