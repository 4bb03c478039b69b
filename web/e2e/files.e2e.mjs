// Files from the page: saving into the library through the file dialog,
// reopening from the Open dialog, deleting there, and the question about
// unsaved work before New. The file dialogs are answered from the program's
// answer queue; the files are checked on the disk.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const NAME = 'Test stand motor 7';

let session;
let page;
let savedFile;

sessionPerFile({
  ready: async (file) => {
    ({ session, page } = file);
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
  },
});

async function rename(name) {
  await page.fill('#motor-name', name);
  await waitForPage(page, 'the name to mark the design unsaved', (n) => document.title === '• ' + n + ' — Ketterly', name);
}

async function waitForQuestion(title) {
  await waitForPage(page, `the question "${title}"`, (t) => {
    const dialog = document.getElementById('confirm-dialog');
    return dialog.open && document.getElementById('confirm-title').textContent === t;
  }, title);
}

async function answerQuestion(label) {
  await page.click(`#confirm-buttons button:text-is("${label}")`);
  await waitForPage(page, 'the question to close', () => !document.getElementById('confirm-dialog').open);
}

test('"Save" in the question about unsaved work, with the file dialog cancelled, goes back to the design', async () => {
  await rename(NAME);
  session.program.answerDialogs('');  // the user cancels the save dialog
  await page.click('#btn-new');
  await waitForQuestion('Save changes?');
  assert.equal(await page.textContent('#confirm-text'), `"${NAME}" has changes that are not saved.`);
  await answerQuestion('Save');
  await waitUntil('the save to ask for a file', () => session.program.dialogAnswersLeft() === 0);
  // Back on the design, still unsaved; the New dialog does not open.
  await waitForPage(page, 'the save to give up', () => !/Saved/.test(document.getElementById('status').textContent) && pg.S.dirty);
  assert.equal(await page.evaluate(() => document.getElementById('new-dialog').open), false);
  assert.equal(await page.title(), `• ${NAME} — Ketterly`);
  assert.equal(await page.inputValue('#motor-name'), NAME);
  session.assertNoProblems();
});

test('Save writes the design into the library through the file dialog', async () => {
  savedFile = path.join(session.program.motors, `${NAME}.kty`);
  fs.mkdirSync(session.program.motors, { recursive: true });
  session.program.answerDialogs(savedFile);
  await page.click('#btn-save-menu');
  await page.click('#btn-save');
  await waitForPage(page, 'the status "Saved."', () => /^Saved\./.test(document.getElementById('status').textContent));
  assert.equal(await page.title(), `${NAME} — Ketterly`, 'The design is no longer marked unsaved.');
  const written = JSON.parse(fs.readFileSync(savedFile, 'utf8'));
  assert.equal(JSON.stringify(written).includes(NAME), true, 'The file holds the design with its new name.');
  assert.match(JSON.stringify(written), /"ktd_[0-9a-f]{24}"/, 'The saved design has its id.');
  session.assertNoProblems();
});

test('New with nothing unsaved asks nothing and opens on the chosen template', async () => {
  await page.click('#btn-new');
  await waitForPage(page, 'the New dialog', () => document.getElementById('new-dialog').open);
  assert.equal(await page.evaluate(() => document.getElementById('confirm-dialog').open), false);
  const names = await page.$$eval('#template-list button.template h3', (hs) => hs.map((h) => h.textContent));
  assert.ok(names.includes('Star') && names.includes('BATES stack'), `The templates are offered: ${names}`);
  await page.click('#template-list button.template:has(h3:text-is("Star"))');
  await waitForDesign(page, 'Star');
  await waitForResults(page);
  assert.equal(await page.title(), 'Star — Ketterly');
  session.assertNoProblems();
});

test('the Open dialog lists the saved design and opens it', async () => {
  await page.click('#btn-open');
  await waitForPage(page, 'the Open dialog with its list', () =>
    document.getElementById('open-dialog').open && document.querySelectorAll('#designs-list .design-item').length > 0);
  const row = page.locator('#designs-list .design-item', { hasText: NAME });
  assert.equal(await row.count(), 1);
  assert.match(await row.locator('.facts').textContent(), /^4 grains, 2\.00 in × 14\.00 in · Wimpy Red · [\d,]+ N·s · revision 1 · /);
  assert.match(await page.textContent('#designs-folder'), /^Folder: .*Motors/);
  await row.click();
  await waitForDesign(page, NAME);
  await waitForResults(page);
  assert.equal(await page.inputValue('#grain-count'), '4');
  assert.equal(await page.title(), `${NAME} — Ketterly`, 'An opened design is clean.');
  session.assertNoProblems();
});

test('Ctrl+S saves an opened design to its own file, asking for none', async () => {
  await page.fill('#grain-count', '3');
  await page.press('#grain-count', 'Tab');
  await waitForPage(page, 'the edit to mark the design unsaved', (n) => document.title === '• ' + n + ' — Ketterly', NAME);
  await page.keyboard.press('Control+s');
  await waitForPage(page, 'the design saved again', (n) => document.title === n + ' — Ketterly', NAME);
  assert.equal(session.program.dialogAnswersLeft(), 0);
  const written = JSON.parse(fs.readFileSync(savedFile, 'utf8'));
  const text = JSON.stringify(written);
  assert.equal((text.match(/"inhibit_top"/g) || []).length, 3, 'The file holds three grains.');
  assert.match(text, /"revision":2\b/, 'The second save is the second revision.');
  session.assertNoProblems();
});

test('unsaved changes before New: Cancel keeps them, "Don\'t save" gives them up', async () => {
  await rename(`${NAME} (changed)`);
  await page.click('#btn-new');
  await waitForQuestion('Save changes?');
  await answerQuestion('Cancel');
  assert.equal(await page.evaluate(() => document.getElementById('new-dialog').open), false);
  assert.equal(await page.inputValue('#motor-name'), `${NAME} (changed)`);

  await page.click('#btn-new');
  await waitForQuestion('Save changes?');
  await answerQuestion("Don't save");
  await waitForPage(page, 'the New dialog', () => document.getElementById('new-dialog').open);
  await page.click('#template-list button.template:has(h3:text-is("End burner"))');
  await waitForDesign(page, 'End burner');
  // The file on disk kept the saved name: nothing was written.
  assert.equal(JSON.stringify(JSON.parse(fs.readFileSync(savedFile, 'utf8'))).includes('(changed)'), false);
  session.assertNoProblems();
});

test('deleting from the Open dialog asks first, removes the file and brings the dialog back', async () => {
  await page.click('#btn-open');
  const row = page.locator('#designs-list .design-row', { hasText: NAME });
  await row.waitFor();
  await row.locator('button.design-delete').click();
  await waitForQuestion('Delete this design?');
  assert.match(await page.textContent('#confirm-text'), new RegExp(`^"${NAME}" \\(${NAME}\\.kty\\) will be deleted from `));
  await answerQuestion('Delete');
  await waitForPage(page, 'the Open dialog back, without the design', (name) =>
    document.getElementById('open-dialog').open &&
    ![...document.querySelectorAll('#designs-list .design-item h3')].some((h) => h.textContent === name), NAME);
  assert.equal(fs.existsSync(savedFile), false, 'The file is gone from the library.');
  assert.equal(await page.isVisible('#designs-empty'), true, 'The empty library says so.');
  await page.click('#open-dialog button[value="cancel"]');
  await waitForPage(page, 'the Open dialog to close', () => !document.getElementById('open-dialog').open);
  assert.equal(await page.inputValue('#motor-name'), 'End burner', 'Cancel opened nothing.');
  session.assertNoProblems();
});
