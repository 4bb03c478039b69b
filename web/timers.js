// The page's timers that end in a command: a run started a moment after the
// last edit, a request sent once typing pauses, a part drawn (and what it
// asks for) once the browser has painted. Each is set here, and each command
// counts here until its answer (the serve bridge sends a refused one again
// after a wait), so that the page says in one place whether anything of it is
// still to be sent or answered. A timer that only changes what is on screen
// (a toast, a flash) may use the clock directly. Tests put a clock of their
// own in TIMERS.clock.
export const TIMERS = {
  clock: {
    set: (fn, ms) => setTimeout(fn, ms),
    clear: (id) => clearTimeout(id),
    now: () => Date.now(),
  },
  due: 0,
};

// A timer or command due: counted until `settled` is called, once.
function dueOne() {
  TIMERS.due += 1;
  let open = true;
  return () => {
    if (!open) return;
    open = false;
    TIMERS.due -= 1;
  };
}

// Runs fn; what it started is due until the promise it returns has settled.
function runThenSettle(fn, settled) {
  let result;
  try {
    result = fn();
  } finally {
    if (result && typeof result.then === 'function') result.then(settled, settled);
    else settled();
  }
}

// fn after ms on the page's clock; the returned timer, for cancelLater, is
// due from now until fn has run and the promise it returned has settled.
export function later(fn, ms) {
  const settled = dueOne();
  const timer = { id: null, running: false, settled };
  timer.id = TIMERS.clock.set(() => {
    timer.running = true;
    runThenSettle(fn, settled);
  }, ms);
  return timer;
}

// Takes back a timer of `later` that has not run out yet; null is let be.
export function cancelLater(timer) {
  if (timer == null || timer.running) return;
  TIMERS.clock.clear(timer.id);
  timer.settled();
}

// Runs fn once the browser has painted what is on the page now: the frame's
// callback runs before its paint, a task queued from it after.
export function afterPaint(fn) {
  const settled = dueOne();
  const frame = typeof requestAnimationFrame === 'function' ? requestAnimationFrame : (f) => setTimeout(f, 0);
  frame(() => setTimeout(() => runThenSettle(fn, settled), 0));
}

// The command's answer as it comes; the command is due until it comes.
export function untilAnswered(answer) {
  const settled = dueOne();
  answer.then(settled, settled);
  return answer;
}

// How many timers and commands of the page are still due: when none is, no
// timer is waiting to send a command and every command sent has its answer.
export function sendsDue() {
  return TIMERS.due;
}
