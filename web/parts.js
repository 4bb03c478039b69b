// The page's parts. Each view and card registers itself once, at the end of
// its own script, naming the moments of the page it answers; the frame and the
// other parts tell every part of a moment instead of testing whether another
// script is there. A part that is not on the page simply answers nothing. A
// moment or a question this list does not know is a mistake and throws, and a
// page function that no script defines is never looked up by name: calls
// between scripts are plain calls, which fail loudly when the script is gone.

const PAGE_MOMENTS = {
  bind: 'the page starts: wire the part\'s controls, once',
  render: 'the whole design is drawn again',
  shown: 'the part\'s view came into view; given true when it was in view already and the design was only drawn again',
  resized: 'the window was resized and has settled',
  unitsChanged: 'the unit system changed',
  edited: 'the design was edited; given { structure } when grains or sections were added or removed',
  loaded: 'another design came in: forget what belonged to the last one',
  restored: 'undo or redo put an earlier design back',
  simulated: 'the newest simulation answer is on the Results card',
  burnDrawing: 'the Burn page is being drawn at its moment',
  burnTimeMoved: 'the Burn page\'s moment was moved from a slider of its own parts',
  linerRead: 'the standard liner record of the design came in while the Burn page shows',
  limitTyped: 'a limit was typed on the Limits card',
  saveAsked: 'the user asked to save the design; given asNew for a save as a new file',
  saving: 'a save is about to write the design',
  saved: 'the design was saved to its file',
  caseRead: 'the case list and Wendle\'s side were read again',
  linkShown: 'the design another program asked for is on screen',
  pickPropellant: 'the user asked to change the design\'s propellant',
  libraryRead: 'the propellant library was read and drawn again',
  linkChanged: 'the design\'s propellant or what was sent to Ombrant changed: read the link again',
  propellantEdited: 'the design\'s propellant was edited on its page: read again only what depends on it',
  linkRead: 'Ombrant\'s presence, the design\'s link and Ombrant\'s replies were read again',
  runPrediction: 'the user asked for the erosive prediction',
  predicted: 'an erosive prediction was run or cleared',
  stopPrediction: 'the user asked to stop predicting with erosion',
  methodChosen: 'another erosive method was chosen',
  checkInputs: 'the erosive inputs checklist is wanted for the chosen method',
  openInputGuide: 'the user asked for the guide\'s page on one erosive input; given its help id',
  checklistAnswered: 'the erosive inputs checklist has its answer: the names of the inputs and constants it gives are known',
  gotoMissingInput: 'the user asked to see the first erosive input still missing',
};

// Questions a part may answer; the first part with an answer gives it.
const PAGE_QUESTIONS = {
  livePrediction: 'the live erosive prediction, or null',
  referenceStanding: 'what the reference test motors say of the user\'s hardware and the chosen design',
  researchSeries: 'the research results drawn beside the Burn page\'s charts',
  resultsHandOff: 'the calibration or validation the Export page can send to Ombrant, or why it cannot go',
  flightCurve: 'the thrust curve the .eng file and the flight motor carry',
  flightStanding: 'what Skarrow has of the design, for the Export page\'s words',
};

// The page's parts in the order they hear a moment and answer a question:
// the order of the page's cards, which the moments' work counts on (a card
// drawn from what another has just read comes after it), whatever order the
// scripts run in. A part not named here comes after them, in the order it
// registered.
const PART_ORDER = ['grains', 'burn3d', 'guide', 'nozzle-limits', 'design-propellant', 'propellant', 'ombrant-link', 'erosive',
  'reference-motors', 'burn', 'firings-choose', 'firings-fit', 'research-results', 'along-core', 'erosive-method', 'results', 'flux',
  'files', 'help', 'frame', 'model', 'flight-export', 'case-card', 'case-requests', 'export', 'studies', 'study-results', 'updates'];

const PAGE_PARTS = [];

function partRank(name) {
  const rank = PART_ORDER.indexOf(name);
  return rank < 0 ? PART_ORDER.length : rank;
}

// name: the part's name (the data-part of its markup); hooks: { view, and a
// function for each moment or question it answers }.
export function registerPart(name, hooks) {
  if (PAGE_PARTS.some((part) => part.name === name)) throw new Error('The page part "' + name + '" is registered twice.');
  for (const [key, value] of Object.entries(hooks)) {
    if (key === 'view') continue;
    if (!(key in PAGE_MOMENTS) && !(key in PAGE_QUESTIONS)) throw new Error('The page part "' + name + '" answers "' + key + '", which is no moment of the page.');
    if (typeof value !== 'function') throw new Error('The page part "' + name + '" gives no function for "' + key + '".');
  }
  const at = PAGE_PARTS.findIndex((part) => partRank(part.name) > partRank(name));
  PAGE_PARTS.splice(at < 0 ? PAGE_PARTS.length : at, 0, { name, hooks });
}

export function partRegistered(name) {
  return PAGE_PARTS.some((part) => part.name === name);
}

// Tells every part that answers the moment, in the parts' order.
export function tellParts(moment, ...args) {
  if (!(moment in PAGE_MOMENTS)) throw new Error('"' + moment + '" is no moment of the page.');
  for (const part of PAGE_PARTS) if (part.hooks[moment]) part.hooks[moment](...args);
}

// Tells the parts of one view that it came into view, or with `again` that
// it was in view already and the design was drawn again: what a part reads
// from outside the design as its view opens, no redraw can have changed.
export function tellView(view, again = false) {
  for (const part of PAGE_PARTS) if (part.hooks.view === view && part.hooks.shown) part.hooks.shown(again);
}

// The first answer a part gives to the question, or null.
export function askParts(question, ...args) {
  if (!(question in PAGE_QUESTIONS)) throw new Error('"' + question + '" is no question of the page.');
  for (const part of PAGE_PARTS) {
    if (!part.hooks[question]) continue;
    const answer = part.hooks[question](...args);
    if (answer != null) return answer;
  }
  return null;
}
