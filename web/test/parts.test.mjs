import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, loadScripts } from './page.mjs';

test('a moment reaches every part that answers it, in the order they registered; a view\'s coming into view only its own', () => {
  const { get } = loadScripts([]);
  const heard = [];
  get('registerPart')('grains', { render: () => heard.push('grains'), edited: (o) => heard.push('grains edited ' + o.structure) });
  get('registerPart')('burn', { view: 'burn', shown: (again) => heard.push(again ? 'burn drawn again' : 'burn shown'), render: () => heard.push('burn') });
  get('registerPart')('flux', { view: 'design', shown: () => heard.push('flux shown') });
  get('tellParts')('render');
  get('tellParts')('edited', { structure: true });
  get('tellView')('burn');
  get('tellView')('burn', true);
  get('tellParts')('saved');  // no part answers it: nothing happens
  assert.deepEqual(heard, ['grains', 'burn', 'grains edited true', 'burn shown', 'burn drawn again']);
  assert.equal(get('partRegistered')('burn'), true);
  assert.equal(get('partRegistered')('studies'), false);
});

test('parts answer in the page\'s order of parts, whatever order their scripts ran in; a part the page does not name comes after them, in the order it registered', () => {
  const { get } = loadScripts([]);
  const heard = [];
  for (const name of ['studies', 'stand-in-b', 'grains', 'stand-in-a', 'results', 'burn3d']) {
    get('registerPart')(name, { render: () => heard.push(name) });
  }
  get('tellParts')('render');
  assert.deepEqual(heard, ['grains', 'burn3d', 'results', 'studies', 'stand-in-b', 'stand-in-a']);
  get('registerPart')('research', { livePrediction: () => 'stand-in' });
  get('registerPart')('erosive-method', { livePrediction: () => 'the page\'s own' });
  assert.equal(get('askParts')('livePrediction'), 'the page\'s own');
});

test('a question is answered by the first part with an answer, else null', () => {
  const { get } = loadScripts([]);
  assert.equal(get('askParts')('livePrediction'), null);
  get('registerPart')('quiet', { livePrediction: () => null });
  get('registerPart')('research', { livePrediction: () => ({ method: 'M-MP' }) });
  assert.deepEqual(JSON.parse(JSON.stringify(get('askParts')('livePrediction'))), { method: 'M-MP' });
});

test('a misspelt moment, question or hook, a hook that is no function and a part registered twice all throw', () => {
  const { get } = loadScripts([]);
  get('registerPart')('grains', { render: () => {} });
  const cases = [
    [() => get('tellParts')('rendr'), /"rendr" is no moment of the page/],
    [() => get('askParts')('livePredictoin'), /"livePredictoin" is no question of the page/],
    [() => get('registerPart')('nozzle', { rendr: () => {} }), /answers "rendr", which is no moment of the page/],
    [() => get('registerPart')('nozzle', { render: 'renderNozzle' }), /gives no function for "render"/],
    [() => get('registerPart')('grains', {}), /registered twice/],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
});

test('a page function that no script defines fails the call instead of doing nothing', () => {
  // The flux card without results.js, which draws its chart.
  const { get } = loadPage(['units.js', 'format.js', 'base.js', 'design-state.js', 'core-shapes.js'],
    { html: '<!DOCTYPE html><div id="profile"></div><div id="flux-chart"></div>' });
  assert.throws(() => get('renderProfile()'), /renderFluxChart is not defined/);
});
