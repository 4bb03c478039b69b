// The commands the page sends, as the program receives them, for the tests
// that count what one act on the page asks of the program.
import { waitForPage } from './harness.mjs';
import { waitForResults } from './design-page.mjs';

// Every command the page sends from now on, by name, and how many are still
// waiting for their answer; the grains and mode of each model asked for; the
// newest simulation whose answer the page's parts have heard.
export function watchCommands() {
  const seen = { sent: [], open: 0, meshes: [], heard: pg.S.seq };
  window.__commands = seen;
  // Heard last: the parts hear a moment in their order, and this one is not among them.
  pg.registerPart('sent-commands-test', { simulated: () => { seen.heard = pg.S.seq; } });
  const open = XMLHttpRequest.prototype.open;
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    const match = /\/invoke\/([^?]+)$/.exec(url);
    this.command = match ? decodeURIComponent(match[1]) : null;
    return open.call(this, method, url, ...rest);
  };
  XMLHttpRequest.prototype.send = function (body) {
    if (this.command) {
      seen.sent.push(this.command);
      seen.open += 1;
      this.addEventListener('loadend', () => { seen.open -= 1; }, { once: true });
      if (this.command === 'preview_meshes') {
        const args = JSON.parse(body);
        seen.meshes.push({ grains: JSON.stringify(args.motor.grains), mode: args.mode });
      }
    }
    return send.call(this, body);
  };
}

// Nothing more to come of the last edit: its simulation answered, drawn and
// heard by every part, the model asked for or let be (or owed while the
// Design page is not in view), the Case card, the Ombrant link and the
// erosive checklist done, no timer of the page still due to send a command,
// every command answered.
export async function waitForQuiet(page) {
  await waitForResults(page);
  await waitForPage(page, 'the page done with the edit', () => !pg.S.simPending && window.__commands.heard === pg.S.seq &&
    (!pg.MV.owed || !pg.MV.onScreen) && !pg.CS.busy && !pg.LK.busy && !pg.EI.busy && pg.sendsDue() === 0 &&
    window.__commands.open === 0);
}

// The names of the commands `act` sends, in order of name.
export async function commandsOf(page, act) {
  const from = await page.evaluate(() => window.__commands.sent.length);
  await act();
  await waitForQuiet(page);
  return page.evaluate((n) => window.__commands.sent.slice(n).sort(), from);
}

