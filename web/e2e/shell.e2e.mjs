// The page's frame in a real browser: it starts, talks to the program, switches
// views and keeps the unit system across a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageReady, sessionPerFile, waitForPage } from './harness.mjs';

const file = sessionPerFile();

test('the page starts, shows the program version and draws a picture', async () => {
  const { page, session } = file;
  const version = await page.textContent('#version');
  assert.match(version, /^\d+\.\d+\.\d+/);
  assert.equal(await page.isVisible('#view-design'), true);
  assert.equal(await page.locator('.start-error').count(), 0, 'The page started without an error box.');
  await session.assertDrawn(page, 'start');
  session.assertNoProblems();
});

test('the screenshot check tells a blank picture from a drawn one', async () => {
  const { page, session } = file;
  await page.evaluate(() => {
    const cover = document.createElement('div');
    cover.id = 'e2e-cover';
    cover.style.cssText = 'position:fixed;inset:0;background:#808080;z-index:99999';
    document.body.appendChild(cover);
  });
  await assert.rejects(session.assertDrawn(page.locator('#e2e-cover'), 'blank', { waitMs: 0 }), /looks blank/);
  await page.evaluate(() => document.getElementById('e2e-cover').remove());
});

test('the sidebar switches between the six views, one shown at a time', async () => {
  const { page, session } = file;
  for (const view of ['burn', 'studies', 'propellant', 'export', 'help', 'design']) {
    await page.click(`nav.side button.nav[data-view="${view}"]`);
    const shown = await page.$$eval('main > section.view', (views) => views.filter((v) => !v.hidden).map((v) => v.id));
    assert.deepEqual(shown, [`view-${view}`]);
    assert.equal(await page.getAttribute(`nav.side button.nav[data-view="${view}"]`, 'aria-current'), 'page');
  }
  session.assertNoProblems();
});

test('the unit system and the dismissed first-run box outlive a reload; a stored unit system other than "si" reads as imperial', async () => {
  const { page, session } = file;
  assert.equal(await page.inputValue('#unit-system'), 'imperial');
  await page.selectOption('#unit-system', 'si');
  await waitForPage(page, 'the unit system stored', () => localStorage.getItem('ketterly-units') === 'si');
  assert.equal(await page.isVisible('#start-here'), true, 'A first start shows the first-run box.');
  await page.click('#start-dismiss');
  assert.equal(await page.isHidden('#start-here'), true);
  await page.reload();
  await pageReady(page);
  assert.equal(await page.inputValue('#unit-system'), 'si');
  assert.equal(await page.isHidden('#start-here'), true, 'The first-run box stays dismissed.');

  await page.evaluate(() => localStorage.setItem('ketterly-units', 'metric'));
  await page.reload();
  await pageReady(page);
  assert.equal(await page.inputValue('#unit-system'), 'imperial');
  session.assertNoProblems();
});
