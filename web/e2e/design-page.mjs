// What the browser tests read off the Design page, as a user reads it.
import { waitForPage } from './harness.mjs';

// Waits until the design on screen has been simulated and the Results card
// shows the newest answer (tiles, or the error box).
export async function waitForResults(page) {
  await waitForPage(page, 'the Results card to show a finished simulation', () => {
    const card = document.getElementById('results-card');
    if (!card || card.classList.contains('stale')) return false;
    const tiles = document.querySelectorAll('#tiles .tile').length;
    const error = document.getElementById('error');
    return tiles > 0 || (error && !error.hidden);
  });
}

// The text of each result tile by its title: {Motor: {value, sub}, ...}.
export function readTiles(page) {
  return page.$$eval('#tiles .tile', (tiles) => Object.fromEntries(tiles.map((t) => [
    t.querySelector('.k').textContent,
    { value: t.querySelector('.v').textContent.trim(), sub: (t.querySelector('.s') || { textContent: '' }).textContent.trim() },
  ])));
}

// The total impulse in N·s, from the Motor tile's line.
export async function totalImpulse(page) {
  const tiles = await readTiles(page);
  const match = /([\d,]+) N·s total impulse/.exec(tiles.Motor.sub);
  if (!match) throw new Error(`The Motor tile gives no total impulse: "${tiles.Motor.sub}".`);
  return Number(match[1].replace(/,/g, ''));
}

// Waits until the page has opened on a design: its name in the title box.
export async function waitForDesign(page, name) {
  await waitForPage(page, `the design "${name}" on screen`, (n) => document.getElementById('motor-name').value === n, name);
}

// Waits until the Results card, no longer stale, shows a total impulse
// between `low` and `high` N·s; resolves with it.
export async function waitForImpulse(page, low, high) {
  try {
    const handle = await page.waitForFunction(([lo, hi]) => {
      const card = document.getElementById('results-card');
      if (!card || card.classList.contains('stale')) return null;
      const line = [...document.querySelectorAll('#tiles .tile')]
        .find((t) => t.querySelector('.k').textContent === 'Motor')?.querySelector('.s')?.textContent || '';
      const match = /([\d,]+) N·s total impulse/.exec(line);
      const value = match ? Number(match[1].replace(/,/g, '')) : NaN;
      return value >= lo && value <= hi ? value : null;
    }, [low, high], { timeout: 30000, polling: 50 });
    return handle.jsonValue();
  } catch (error) {
    const now = await totalImpulse(page).catch(() => 'nothing');
    throw new Error(`The total impulse never came between ${low} and ${high} N·s; it reads ${now}.`);
  }
}

// Waits for the BATES template to be simulated, then opens the Burn page and
// waits for its parts.
export async function openBurnPage(page) {
  await waitForDesign(page, 'BATES stack');
  await waitForResults(page);
  await page.click('nav.side button.nav[data-view="burn"]');
  await waitForPage(page, 'the Burn page with its parts', () => !document.getElementById('burn-parts').hidden);
}

// Opens a template from the New dialog, discarding unsaved changes when asked,
// and waits for its results.
export async function openTemplate(page, name) {
  await page.click('nav.side button.nav[data-view="design"]');
  await page.click('#btn-new');
  await waitForPage(page, 'the New dialog or the question about unsaved work', () =>
    document.getElementById('new-dialog').open || document.getElementById('confirm-dialog').open);
  if (await page.evaluate(() => document.getElementById('confirm-dialog').open)) {
    await page.click('#confirm-buttons button:text-is("Don\'t save")');
    await waitForPage(page, 'the New dialog', () => document.getElementById('new-dialog').open);
  }
  await page.click(`#template-list button.template:has(h3:text-is("${name}"))`);
  await waitForDesign(page, name);
  await waitForResults(page);
}

// The template the speed tests measure: KETTERLY_SPEED_TEMPLATE names one
// ("Taper + finocyl"); the BATES stack the page opens on by default.
export const SPEED_TEMPLATE = process.env.KETTERLY_SPEED_TEMPLATE || 'BATES stack';
