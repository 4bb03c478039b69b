// What the page counts as still due to send a command or to hear its
// answer: every timer set through timers.js until the work it started has
// settled, and every command until its answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts } from './scripts.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

// timers.js alone, on a clock the test moves; the browser's frames and tasks
// run when the test runs `frames`.
function timersPage() {
  const { get } = loadScripts(['timers.js']);
  const clock = fakeClock();
  get('TIMERS').clock = clock;
  const frames = [];
  const global = get('globalThis');
  global.requestAnimationFrame = (f) => frames.push(f);
  global.setTimeout = (f) => frames.push(f);
  const runFrames = () => { while (frames.length) frames.shift()(); };
  const held = () => {
    let resolve;
    let reject;
    const promise = new Promise((yes, no) => { resolve = yes; reject = no; });
    return { promise, resolve, reject };
  };
  return { get, clock, runFrames, held, due: () => get('sendsDue()') };
}

test('a timer is due from when it is set until its work has run, and a cancelled one is not', () => {
  const page = timersPage();
  const later = page.get('later');
  const cancelLater = page.get('cancelLater');
  const ran = [];
  const first = later(() => ran.push('first'), 300);
  later(() => ran.push('second'), 100);
  assert.equal(page.due(), 2);
  page.clock.advance(100);
  assert.deepEqual(ran, ['second']);
  assert.equal(page.due(), 1, 'the first still waits to run');
  cancelLater(first);
  assert.equal(page.due(), 0);
  page.clock.advance(1000);
  assert.deepEqual(ran, ['second'], 'a cancelled timer never runs');
  // Cancelling a timer again, one that has run, or none at all takes nothing from another still due.
  const third = later(() => ran.push('third'), 50);
  const fourth = later(() => ran.push('fourth'), 500);
  page.clock.advance(50);
  cancelLater(third);
  cancelLater(first);
  cancelLater(null);
  assert.equal(page.due(), 1);
  cancelLater(fourth);
  cancelLater(fourth);
  assert.equal(page.due(), 0);
});

test('a timer whose work sends a command stays due until that work has settled, answered or failed', async () => {
  for (const outcome of ['resolve', 'reject']) {
    const page = timersPage();
    const work = page.held();
    page.get('later')(() => work.promise, 300);
    page.clock.advance(300);
    await settle();
    assert.equal(page.due(), 1, `${outcome}: the timer has run out, its command not answered`);
    work.promise.catch(() => {});
    work[outcome]('answer');
    await settle();
    assert.equal(page.due(), 0, outcome);
  }
});

test('a timer whose work throws is no longer due', () => {
  const page = timersPage();
  page.get('later')(() => { throw new Error('broken'); }, 10);
  assert.throws(() => page.clock.advance(10), /broken/);
  assert.equal(page.due(), 0);
});

test('a command is due until its answer; work after the paint until it has run', async () => {
  const page = timersPage();
  const answer = page.held();
  const failure = page.held();
  assert.equal(page.get('untilAnswered')(answer.promise), answer.promise, 'the answer is handed on as it is');
  page.get('untilAnswered')(failure.promise).catch(() => {});
  const painted = [];
  page.get('afterPaint')(() => painted.push('drawn'));
  assert.equal(page.due(), 3);
  page.runFrames();
  assert.deepEqual(painted, ['drawn']);
  assert.equal(page.due(), 2);
  failure.reject('Refused.');
  await settle();
  assert.equal(page.due(), 1);
  answer.resolve({});
  await settle();
  assert.equal(page.due(), 0);
});
