// What the steps of the Studies, Export, Propellant and Burn pages say, made
// from plain facts that each page gathers; no access to the page, so that the
// words can be checked without a window. Each function settles its list with
// the step layout and returns the settled page.
import { BkSteps } from './steps.js';
import { fmtList } from './format.js';

export const StepWords = (() => {
  const steps = () => BkSteps;

  // "1 target", "3 targets".
  function count(n, word, plural) {
    return n + ' ' + (n === 1 ? word : plural || word + 's');
  }

  // "mass flux, pressure and port-to-throat".
  function names(list) {
    return fmtList((list || []).filter((x) => x != null && x !== ''));
  }

  // A status line repeated as a step's line: trimmed, without one final full stop.
  function asLine(text) {
    const t = text == null ? '' : String(text).trim();
    return t.endsWith('.') ? t.slice(0, -1) : t;
  }

  // A count given either as a number or as the list of the things counted.
  function size(value) {
    if (Array.isArray(value)) return value.length;
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }

  function known(value) {
    return value !== null && value !== undefined;
  }

  // The line under the bar for a study Stop cut short: what it had done, and
  // what is left to do with it.
  function stoppedLine(f) {
    const what = asLine(f.status) || 'The study was stopped before it finished';
    return what + (f.found ? '. Use this design puts the best found so far on the Design page; Ctrl+Z there undoes it.'
      : '. Press Run study to run it again.');
  }

  function study(f) {
    const problems = f.problems || {};
    const targets = f.targets || {};
    const model = f.model || {};
    const vary = f.vary || {};
    const compare = f.tab === 'compare';
    const kinds = size(f.kinds);
    const noKinds = compare && kinds === 0;
    const varyCount = size(vary.count);
    const tooMany = f.tab === 'sweep' && varyCount > 2;
    const targetCount = size(targets.count);
    const limits = (targets.limits || []).filter(Boolean);
    const thisShown = Boolean(f.shown) && f.shown === f.tab;

    let what = f.tabLabel || '';
    if (f.goal) what += ': ' + f.goal;
    if (compare) what += ', ' + count(kinds, 'grain type');

    let targetLine = targetCount ? count(targetCount, 'target') : 'No targets';
    if (limits.length) targetLine += '; ' + names(limits) + (limits.length === 1 ? ' kept within its limit' : ' kept within their limits');
    else targetLine += '; no limit kept';

    let modelLine;
    if (model.kind === 'erosive') modelLine = 'With erosive burning (' + model.name + ')';
    else if (model.kind === 'standard_then_erosive') modelLine = 'Standard, then finished with erosive burning (' + model.name + ')';
    else modelLine = 'Standard: no erosive burning';

    let varyLine;
    if (varyCount > 0) varyLine = count(varyCount, 'setting') + ' may change';
    else varyLine = compare ? 'Only each grain type\'s own sizes' : 'Nothing ticked yet';

    let runLine;
    if (f.running) runLine = asLine(f.status) || 'Running';
    else if (thisShown) runLine = asLine(f.status) || (f.stopped ? 'Stopped before it finished' : 'The result is below');
    else if (f.shown) runLine = 'The result on the page is of another kind of study';
    else runLine = 'Not run yet';

    const entries = [
      { title: 'What to find', summary: what, done: !problems.goal && !noKinds },
      { title: 'Targets and limits', summary: targetLine, done: targetCount >= 1 && !problems.target, optional: !problems.target, hidden: !targets.shown },
      { title: 'Burn model', summary: modelLine, done: model.kind !== 'standard' && known(model.kind) && !problems.model, optional: !problems.model, hidden: !model.shown },
      { title: 'What may vary', summary: varyLine, done: compare || (varyCount >= 1 && !tooMany), hidden: !vary.shown },
      { title: 'Run and read', summary: runLine, done: thisShown && !f.running && !f.stopped },
    ];
    const next = (step) => {
      switch (step.id) {
        case 1: return noKinds ? 'Tick at least one grain type to compare, in step 1.' : problems.goal;
        case 2: return problems.target;
        case 3: return problems.model;
        case 4:
          if (tooMany) return 'A sweep takes one or two things to vary: untick the rest.';
          if (f.applied && f.editedSince) return 'The design found was put on the Design page and has been edited since. To study it further, tick what may change.';
          if (f.applied) return 'The design found is on the Design page now; Ctrl+Z there undoes it. To study it further, tick what may change.';
          return 'Tick at least one thing the study may change.';
        default:
          if (f.running) return f.status || 'The study is running.';
          if (thisShown && f.stopped) return stoppedLine(f);
          return 'Press Run study.';
      }
    };
    const done = f.found
      ? 'A design is found. Use this design puts it on the Design page; Ctrl+Z there undoes it.'
      : f.status || 'The study on the page is done.';
    return steps().settle(entries, { next, done });
  }

  function exportPage(f) {
    let saveState;
    if (!f.saved) saveState = 'Not saved yet';
    else if (f.dirty) saveState = 'Changed since revision ' + f.revision + ' was saved';
    else saveState = 'Saved as revision ' + f.revision;
    const apps = [
      saveState,
      f.caseWaiting ? 'Wendle asked, not answered yet' : f.caseName ? 'case ' + f.caseName : '',
      known(f.flightRevision) ? 'Skarrow has revision ' + f.flightRevision + (f.flightKept ? ', from a newer Ketterly' : f.flightBehind ? ', now behind' : '') : '',
      f.ombrantWaiting ? count(f.ombrantWaiting, 'suggestion') + ' waiting for Ombrant' : '',
    ].filter(Boolean).join(' · ');
    const curve = (f.curve === 'erosive' ? 'With erosive burning' : 'Without erosive burning') + (f.designation ? ', ' + f.designation : '');
    const cad = (f.cadWhat || '') + ', ' + String(f.cadUnit || '').toLowerCase();
    const entries = [
      { title: 'Brennock apps', summary: apps, plain: true },
      { title: 'Thrust curve', summary: curve, plain: true },
      { title: 'openMotor and BurnSim', summary: '.ric for openMotor and BurnSim 4, .bsx for BurnSim 3', plain: true },
      { title: '3D model', summary: cad, plain: true },
      { title: 'Data', summary: 'The burn and the core profile as CSV', plain: true },
    ];
    if (!f.saved) return steps().settle(entries, { look: 'Save the design to the design library first: Tamsel, Wendle and Skarrow know a design by its saved copy.' });
    if (f.dirty) return steps().settle(entries, { look: 'The design has changed since revision ' + f.revision + ' was saved. Save it, so that the other apps get it as it is now.' });
    return steps().settle(entries, { quiet: 'Saved as revision ' + f.revision + '. The other Brennock apps have what the first part says.' });
  }

  function propellant(f) {
    let library;
    if (!known(f.library)) library = 'Reading the shared library';
    else if (size(f.library) === 0) library = 'The shared library is empty';
    else library = count(size(f.library), 'propellant') + ' in the shared library';
    const exponents = (f.exponents || []).map(String);
    const ranges = size(f.ranges);
    let rate = ranges > 1 ? count(ranges, 'pressure range') + ', n ' + exponents.join(' / ') : 'n ' + (exponents[0] || '–');
    const tests = size(f.tests);
    rate += ', ' + (tests ? count(tests, 'test firing') : 'no test firings');
    const ingredients = size(f.ingredients);
    const entries = [
      { title: 'Library', summary: library, plain: true },
      { title: 'Burn rate', summary: rate, plain: true },
      { title: 'Propellant and exhaust', summary: 'Density ' + f.density + ', delivered c* ' + f.cstar, plain: true },
      { title: 'Composition', summary: ingredients ? count(ingredients, 'ingredient') + ', as Ombrant sent them' : 'None came with this propellant', plain: true },
    ];
    const origin = asLine(f.origin);
    return steps().settle(entries, { quiet: origin ? origin + '.' : '' });
  }

  function burn(f) {
    let erosive;
    if (f.predicted) erosive = 'Predicted with ' + f.method + ': peak ' + f.predictedPeak;
    else if (!f.method) erosive = 'No method chosen';
    else if (f.computes === false) erosive = f.method + ' cannot be computed';
    else if (known(f.missing) && size(f.missing) > 0) erosive = f.method + ': ' + count(size(f.missing), 'input') + ' needed';
    else if (known(f.missing)) erosive = f.method + ': ready to predict';
    else erosive = f.method;

    const blockers = known(f.refBlockers) ? size(f.refBlockers) : null;
    let reference;
    if (!f.hardwareYours) reference = 'Your hardware is not entered: placeholders are in use';
    else if (blockers > 0) reference = f.refDesign + ': ' + count(blockers, 'thing') + ' to fix before a test plan';
    else if (blockers === 0) reference = f.refDesign + ': sized and checked for your hardware';
    else reference = f.refDesign || '';

    const results = size(f.results);
    const entries = [
      { title: 'The burn', summary: f.motor + ': burns ' + f.burnTime + ', peak ' + f.peakPressure, plain: true },
      { title: '3D burnback and liner', summary: 'The motor cut in half, burnt back to the moment chosen, and the liner\'s exposure', plain: true },
      { title: 'Erosive burning', summary: erosive, optional: true, done: Boolean(f.predicted) },
      { title: 'Reference test motors', summary: reference, optional: true, done: Boolean(f.hardwareYours) && blockers === 0 },
      { title: 'Research results', summary: results ? count(results, 'result') + ' loaded' : 'None loaded', plain: true },
    ];
    const quiet = f.predicted
      ? 'The charts carry the erosive prediction (' + f.method + ') beside the standard simulation.'
      : 'Every chart is the standard simulation, with no erosive burning. Erosive burning, the third part, predicts with it.';
    return steps().settle(entries, { quiet });
  }

  return { study, exportPage, propellant, burn, count, names };
})();
