import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { loadPage, loadScripts, plain, webDir } from './page.mjs';
import { settle } from './fake-clock.mjs';

const HTML = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'shell.js', 'prediction-state.js', 'file-faults.js', 'results.js', 'files.js', 'update-box.js'];
const ABOUT = '<p><span id="app-version"></span><button type="button" id="update-check">Check for updates</button>' +
  '<button type="button" id="update-notes-help" hidden>What\'s new</button><span id="update-status"></span></p>';

function paragraphs(text) {
  const { get } = loadScripts(['update-box.js']);
  return plain(get(`notesParagraphs(${JSON.stringify(text)})`));
}

test('release notes split into paragraphs at version labels after a full stop or a semicolon', () => {
  assert.deepEqual(paragraphs('Fixes a crash. New in 0.34.0: faster studies; Also in 0.33.2: smaller files.'), [
    { label: null, text: 'Fixes a crash.' },
    { label: 'New in 0.34.0:', text: 'faster studies;' },
    { label: 'Also in 0.33.2:', text: 'smaller files.' },
  ]);
});

test('a version label elsewhere stays inside its paragraph, bold only where it begins a piece', () => {
  assert.deepEqual(paragraphs('Works with files from 0.30.0: and later\r\n\r\n0.33.1:   Quicker start.\n\n\n  \n'), [
    { label: null, text: 'Works with files from 0.30.0: and later' },
    { label: '0.33.1:', text: 'Quicker start.' },
  ]);
  assert.deepEqual(paragraphs(null), []);
  assert.deepEqual(paragraphs('   '), []);
});

function updatePage(answers) {
  const calls = [];
  const handlers = {};
  const pending = [];
  const bridge = {
    invoke: (name, args) => {
      calls.push(name);
      if (name in answers) {
        const a = answers[name];
        return typeof a === 'function' ? Promise.resolve().then(() => a(args)) : Promise.resolve(a);
      }
      return new Promise((resolve, reject) => pending.push({ name, resolve, reject }));
    },
    listen: (name, handler) => {
      handlers[name] = handler;
      return () => {};
    },
  };
  const page = loadPage(SCRIPTS, { html: HTML, bridge });
  page.document.getElementById('help-body').innerHTML = ABOUT;
  page.get('bindFiles(); bindUpdates()');
  return { ...page, calls, handlers, pending };
}

const OFFER = { version: '0.35.0', current: '0.34.0', notes: 'Fixes a crash. New in 0.35.0: <b>faster</b> studies.' };

test('an offer shows the box and the notes as text, never as markup', async () => {
  const { get, document } = updatePage({ check_update: OFFER });
  await get('checkForUpdate(false)');
  assert.equal(document.getElementById('update-box').hidden, false);
  assert.equal(document.getElementById('update-text').textContent, 'Version 0.35.0 is available.');
  assert.equal(document.getElementById('update-notes').hidden, false);
  assert.equal(document.getElementById('update-notes-help').hidden, false);
  assert.equal(document.getElementById('notes-title').textContent, 'What\'s new in 0.35.0');
  const body = document.getElementById('notes-body');
  assert.deepEqual([...body.children].map((p) => p.textContent), ['You have version 0.34.0.', 'Fixes a crash.', 'New in 0.35.0: <b>faster</b> studies.']);
  assert.equal(body.querySelectorAll('b').length, 1);
  assert.equal(body.querySelector('b').textContent, 'New in 0.35.0:');
  assert.equal(document.getElementById('update-status').textContent, '', 'the quiet check writes no status');
});

test('empty notes: no "What\'s new" button anywhere, but the offer and the install button show', async () => {
  const { get, document } = updatePage({ check_update: { ...OFFER, notes: '' } });
  await get('checkForUpdate(false)');
  assert.equal(document.getElementById('update-box').hidden, false);
  assert.equal(document.getElementById('update-notes').hidden, true);
  assert.equal(document.getElementById('update-notes-help').hidden, true);
  assert.equal(document.getElementById('update-install').hidden, false);
});

test('a check by hand tells its outcome; the quiet check says nothing when it fails', async () => {
  const quiet = updatePage({ check_update: () => { throw 'Could not check for updates: no connection.'; } });
  await quiet.get('checkForUpdate(false)');
  assert.equal(quiet.document.getElementById('update-status').textContent, '');
  assert.equal(quiet.document.getElementById('update-box').hidden, true);
  quiet.document.getElementById('update-check').click();
  assert.equal(quiet.document.getElementById('update-status').textContent, 'Checking…');
  await settle();
  assert.equal(quiet.document.getElementById('update-status').textContent, 'Could not check for updates: no connection.');

  const none = updatePage({ check_update: null });
  await none.get('checkForUpdate(true)');
  assert.equal(none.document.getElementById('update-status').textContent, 'You have the latest version.');
  const found = updatePage({ check_update: OFFER });
  await found.get('checkForUpdate(true)');
  assert.equal(found.document.getElementById('update-status').textContent, 'Version 0.35.0 is available. Use Install and restart in the sidebar.');
});

test('the check at start asks only a copy that can update itself', async () => {
  const cases = [
    ['a copy with an update address', { can_update: true, check_update: OFFER }, ['can_update', 'check_update'], false],
    ['a copy built without one', { can_update: false, check_update: OFFER }, ['can_update'], true],
    ['a copy that cannot say', { can_update: () => { throw 'Command can_update not found'; }, check_update: OFFER }, ['can_update'], true],
  ];
  for (const [what, answers, asked, boxHidden] of cases) {
    const { get, calls, document } = updatePage(answers);
    await get('checkAtStart()');
    assert.deepEqual(calls, asked, what);
    assert.equal(document.getElementById('update-box').hidden, boxHidden, what);
    assert.equal(document.getElementById('update-status').textContent, '', what + ': the check at start says nothing');
  }
});

test('installing: Downloading… with the percent while it is known; a failure offers Try again', async () => {
  const { get, document, handlers, pending } = updatePage({ check_update: OFFER });
  await get('checkForUpdate(false)');
  const button = document.getElementById('update-install');
  button.click();
  await settle();
  assert.equal(button.disabled, true);
  assert.equal(button.textContent, 'Downloading…', 'no percentage until the size is known');
  handlers['update-progress'](37);
  assert.equal(button.textContent, 'Downloading… 37%');
  button.click();
  await settle();
  assert.equal(pending.filter((p) => p.name === 'install_update').length, 1, 'one download at a time');
  pending[0].reject('The update could not be installed: the signature does not match.');
  await settle();
  assert.equal(document.getElementById('update-text').textContent, 'The update could not be installed: the signature does not match.');
  assert.equal(button.disabled, false);
  assert.equal(button.textContent, 'Try again');
});

test('Cancel in the unsaved-work question leaves the install button as it was', async () => {
  const { get, document, calls } = updatePage({ check_update: OFFER });
  await get('checkForUpdate(false)');
  get('S').motor = { name: 'M', grains: [] };
  get('S').dirty = true;
  const button = document.getElementById('update-install');
  button.click();
  document.querySelector('#confirm-buttons button[value="cancel"]').click();
  await settle();
  assert.equal(button.disabled, false);
  assert.equal(button.textContent, 'Install and restart');
  assert.ok(!calls.includes('install_update'));
});

test('the dialog\'s Install and restart closes the notes and installs', async () => {
  const { get, document, calls } = updatePage({ check_update: OFFER });
  await get('checkForUpdate(false)');
  document.getElementById('update-notes').click();
  const dialog = document.getElementById('notes-dialog');
  assert.ok(dialog.hasAttribute('open'));
  document.getElementById('notes-install').click();
  await settle();
  assert.ok(!dialog.hasAttribute('open'));
  assert.ok(calls.includes('install_update'));
});
