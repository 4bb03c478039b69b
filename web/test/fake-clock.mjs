// A clock for page timers that moves only when a test moves it.
export function fakeClock() {
  let now = 0;
  let next = 1;
  const timers = new Map();
  return {
    set: (fn, ms) => {
      const id = next++;
      timers.set(id, { at: now + ms, fn });
      return id;
    },
    clear: (id) => { timers.delete(id); },
    now: () => now,
    pending: () => timers.size,
    // Moves time on by ms, running every timer that falls due, in time order.
    advance(ms) {
      const end = now + ms;
      for (;;) {
        let due = null;
        for (const [id, t] of timers) if (t.at <= end && (!due || t.at < due[1].at)) due = [id, t];
        if (!due) break;
        timers.delete(due[0]);
        now = due[1].at;
        due[1].fn();
      }
      now = end;
    },
  };
}

// Lets promise callbacks of the page run.
export const settle = () => new Promise((resolve) => setImmediate(resolve));
