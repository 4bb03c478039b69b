// The erosive prediction's state, shared by every view that draws it: the
// Burn page's prediction card (eb-prediction.js) keeps it; the charts, the 3D
// and side views, the checklist, the guide and the Design page read it.

export const P = {
  methods: [],        // the entries of erosive_methods, in their order
  method: null,       // the chosen method's code, null until the list arrives
  prediction: null,   // the last prediction's answer
  error: null,        // the last prediction's error text
  busy: false,        // a prediction (or a calibration) runs
  forKey: null,       // the motor key the prediction or the error belongs to
  live: false,        // a prediction succeeded and follows the design, until Clear
  overrides: null,    // method parameters fitted from firings, or null
  fit: null,          // the calibration and validation state of the fitting tools
  validation: null,
  fitError: null,
  fitStopped: null,   // the sentence of a calibration or validation the user stopped
  fitRun: null,       // the running one: { purpose, payload, stopping }
  fitFor: null,
  dropped: null,
  sent: null,
  traces: null,
  loading: false,     // the method list is being asked for
  timer: null,        // the pending re-run of a live prediction
};

// The method with no erosive term: the propellant's own burn law, the control
// the erosive methods are measured against.
export const CONTROL_METHOD = 'M-SRV';

// The name the standard simulation carries on the charts beside a prediction.
export const BASELINE_NAME = 'Ketterly baseline (no erosive burning)';

// Whether a prediction burns anywhere faster than the standard simulation:
// a peak erosive ratio above one by more than rounding.
export function predictionShowsErosion(pred) {
  return Boolean(pred && pred.summary && pred.summary.peak_eps > 1 + 1e-9);
}
