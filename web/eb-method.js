// The head of the Burn page's erosive card: the method list from
// `erosive_methods`, the method chosen to predict with, and the Predict
// button, whose label and mode the inputs checklist (eb-checklist.js) keeps.
// The Design page, the guide drawer and the Burn page's step words read the
// chosen method from P.
'use strict';

const P = {
  methods: [],        // the entries of erosive_methods, in their order
  method: null,       // the chosen method's code, null until the list arrives
  prediction: null,   // the last prediction's answer
  error: null,        // the last prediction's error text
  busy: false,        // a prediction runs
  live: false,
  overrides: null,    // method parameters fitted from firings, or null
  loading: false,
};

// The method chosen first: M-MP when the list has it, else the first.
function firstMethod(methods) {
  if (methods.some((m) => m.code === 'M-MP')) return 'M-MP';
  return methods.length ? methods[0].code : null;
}

async function loadErosiveMethods() {
  if (P.methods.length || P.loading) return;
  P.loading = true;
  let list;
  try {
    list = await invoke('erosive_methods');
  } catch (_) {
    return;  // the next drawing asks again
  } finally {
    P.loading = false;
  }
  P.methods = (Array.isArray(list) ? list : []).filter((m) => m && typeof m.code === 'string');
  const select = $('eb-method');
  if (select) {
    select.replaceChildren(...P.methods.map((m) => el('option', { value: m.code }, m.code + ' — ' + (m.name || ''))));
  }
  P.method = firstMethod(P.methods);
  if (select && P.method) select.value = P.method;
  methodChanged();
}

// After the method changes: the drawer's checklist is for the old one, and
// every view that names the method is drawn again.
function methodChanged() {
  EB.key = null;
  P.error = null;
  P.prediction = null;
  eiRefresh(false);
  ebRefresh();
  if (S.sim) renderResults();
  refreshBurnSteps();
}

function predictionMessage(text) {
  const box = $('eb-prediction');
  if (!box) return;
  box.replaceChildren(...(text ? [el('p', { class: 'error eb-error', role: 'alert' }, text)] : []));
}

async function runPrediction() {
  if (!S.motor || !P.method || P.busy) return;
  P.busy = true;
  eiUpdatePredict();
  try {
    P.prediction = await invoke('predict_erosive', { motor: deepCopy(S.motor), method: P.method, overrides: P.overrides, run: eiRun() });
    P.error = null;
  } catch (error) {
    P.prediction = null;
    P.error = errorText(error);
  }
  P.busy = false;
  predictionMessage(P.error);
  eiUpdatePredict();
  if (S.sim) renderResults();
}

function stopPrediction() {
  P.live = false;
  P.prediction = null;
  P.error = null;
  predictionMessage(null);
  if (S.sim) renderResults();
}

function bindErosiveMethod() {
  const select = $('eb-method');
  if (!select || select.dataset.bound) return;
  select.dataset.bound = '1';
  select.addEventListener('change', () => {
    P.method = select.value || null;
    methodChanged();
  });
  const predict = $('eb-predict');
  if (predict) {
    predict.addEventListener('click', () => {
      if (predict.dataset.mode === 'goto' && eiGotoMissing()) return;
      runPrediction();
    });
  }
  loadErosiveMethods();
}

registerPart('erosive-method', {
  view: 'burn',
  bind: bindErosiveMethod,
  shown: loadErosiveMethods,
  runPrediction,
  stopPrediction,
});
