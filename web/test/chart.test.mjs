import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, plain } from './page.mjs';

const chartPage = () => loadPage(['base.js', 'chart.js'], { html: '<!DOCTYPE html><div id="c"></div>' });

test('linear y ticks pad the data and step by a nice number', () => {
  const { get } = chartPage();
  const ticks = (lo, hi) => plain(get('linearYTicks')(lo, hi));
  assert.deepEqual(ticks(0.2, 8.7), [0, 2, 4, 6, 8, 10]);
  assert.deepEqual(ticks(0.2, 9.7), [0, 2.5, 5, 7.5, 10, 12.5]);
  assert.deepEqual(ticks(-3, 3), [-4, -2, 0, 2, 4], 'negative data is padded below 0');
  assert.deepEqual(ticks(5, 5), [4.9, 4.95, 5, 5.05, 5.1], 'one value: 2 % of it each side');
  assert.deepEqual(ticks(0, 0), [0, 0.2, 0.4, 0.6, 0.8, 1], 'all zero: a pad of 1, not below 0');
  assert.deepEqual(ticks(0.1, 0.3), [0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35], 'no floating-point dust');
});

test('log ticks: 1, 2 and 5 per decade, finer or coarser when needed', () => {
  const { get } = chartPage();
  const [lo, hi] = get('chartWidenLog')(1, 4, 0.12);
  assert.ok(Math.abs(lo - 0.64) < 1e-12 && Math.abs(hi - 4.36) < 1e-12);
  assert.deepEqual(plain(get('logTicks')(lo, hi)), [10, 100, 1000, 10000]);
  const [a, b] = get('chartWidenLog')(Math.log10(50), Math.log10(80), 0.12);
  assert.deepEqual(plain(get('logTicks')(a, b)), [50, 60, 80]);
  assert.deepEqual(plain(get('logTicks')(0, 1)), [1, 2, 5, 10]);
  // Narrower than the finer steps: round values inside the range.
  assert.deepEqual(plain(get('logTicks')(Math.log10(0.16), Math.log10(0.27))), [0.175, 0.2, 0.225, 0.25]);
  assert.deepEqual(plain(get('chartWidenLog')(2, 2, 0.06)), [1.9, 2.1]);
});

test('nice ticks for a single value and the default number format', () => {
  const { get } = chartPage();
  assert.deepEqual(plain(get('niceTicks')(3, 3, 8)), [2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 4]);
  const f = get('defaultChartFormat');
  assert.deepEqual([f(1.005e3), f(2.499), f(3), f(-0.001)], ['1005', '2.5', '3', '0']);
});

test('the heat map colour scale', () => {
  const { get } = chartPage();
  const viridis = get('viridis');
  assert.equal(viridis(0), 'rgb(68, 1, 84)');
  assert.equal(viridis(0.5), 'rgb(33, 145, 140)');
  assert.equal(viridis(1), 'rgb(253, 231, 37)');
  assert.equal(viridis(0.125), 'rgb(64, 42, 112)');
  assert.deepEqual(plain(get('heatTickIndexes')(20)), [0, 3, 6, 9, 12, 15, 18]);
  assert.deepEqual(plain(get('heatTickIndexes')(8)), [0, 1, 2, 3, 4, 5, 6, 7]);
});

function draw(desc) {
  const page = chartPage();
  const box = page.document.getElementById('c');
  page.get('lineChart')(box, desc);
  return { ...page, box };
}

const pathStarts = (box) => Array.from(box.querySelectorAll('path.series')).map((p) => (p.getAttribute('d').match(/M/g) || []).length);

test('a line chart with no valid point leaves the container empty', () => {
  const { box, get } = draw({ series: [{ name: 'p', color: 'red', points: [[0, 1]] }] });
  assert.ok(box.querySelector('svg'));
  get('lineChart')(box, { series: [{ name: 'p', color: 'red', points: [[0, null], [1, null]] }] });
  assert.equal(box.childNodes.length, 0);
  get('lineChart')(box, { logY: true, series: [{ name: 'p', color: 'red', points: [[0, 0], [1, -2]] }] });
  assert.equal(box.childNodes.length, 0);
});

test('missing data leaves a gap in the line', () => {
  const { box } = draw({ series: [{ name: 'Thrust', color: 'red', points: [[0, 1], [1, 2], [2, null], [3, 4], [4, 5]] }] });
  assert.deepEqual(pathStarts(box), [2]);
});

test('a zero or negative value on a log axis is left out of ranges and lines', () => {
  const { box } = draw({ logY: true, series: [{ name: 'Kn', color: 'red', points: [[0, 10], [1, 0], [2, 100], [3, -5], [4, 1000]] }] });
  assert.deepEqual(pathStarts(box), [3]);
  const yLabels = Array.from(box.querySelectorAll('text.tick')).filter((t) => t.getAttribute('text-anchor') === 'end').map((t) => t.textContent);
  assert.deepEqual(yLabels, ['10', '20', '50', '100', '200', '500', '1000']);
});

test('a single point sits at the left edge and the y axis spans a tick step', () => {
  const { box } = draw({ series: [{ name: 'p', color: 'red', points: [[2, 5]] }] });
  const d = box.querySelector('path.series').getAttribute('d');
  assert.match(d, /^M64 /);
  const y = Array.from(box.querySelectorAll('text.tick')).filter((t) => t.getAttribute('text-anchor') === 'end').map((t) => Number(t.textContent));
  assert.ok(y.length >= 2 && y[0] < 5 && y[y.length - 1] > 5);
});

test('a legend for two or more series, with names as text', () => {
  const name = '<img src=x onerror=alert(1)>';
  const { box } = draw({ series: [{ name, color: 'red', points: [[0, 1], [1, 2]] }, { name: 'Limit', color: 'blue', dash: '6 4', points: [[0, 2], [1, 2]] }] });
  const items = box.querySelectorAll('.chart-legend-item');
  assert.equal(items.length, 2);
  assert.equal(items[0].textContent, name);
  assert.equal(box.querySelectorAll('img').length, 0);
  assert.ok(items[1].querySelector('.chart-swatch.dash'));
  assert.equal(draw({ series: [{ name: 'p', color: 'red', points: [[0, 1]] }] }).box.querySelector('.chart-legend'), null);
});

test('band and marker labels come only with the band or marker', () => {
  const points = [[0, 1], [10, 2]];
  const withBoth = draw({ series: [{ name: 'p', color: 'red', points }], band: { from: 4, label: 'Tail-off' }, marker: { x: 5, label: 'Burnout' } }).box;
  assert.equal(withBoth.querySelector('.band-label').textContent, 'Tail-off');
  assert.equal(withBoth.querySelector('.marker-label').textContent, 'Burnout');
  const outside = draw({ series: [{ name: 'p', color: 'red', points }], band: { from: 20, label: 'Tail-off' }, marker: { x: 11, label: 'Burnout' } }).box;
  assert.equal(outside.querySelector('.band'), null);
  assert.equal(outside.querySelector('.band-label'), null);
  assert.equal(outside.querySelector('.marker-line'), null);
  assert.equal(outside.querySelector('.marker-label'), null);
});

test('hovering picks the nearest x and shows each series that has a point there', () => {
  const { box, window } = draw({
    xLabel: 'Time (s)', fmtY: (v) => v.toFixed(1),
    series: [{ name: 'Pressure', color: 'red', points: [[0, 1], [1, 2], [2, 3]] }, { name: 'Thrust', color: 'blue', points: [[0, 5], [2, 7, 'Burnout <b>']] }],
  });
  const svg = box.querySelector('svg');
  // 800 px wide (no layout here): plot from 64 to 776, x = 0..2.
  svg.dispatchEvent(new window.MouseEvent('mousemove', { clientX: 64 + 712 * 0.5 + 1, clientY: 100 }));
  const tip = box.querySelector('.chart-tip');
  assert.equal(tip.hidden, false);
  assert.equal(tip.querySelector('.chart-tip-head').textContent, 'Time (s): 1');
  assert.deepEqual(Array.from(tip.querySelectorAll('.chart-tip-row')).map((r) => r.textContent), ['Pressure  2.0']);
  svg.dispatchEvent(new window.MouseEvent('mousemove', { clientX: 770, clientY: 100 }));
  assert.deepEqual(Array.from(tip.querySelectorAll('.chart-tip-row')).map((r) => r.textContent), ['Pressure  3.0', 'Burnout <b>  7.0']);
  svg.dispatchEvent(new window.MouseEvent('mousemove', { clientX: 30, clientY: 100 }));
  assert.equal(tip.hidden, true);
});

test('a heat map of one value is coloured with the middle of the scale; no values, nothing', () => {
  const page = chartPage();
  const box = page.document.getElementById('c');
  page.get('heatMap')(box, { xs: [1, 2, 3], ys: [10, 20], value: (i, j) => (i === 2 && j === 1 ? null : 4), best: [0, 1] });
  const cells = Array.from(box.querySelectorAll('rect.cell'));
  assert.equal(cells.length, 6);
  assert.ok(cells.filter((c) => !c.classList.contains('empty')).every((c) => c.getAttribute('fill') === 'rgb(33, 145, 140)'));
  assert.equal(box.querySelectorAll('rect.cell.empty').length, 1);
  assert.equal(box.querySelectorAll('rect.best').length, 1);
  assert.equal(box.querySelectorAll('rect.colour-band').length, 40);
  page.get('heatMap')(box, { xs: [1, 2], ys: [1], value: () => null });
  assert.equal(box.childNodes.length, 0);
});

test('the heat map tooltip names the cell, or says there is no solution', () => {
  const page = chartPage();
  const box = page.document.getElementById('c');
  page.get('heatMap')(box, { xs: [1, 2], ys: [10, 20], xLabel: 'Throat', yLabel: 'Core', valueLabel: 'Impulse', value: (i, j) => (i === 1 && j === 1 ? null : i + j) });
  const svg = box.querySelector('svg');
  // 800 wide: plot 64..708, height 0.6 × 644 = 386.4, first y at the bottom.
  svg.dispatchEvent(new page.window.MouseEvent('mousemove', { clientX: 100, clientY: 380 }));
  const tip = box.querySelector('.chart-tip');
  assert.equal(tip.textContent, 'Throat: 1 · Core: 10Impulse  0');
  svg.dispatchEvent(new page.window.MouseEvent('mousemove', { clientX: 600, clientY: 30 }));
  assert.equal(tip.textContent, 'Throat: 2 · Core: 20Impulse  no solution');
  svg.dispatchEvent(new page.window.MouseEvent('mousemove', { clientX: 750, clientY: 30 }));
  assert.equal(tip.hidden, true);
});

test('labels of the marker and the peak stay inside the plot', () => {
  const points = [[0, 0], [10, 100]];
  const cases = [
    { marker: 2, anchor: 'start' },
    { marker: 8, anchor: 'end' },
  ];
  for (const { marker, anchor } of cases) {
    const box = draw({ series: [{ name: 'p', color: 'red', points }], marker: { x: marker, label: 'm' } }).box;
    assert.equal(box.querySelector('.marker-label').getAttribute('text-anchor'), anchor, `marker at ${marker}`);
  }
  const peaks = [
    { x: 1, y: 50, anchor: 'start', below: false },
    { x: 5, y: 50, anchor: 'middle', below: false },
    { x: 9, y: 50, anchor: 'end', below: false },
    { x: 5, y: 118, anchor: 'middle', below: true },
  ];
  for (const { x, y, anchor, below } of peaks) {
    const box = draw({ series: [{ name: 'p', color: 'red', points }], peak: { x, y, label: 'peak' } }).box;
    const ring = box.querySelector('circle.peak');
    const label = box.querySelector('.peak-label');
    assert.equal(label.getAttribute('text-anchor'), anchor, `peak at ${x}`);
    assert.equal(Number(label.getAttribute('y')) > Number(ring.getAttribute('cy')), below, `peak at ${x}, ${y}`);
  }
});

test('a logger\'s trace of 200 000 samples is drawn over its whole time', () => {
  const points = Array.from({ length: 200000 }, (_, k) => [k * 1e-4, 100 + (k % 7)]);
  const { box } = draw({ series: [{ name: 'Simulated', color: 'blue', points: [[0, 90], [5, 120], [10, 0]] }, { name: 'Measured', color: 'red', points }] });
  const ends = Array.from(box.querySelectorAll('path.series')).map((p) => p.getAttribute('d').match(/(-?[\d.]+) -?[\d.]+$/)[1]);
  // 800 px wide, plot 64 to 776: the trace runs to 20 s, twice the simulation.
  assert.deepEqual(ends, ['420', '776']);
});
