// The Burn page's chosen moment: the snapshot its time slider picks, read by
// the page's charts, the along-the-core strip and the 3D burn-back.
import { $ } from './base.js';
import { S } from './design-state.js';

const BURN_SLIDER_MAX = 1000;

// The snapshot a slider value chooses among n snapshots; -1 when there are none.
function snapIndexFor(value, n) {
  if (!(n > 0)) return -1;
  const v = Number(value);
  const i = Math.round((Number.isFinite(v) ? v : 0) / BURN_SLIDER_MAX * (n - 1));
  return Math.min(n - 1, Math.max(0, i));
}

export function snapIndex() {
  const n = S.sim && Array.isArray(S.sim.snapshots) ? S.sim.snapshots.length : 0;
  const slider = $('burn-time');
  return snapIndexFor(slider ? slider.value : 0, n);
}

// The chosen moment: its snapshot (or null) and its time and standard web.
export function burnMoment() {
  const sim = S.sim;
  const i = snapIndex();
  const snap = i >= 0 ? sim.snapshots[i] : null;
  if (snap) return { snap, t: snap.t, web: snap.web };
  const first = sim.steps[0];
  return { snap: null, t: first.t, web: first.web };
}
