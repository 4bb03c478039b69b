// The serve-mode bridge: how a page whose program was started again (a new
// token) or went away tells the user, and that the program's own refusals
// still come through as they were said.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { JSDOM } from 'jsdom';
import { webDir } from './scripts.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

// The bridge in a window whose requests answer `reply`: { status, body } or
// 'unreachable', or a list of those, one per request in turn (the last for
// every request after). Every request is kept with its headers; the window's
// timers run on `clock`.
function bridgeAnswering(reply, clock = fakeClock()) {
  const replies = Array.isArray(reply) ? reply : [reply];
  const dom = new JSDOM('<!DOCTYPE html>', { url: 'http://127.0.0.1:8123/?token=old', runScripts: 'outside-only' });
  const sent = [];
  class FakeRequest {
    static HEADERS_RECEIVED = 2;
    constructor() { this.headers = {}; }
    open(method, url) { Object.assign(this, { method, url }); }
    setRequestHeader(name, value) { this.headers[name] = value; }
    getResponseHeader() { return 'application/json'; }
    send(body) {
      sent.push({ url: this.url, headers: this.headers, body });
      const reply = replies[Math.min(sent.length, replies.length) - 1];
      queueMicrotask(() => {
        if (reply === 'unreachable') { this.onerror(); return; }
        this.readyState = 2;
        this.status = reply.status;
        this.onreadystatechange();
        this.responseText = JSON.stringify(reply.body);
        this.onload();
      });
    }
  }
  dom.window.XMLHttpRequest = FakeRequest;
  dom.window.setTimeout = clock.set;
  dom.window.clearTimeout = clock.clear;
  const file = path.join(webDir, 'bridge', 'serve.js');
  new vm.Script(fs.readFileSync(file, 'utf8'), { filename: file }).runInContext(dom.getInternalVMContext());
  return { ketterly: dom.window.ketterly, sent };
}

const RELOAD = 'Ketterly has been started again since this page was opened, so the page can no longer reach it. Reload the page to go on.';

test('a refused token or no answer at all asks for a reload; the program\'s own answers pass as they are', async () => {
  const cases = [
    ['a token from an earlier run', { status: 403, body: 'This request did not carry this run\'s token and was refused.' }, { error: RELOAD }],
    ['not let in', { status: 401, body: 'Unauthorized' }, { error: RELOAD }],
    ['nothing listening', 'unreachable', { error: 'Ketterly did not answer: it may have been closed or started again. Reload the page to go on, or start Ketterly again if it is closed.' }],
    ['a command\'s refusal', { status: 400, body: 'The design has no grains.' }, { error: 'The design has no grains.' }],
    ['an answer', { status: 200, body: { ok: 1 } }, { value: { ok: 1 } }],
  ];
  for (const [what, reply, want] of cases) {
    const { ketterly, sent } = bridgeAnswering(reply);
    const got = await ketterly.invoke('simulate', { motor: 1 }).then((value) => ({ value: JSON.parse(JSON.stringify(value)) }), (error) => ({ error }));
    assert.deepEqual(got, want, what);
    assert.deepEqual([sent[0].url, sent[0].headers['X-Ketterly-Token'], sent[0].body], ['/invoke/simulate', 'old', '{"motor":1}'], what);
  }
});

// What a command comes to, with the clock moved on 50 ms at a time while it
// is unsettled; and how long that took.
async function outcome(ketterly, clock) {
  let got = null;
  ketterly.invoke('simulate', { motor: 1 }).then((value) => { got = { value: JSON.parse(JSON.stringify(value)) }; }, (error) => { got = { error }; });
  for (let step = 0; step < 200 && got === null; ++step) {
    await settle();
    if (got === null) clock.advance(50);
  }
  return { ...got, after: clock.now() };
}

const FULL = { status: 503, body: 'Ketterly has as many connections open as it takes at once. Close other Ketterly pages or tabs, then reload this one.' };

test('a command refused for too many connections is sent again a few times, briefly, before the refusal shows', async () => {
  const cases = [
    ['room at the second try', [FULL, { status: 200, body: { ok: 1 } }], { value: { ok: 1 } }, 2],
    ['room at the last try', [FULL, FULL, FULL, FULL, { status: 200, body: { ok: 2 } }], { value: { ok: 2 } }, 5],
    ['a refusal after a full house passes as it is', [FULL, { status: 400, body: 'The design has no grains.' }], { error: 'The design has no grains.' }, 2],
    ['never room', [FULL], { error: FULL.body }, 5],
    ['a command\'s own refusal is not sent again', [{ status: 400, body: 'The design has no grains.' }], { error: 'The design has no grains.' }, 1],
    ['nothing listening is not sent again', ['unreachable'], { error: 'Ketterly did not answer: it may have been closed or started again. Reload the page to go on, or start Ketterly again if it is closed.' }, 1],
  ];
  for (const [what, replies, want, requests] of cases) {
    const clock = fakeClock();
    const { ketterly, sent } = bridgeAnswering(replies, clock);
    const { after, ...got } = await outcome(ketterly, clock);
    assert.deepEqual(got, want, what);
    assert.equal(sent.length, requests, what);
    for (const request of sent) assert.deepEqual([request.url, request.headers['X-Ketterly-Token'], request.body], ['/invoke/simulate', 'old', '{"motor":1}'], what);
    // Brief: every try is over within two seconds.
    assert.ok(after <= 2000, `${what}: ${after} ms`);
    assert.equal(clock.pending(), 0, what);
  }
});
