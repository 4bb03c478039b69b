// A suggestion Wendle left for a saved design, seen as the user comes to that
// design: from the Open dialog after another design was on screen, and by
// Wendle's link given as the program starts. Its values are ticked and can be
// accepted however the design came in, though the page's first look at the
// inbox judged them for another design. A suggestion for a design not on
// screen names that design as its file in the library does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { pageReady, sessionPerFile, startSession, waitForPage } from './harness.mjs';
import { openTemplate, waitForDesign, waitForResults } from './design-page.mjs';

const CASE_A = 'wcc_aaaaaaaaaaaaaaaaaaaaaaaa';
const NAME = 'Suggested motor';
const SUGGESTION = 'wnd_ticks';
const WAIT_MS = 30000;

const saved = { id: null, revision: null };

const file = sessionPerFile({
  ready: async ({ page, session }) => {
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.fill('#motor-name', NAME);
    await page.press('#motor-name', 'Tab');
    fs.mkdirSync(session.program.motors, { recursive: true });
    session.program.answerDialogs(path.join(session.program.motors, NAME + '.kty'));
    await page.click('#btn-save-menu');
    await page.click('#btn-save');
    await waitForPage(page, 'the design saved', () => pg.S.motor.id && !pg.S.dirty && !pg.CS.busy);
    Object.assign(saved, await page.evaluate(() => ({ id: pg.S.motor.id, revision: pg.S.motor.revision })));
    writeSuggestion(session.program.documents);
  },
});

// Wendle's suggestion for the saved design, in Ketterly's inbox.
function writeSuggestion(documents) {
  const inbox = path.join(documents, 'Brennock', 'Inbox', 'Ketterly');
  fs.mkdirSync(inbox, { recursive: true });
  fs.writeFileSync(path.join(inbox, SUGGESTION + '.json'), JSON.stringify({
    format: 'brennock.case-suggestion', version: 1, id: SUGGESTION,
    case: { id: CASE_A, revision: 2, name: 'Alpha tube' },
    motor: { id: saved.id, revision: saved.revision },
    values: [
      { key: 'max_pressure', value: 6500000, unit: 'Pa', provenance: 'computed' },
      { key: 'grain_length', value: 0.5, unit: 'm', provenance: 'computed' },
    ],
    reason: 'Rated for the tube\'s proof test.', created_utc: '2026-12-17T11:00:00Z',
  }));
}

// The suggestion as the card shows it, once the card has read the inbox for
// the design on screen: each box's key, tick and whether it can be used; the
// Accept button's state; the reason it is blocked, if any.
async function shownSuggestion(page, what, forThis) {
  await waitForPage(page, what, ([id, want]) => {
    const view = pg.CR.suggestions.waiting.find((v) => v.id === id);
    return !pg.CS.busy && view && view.for_this === want && document.querySelector(`#case-requests .cr-suggestion[data-id="${id}"]`);
  }, [SUGGESTION, forThis], WAIT_MS);
  return page.$eval(`#case-requests .cr-suggestion[data-id="${SUGGESTION}"]`, (node) => ({
    boxes: [...node.querySelectorAll('input[type=checkbox]')].map((b) => [b.dataset.key, b.checked, !b.disabled]),
    accept: !node.querySelector('button.primary').disabled,
    blocked: node.querySelector('p.problem') ? node.querySelector('p.problem').textContent : null,
  }));
}

const TICKED = { boxes: [['max_pressure', true, true], ['grain_length', true, true]], accept: true, blocked: null };

test('a design opened from the Open dialog shows its suggestion ticked, though read first for another design', async () => {
  const { page, session } = file;
  // Another design on screen first: the suggestion is judged for it, and blocked.
  await openTemplate(page, 'Taper + finocyl');
  const other = await shownSuggestion(page, 'the suggestion judged for the template', false);
  assert.deepEqual(other.boxes, [['max_pressure', false, false], ['grain_length', false, false]]);
  assert.equal(other.accept, false);
  assert.equal(other.blocked, 'This suggestion is for ' + NAME + ', another design; open that design to accept it.');

  await page.click('#btn-open');
  const row = page.locator('#designs-list .design-item', { hasText: NAME });
  await row.waitFor();
  await row.click();
  await waitForDesign(page, NAME);
  assert.deepEqual(await shownSuggestion(page, 'the suggestion judged for the design opened', true), TICKED);
  session.assertNoProblems();
});

test('a design opened by Wendle\'s link at start shows its suggestion ticked', async () => {
  const { session } = file;
  const library = session.program.motors;
  const second = await startSession({
    args: ['ketterly://design/' + saved.id],
    prepare: (documents) => {
      const motors = path.join(documents, 'Brennock', 'Motors');
      fs.mkdirSync(motors, { recursive: true });
      fs.copyFileSync(path.join(library, NAME + '.kty'), path.join(motors, NAME + '.kty'));
      writeSuggestion(documents);
    },
  });
  try {
    const page = await second.openPage();
    await pageReady(page);
    await waitForDesign(page, NAME);
    assert.equal(await page.evaluate(() => pg.S.motor.id), saved.id);
    assert.deepEqual(await shownSuggestion(page, 'the suggestion judged for the linked design', true), TICKED);
    second.assertNoProblems();
  } finally {
    await second.finish();
  }
});

test('a suggestion for a design no case loads name is blocked with the name its design file gives, whatever the index says', async () => {
  const { session } = file;
  const library = session.program.motors;
  const second = await startSession({
    prepare: (documents) => {
      // The design came in from another computer: renamed in the folder, no
      // loads sent from here, and an index left from before it was renamed.
      const motors = path.join(documents, 'Brennock', 'Motors');
      fs.mkdirSync(motors, { recursive: true });
      fs.copyFileSync(path.join(library, NAME + '.kty'), path.join(motors, 'From the workshop.kty'));
      fs.writeFileSync(path.join(motors, 'index.json'), JSON.stringify({
        format: 'brennock.motor-index', version: 1, generator: 'Ketterly 0.1.0', written_utc: '2026-12-01T09:00:00Z',
        motors: [{ file: NAME + '.kty', id: saved.id, revision: saved.revision, name: 'Called otherwise' }],
      }, null, 2) + '\n');
      writeSuggestion(documents);
    },
  });
  try {
    const page = await second.openPage();
    await pageReady(page);
    await waitForDesign(page, 'BATES stack');
    const other = await shownSuggestion(page, 'the suggestion judged for the unsaved design', false);
    assert.equal(other.blocked, 'This suggestion is for ' + NAME + ', another design; open that design to accept it.');
    second.assertNoProblems();
  } finally {
    await second.finish();
  }
});
