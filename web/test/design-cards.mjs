// The Design page's Grains, Nozzle and Limits cards in jsdom: index.html's
// markup with the frame and the cards' scripts, and a small motor to edit.
import fs from 'node:fs';
import path from 'node:path';
import { loadPage, webDir } from './page.mjs';

export const mm = 0.001;

export function roundSection(length, coreD) {
  return { length, kind: 'round', count: 0, start: { core_d: coreD, tip_d: 0, width: 0, offset: 0 }, end: null };
}

export function grain(od, length, sections = [roundSection(length, 0.3 * od)]) {
  return { od, length, inhibit_top: false, inhibit_bottom: false, sections };
}

export function motor(grains) {
  return {
    name: 'Test motor',
    grains,
    nozzle: { throat_d: 10 * mm, exit_d: 25 * mm, efficiency: 0.95, div_half_angle: 15, sizing: { mode: 'peak_kn', value: 250 }, erosion: { mode: 'none' } },
    limits: { max_mass_flux: 703.0695796391593, max_pressure: 6894757.293168, min_port_throat: 2, ambient_pressure: 101325, resolution: 'normal' },
  };
}

export const CARD_SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'help.js', 'shell.js', 'model-view.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js', 'nozzle-limits.js', 'prediction-state.js', 'file-faults.js', 'results.js'];

// The page with `m` on screen, opened as a design is loaded: edited together
// when its grains are identical. Commands answer null.
export async function designPage(m, { units = 'imperial' } = {}) {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const calls = [];
  const bridge = { invoke: async (name, args) => { calls.push([name, args]); return null; }, listen: () => () => {} };
  const page = loadPage(CARD_SCRIPTS, { html, storage: { 'ketterly-units': units }, bridge });
  if (page.document.readyState === 'loading') {
    await new Promise((resolve) => page.document.addEventListener('DOMContentLoaded', resolve));
  }
  // The frame and the cards wire their controls, as at the page's start.
  page.get('bindShell(); bindModelView(); bindGrainsCard(); bindDesignInputs()');
  const S = page.get('S');
  S.motor = m;
  S.together = page.get('grainsIdentical')(m);
  page.get('normalize')(S.motor);
  page.get('renderAll()');
  page.S = S;
  page.calls = calls;
  page.$ = (id) => page.document.getElementById(id);
  return page;
}

// Types text into a box as a user does: the value, then its input event.
export function type(page, box, text) {
  box.value = text;
  box.dispatchEvent(new page.window.Event('input', { bubbles: true }));
}

export function fire(page, node, name) {
  node.dispatchEvent(new page.window.Event(name, { bubbles: true }));
}
