// Charts of the page, drawn as SVG with no library: lineChart (one y axis,
// lines or point markers, optional logarithmic axes, crosshair and tooltip)
// and heatMap (a coloured grid over two variables). The charts know nothing
// of units: callers pass display values, axis titles and formatters. Elements
// are built with base.js's el.
import { el } from './base.js';

const CHART_SVG_NS = 'http://www.w3.org/2000/svg';

// "Nice" ticks over lo..hi for about n intervals, widened so nothing is clipped.
function niceTicks(lo, hi, n) {
  if (lo === hi) { lo -= 1; hi += 1; }
  const raw = (hi - lo) / n;
  const magnitude = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * magnitude).find((s) => s >= raw);
  const first = Math.floor(lo / step + 1e-9);
  const last = Math.ceil(hi / step - 1e-9);
  const ticks = [];
  for (let i = first; i <= last + 1e-6; i++) {
    let v = Number((i * step).toPrecision(12));
    if (Math.abs(v) < 1e-9 * step) v = 0;
    ticks.push(v);
  }
  return ticks;
}

// Ticks of a logarithmic axis over lo..hi given in log10 units: 1, 2 and 5 per
// decade, finer when that gives fewer than three, decades only when over nine.
function logTicks(lo, hi) {
  const pick = (multiples) => {
    const ticks = [];
    for (let k = Math.floor(lo) - 1; k <= Math.ceil(hi); k++) {
      for (const m of multiples) {
        const v = Number((m * Math.pow(10, k)).toPrecision(12));
        const at = Math.log10(v);
        if (at >= lo - 1e-9 && at <= hi + 1e-9) ticks.push(v);
      }
    }
    return ticks;
  };
  const ticks = pick([1, 2, 5]);
  if (ticks.length > 9) return pick([1]);
  if (ticks.length >= 3) return ticks;
  const finer = pick([1, 1.5, 2, 3, 4, 5, 6, 8]);
  if (finer.length >= 3) return finer;
  // A range narrower than those steps (a burn rate over a few MPa): evenly
  // spaced round values inside it, so the axis still reads.
  const inside = niceTicks(Math.pow(10, lo), Math.pow(10, hi), 5)
    .filter((v) => v > 0 && Math.log10(v) >= lo - 1e-9 && Math.log10(v) <= hi + 1e-9);
  return inside.length > finer.length ? inside : finer;
}

// Ticks of a linear y axis over the data's least and greatest values: padded,
// never below 0 for data that is not negative; the axis runs tick to tick.
function linearYTicks(least, greatest) {
  const span = greatest - least;
  const pad = span > 0 ? 0.04 * span : greatest !== 0 ? 0.02 * Math.abs(greatest) : 1;
  const lo = least >= 0 ? Math.max(0, least - pad) : least - pad;
  return niceTicks(lo, greatest + pad, 5);
}

// A log axis range widened by a share of its span at each end.
function chartWidenLog(lo, hi, share) {
  const w = hi > lo ? (hi - lo) * share : 0.1;
  return [lo - w, hi + w];
}

export const VIRIDIS = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];

// The viridis colour at t (0..1).
function viridis(t) {
  const x = Math.min(1, Math.max(0, t)) * 4;
  const i = Math.min(3, Math.floor(x));
  const f = x - i;
  const [a, b] = [VIRIDIS[i], VIRIDIS[i + 1]];
  return 'rgb(' + a.map((c, k) => Math.round(c + (b[k] - c) * f)).join(', ') + ')';
}

function defaultChartFormat(x) {
  const r = Math.round(x * 100) / 100;
  return String(r === 0 ? 0 : r);
}

export function chartWidth(container) {
  const w = container.clientWidth;
  return typeof w === 'number' && w > 0 ? Math.max(320, w) : 800;
}

export function chartSvgNode(tag, attrs, text) {
  const node = document.createElementNS(CHART_SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs || {})) if (v != null) node.setAttribute(k, String(v));
  if (text != null) node.textContent = String(text);
  return node;
}

// A legend swatch that tells series apart by shape as well as colour.
function chartSwatch(series) {
  const swatch = el('span', { class: 'chart-swatch' });
  if (series.dash) {
    const parts = String(series.dash).trim().split(/[\s,]+/).map(Number).filter((n) => n >= 0);
    const on = parts[0] || 0;
    const off = parts.length > 1 ? parts[1] : on;
    swatch.classList.add('dash');
    swatch.style.background = 'repeating-linear-gradient(to right, ' + series.color + ' 0 ' + on + 'px, transparent ' + on + 'px ' + (on + off) + 'px)';
  } else {
    if (series.marks) swatch.classList.add('round');
    swatch.style.background = series.color;
  }
  return swatch;
}

function chartTip() {
  const tip = el('div', { class: 'chart-tip' });
  tip.hidden = true;
  return tip;
}

function chartTipRow(series, name, value) {
  const row = el('div', { class: 'chart-tip-row' });
  row.append(chartSwatch(series), document.createTextNode(name + '  '), el('b', null, value));
  return row;
}

export function lineChart(container, desc) {
  container.replaceChildren();
  const logX = Boolean(desc.logX);
  const logY = Boolean(desc.logY);
  const fmtX = desc.fmtX || defaultChartFormat;
  const fmtY = desc.fmtY || defaultChartFormat;
  const valid = (p) => Array.isArray(p) && typeof p[0] === 'number' && Number.isFinite(p[0]) &&
    typeof p[1] === 'number' && Number.isFinite(p[1]) && (!logY || p[1] > 0) && (!logX || p[0] > 0);
  const series = (desc.series || []).map((s) => ({ ...s, points: s.points || [] }));
  const all = series.flatMap((s) => s.points.filter(valid));
  if (all.length === 0) return;

  // A caller drawing several charts at once measures them all first, so the
  // page is laid out once rather than once per chart.
  const W = Number.isFinite(desc.width) && desc.width > 0 ? desc.width : chartWidth(container);
  const H = desc.height || 360;
  const m = { left: 64, right: 24, top: 14, bottom: 44 };
  const pw = W - m.left - m.right;
  const ph = H - m.top - m.bottom;
  const ax = (x) => (logX ? Math.log10(x) : x);
  const ay = (y) => (logY ? Math.log10(y) : y);

  // Every series counts: a measured curve that outlasts the simulated burn
  // widens the time axis. A loop, not Math.min(...): a logger's trace of a
  // few hundred thousand samples is more arguments than a call may take.
  let xMin = Infinity;
  let xMax = -Infinity;
  let yMin = Infinity;
  let yMax = -Infinity;
  for (const p of all) {
    const x = ax(p[0]);
    const y = ay(p[1]);
    if (x < xMin) xMin = x;
    if (x > xMax) xMax = x;
    if (y < yMin) yMin = y;
    if (y > yMax) yMax = y;
  }
  if (desc.yZero && !logY) { yMin = Math.min(yMin, 0); yMax = Math.max(yMax, 0); }

  let xTicks;
  if (logX) {
    [xMin, xMax] = chartWidenLog(xMin, xMax, 0.06);
    xTicks = logTicks(xMin, xMax);
  } else {
    const tolerance = 1e-9 * ((xMax - xMin) || 1);
    xTicks = niceTicks(xMin, xMax, 8).filter((t) => t >= xMin - tolerance && t <= xMax + tolerance);
  }
  let yTicks;
  if (logY) {
    [yMin, yMax] = chartWidenLog(yMin, yMax, 0.12);
    yTicks = logTicks(yMin, yMax);
  } else {
    yTicks = linearYTicks(yMin, yMax);
    yMin = yTicks[0];
    yMax = yTicks[yTicks.length - 1];
  }

  const sx = (v) => m.left + (ax(v) - xMin) / ((xMax - xMin) || 1) * pw;
  const sy = (v) => m.top + (1 - (ay(v) - yMin) / ((yMax - yMin) || 1)) * ph;
  const r1 = (v) => Math.round(v * 10) / 10;

  if (series.length >= 2) {
    const legend = el('div', { class: 'chart-legend' });
    for (const s of series) {
      const item = el('span', { class: 'chart-legend-item' });
      item.append(chartSwatch(s), document.createTextNode(s.name == null ? '' : String(s.name)));
      legend.appendChild(item);
    }
    container.appendChild(legend);
  }
  const wrap = el('div', { class: 'chart' });
  const svg = chartSvgNode('svg', { width: W, height: H, viewBox: '0 0 ' + W + ' ' + H, role: 'img' });
  if (desc.yLabel || desc.xLabel) svg.setAttribute('aria-label', [desc.yLabel, desc.xLabel].filter(Boolean).join(' against '));

  // Grid, ticks, axis and titles.
  for (const t of yTicks) {
    const y = r1(sy(t));
    svg.appendChild(chartSvgNode('line', { class: 'grid', x1: m.left, x2: m.left + pw, y1: y, y2: y }));
    svg.appendChild(chartSvgNode('text', { class: 'tick', x: m.left - 8, y, 'text-anchor': 'end', 'dominant-baseline': 'middle' }, fmtY(t)));
  }
  for (const t of xTicks) {
    const x = r1(sx(t));
    if (logX) svg.appendChild(chartSvgNode('line', { class: 'grid', x1: x, x2: x, y1: m.top, y2: m.top + ph }));
    svg.appendChild(chartSvgNode('text', { class: 'tick', x, y: m.top + ph + 18, 'text-anchor': 'middle' }, fmtX(t)));
  }
  svg.appendChild(chartSvgNode('line', { class: 'axis', x1: m.left, x2: m.left + pw, y1: m.top + ph, y2: m.top + ph }));
  if (desc.xLabel) svg.appendChild(chartSvgNode('text', { class: 'axis-title', x: m.left + pw / 2, y: H - 6, 'text-anchor': 'middle' }, desc.xLabel));
  if (desc.yLabel) {
    const cy = m.top + ph / 2;
    svg.appendChild(chartSvgNode('text', { class: 'axis-title', x: 14, y: cy, 'text-anchor': 'middle', 'dominant-baseline': 'middle', transform: 'rotate(-90 14 ' + cy + ')' }, desc.yLabel));
  }

  // The band: a shaded stretch of the x axis.
  const band = desc.band;
  if (band && typeof band.from === 'number') {
    const from = Math.max(m.left, Math.min(m.left + pw, sx(Math.max(band.from, logX ? Math.pow(10, xMin) : xMin))));
    const to = typeof band.to === 'number' ? Math.max(m.left, Math.min(m.left + pw, sx(band.to))) : m.left + pw;
    if (Number.isFinite(from) && Number.isFinite(to) && to > from) {
      svg.appendChild(chartSvgNode('rect', { class: 'band', x: r1(from), y: m.top, width: r1(to - from), height: ph }));
      if (band.label) svg.appendChild(chartSvgNode('text', { class: 'band-label', x: r1(to - 6), y: m.top + ph - 8, 'text-anchor': 'end' }, band.label));
    }
  }

  // The marker: a dashed vertical line with its label.
  const marker = desc.marker;
  if (marker && typeof marker.x === 'number' && (!logX || marker.x > 0)) {
    const at = ax(marker.x);
    if (at >= xMin && at <= xMax) {
      const x = r1(sx(marker.x));
      svg.appendChild(chartSvgNode('line', { class: 'marker-line', x1: x, x2: x, y1: m.top, y2: m.top + ph }));
      if (marker.label) {
        const beyond = x - m.left > 0.7 * pw;
        svg.appendChild(chartSvgNode('text', { class: 'marker-label', x: beyond ? x - 6 : x + 6, y: m.top + 12, 'text-anchor': beyond ? 'end' : 'start' }, marker.label));
      }
    }
  }

  // Lines, with the pen lifted at every missing point.
  for (const s of series.filter((s) => !s.marks)) {
    let d = '';
    let pen = false;
    for (const p of s.points) {
      if (!valid(p)) { pen = false; continue; }
      d += (pen ? 'L' : 'M') + r1(sx(p[0])) + ' ' + r1(sy(p[1]));
      pen = true;
    }
    if (!d) continue;
    svg.appendChild(chartSvgNode('path', {
      class: 'series', d, fill: 'none', stroke: s.color, 'stroke-width': 2, 'stroke-linejoin': 'round',
      'stroke-linecap': s.dash ? 'butt' : 'round', 'stroke-dasharray': s.dash || null,
    }));
  }
  for (const s of series.filter((s) => s.marks)) {
    for (const p of s.points.filter(valid)) {
      svg.appendChild(chartSvgNode('circle', { class: 'mark', cx: r1(sx(p[0])), cy: r1(sy(p[1])), r: 5, fill: s.color }));
    }
  }

  // The peak: a ringed point with its label.
  const peak = desc.peak;
  if (peak && typeof peak.x === 'number' && typeof peak.y === 'number' && (!logX || peak.x > 0) && (!logY || peak.y > 0)) {
    const x = r1(sx(peak.x));
    const y = r1(sy(peak.y));
    svg.appendChild(chartSvgNode('circle', { class: 'peak', cx: x, cy: y, r: 6, fill: 'none' }));
    if (peak.label) {
      const share = (x - m.left) / pw;
      const anchor = share > 0.75 ? 'end' : share < 0.25 ? 'start' : 'middle';
      const ly = y - m.top < 26 ? y + 20 : y - 12;
      svg.appendChild(chartSvgNode('text', { class: 'peak-label', x, y: ly, 'text-anchor': anchor }, peak.label));
    }
  }

  // The hover layer: crosshair, one dot per series and the tooltip.
  const cross = chartSvgNode('line', { class: 'crosshair', y1: m.top, y2: m.top + ph, visibility: 'hidden' });
  svg.appendChild(cross);
  const dots = series.map((s) => {
    const dot = chartSvgNode('circle', { class: 'dot', r: s.marks ? 7 : 4.5, fill: s.color, visibility: 'hidden' });
    svg.appendChild(dot);
    return dot;
  });
  const byX = series.map((s) => {
    const map = new Map();
    for (const p of s.points) if (valid(p) && !map.has(p[0])) map.set(p[0], p);
    return map;
  });
  const candidates = [...new Set(all.map((p) => p[0]))].sort((a, b) => a - b);
  const tip = chartTip();
  wrap.append(svg, tip);
  container.appendChild(wrap);

  const hide = () => {
    cross.setAttribute('visibility', 'hidden');
    for (const dot of dots) dot.setAttribute('visibility', 'hidden');
    tip.hidden = true;
  };
  svg.addEventListener('mouseleave', hide);
  svg.addEventListener('mousemove', (event) => {
    const box = svg.getBoundingClientRect();
    const scale = box.width > 0 ? W / box.width : 1;
    const px = (event.clientX - box.left) * scale;
    const py = (event.clientY - box.top) * scale;
    if (px < m.left - 4 || px > m.left + pw + 4) { hide(); return; }
    let best = candidates[0];
    let bestGap = Infinity;
    for (const c of candidates) {
      const gap = Math.abs(sx(c) - px);
      if (gap < bestGap) { best = c; bestGap = gap; }
    }
    const cx = r1(sx(best));
    cross.setAttribute('x1', cx);
    cross.setAttribute('x2', cx);
    cross.setAttribute('visibility', 'visible');
    tip.replaceChildren(el('div', { class: 'chart-tip-head' }, (desc.xLabel || 'x') + ': ' + fmtX(best)));
    series.forEach((s, i) => {
      const p = byX[i].get(best);
      if (!p) { dots[i].setAttribute('visibility', 'hidden'); return; }
      dots[i].setAttribute('cx', cx);
      dots[i].setAttribute('cy', r1(sy(p[1])));
      dots[i].setAttribute('visibility', 'visible');
      tip.appendChild(chartTipRow(s, p.length > 2 && p[2] != null ? String(p[2]) : String(s.name == null ? '' : s.name), fmtY(p[1])));
    });
    tip.hidden = false;
    const left = cx > 0.65 * W ? cx - 12 - tip.offsetWidth : cx + 12;
    tip.style.left = left / scale + 'px';
    tip.style.top = Math.max(0, py - 20) / scale + 'px';
  });
}

// Every k-th of count values, so that at most about eight are labelled.
function heatTickIndexes(count) {
  const k = Math.max(1, Math.ceil(count / 8));
  const out = [];
  for (let i = 0; i < count; i += k) out.push(i);
  return out;
}

export function heatMap(container, desc) {
  container.replaceChildren();
  const xs = desc.xs || [];
  const ys = desc.ys || [];
  const fmtX = desc.fmtX || defaultChartFormat;
  const fmtY = desc.fmtY || defaultChartFormat;
  const fmtV = desc.fmtV || defaultChartFormat;
  const cells = xs.map((_, i) => ys.map((_, j) => {
    const v = typeof desc.value === 'function' ? desc.value(i, j) : null;
    return typeof v === 'number' && Number.isFinite(v) ? v : null;
  }));
  const values = cells.flat().filter((v) => v !== null);
  if (values.length === 0) return;
  const lo = Math.min(...values);
  const hi = Math.max(...values);
  const colour = (v) => viridis(hi === lo ? 0.5 : (v - lo) / (hi - lo));

  const W = chartWidth(container);
  const m = { left: 64, right: 92, top: 14, bottom: 44 };
  const pw = W - m.left - m.right;
  const ph = desc.height || Math.min(420, Math.max(220, 0.6 * pw));
  const H = ph + m.top + m.bottom;
  const cw = pw / xs.length;
  const ch = ph / ys.length;
  const cellX = (i) => m.left + i * cw;
  const cellY = (j) => m.top + ph - (j + 1) * ch;  // the first y at the bottom
  const r1 = (v) => Math.round(v * 10) / 10;

  const wrap = el('div', { class: 'chart' });
  const svg = chartSvgNode('svg', { width: W, height: H, viewBox: '0 0 ' + W + ' ' + H, role: 'img' });
  for (let i = 0; i < xs.length; i++) {
    for (let j = 0; j < ys.length; j++) {
      const v = cells[i][j];
      if (v === null) {
        svg.appendChild(chartSvgNode('rect', { class: 'cell empty', x: r1(cellX(i)), y: r1(cellY(j)), width: r1(cw), height: r1(ch), fill: 'none' }));
      } else {
        svg.appendChild(chartSvgNode('rect', { class: 'cell', x: r1(cellX(i)), y: r1(cellY(j)), width: r1(cw + 0.5), height: r1(ch + 0.5), fill: colour(v) }));
      }
    }
  }
  for (const i of heatTickIndexes(xs.length)) {
    svg.appendChild(chartSvgNode('text', { class: 'tick', x: r1(cellX(i) + cw / 2), y: m.top + ph + 18, 'text-anchor': 'middle' }, fmtX(xs[i])));
  }
  for (const j of heatTickIndexes(ys.length)) {
    svg.appendChild(chartSvgNode('text', { class: 'tick', x: m.left - 8, y: r1(cellY(j) + ch / 2), 'text-anchor': 'end', 'dominant-baseline': 'middle' }, fmtY(ys[j])));
  }
  if (desc.xLabel) svg.appendChild(chartSvgNode('text', { class: 'axis-title', x: m.left + pw / 2, y: H - 6, 'text-anchor': 'middle' }, desc.xLabel));
  if (desc.yLabel) {
    const cy = m.top + ph / 2;
    svg.appendChild(chartSvgNode('text', { class: 'axis-title', x: 14, y: cy, 'text-anchor': 'middle', 'dominant-baseline': 'middle', transform: 'rotate(-90 14 ' + cy + ')' }, desc.yLabel));
  }

  // The best cell, outlined so that it shows on any colour.
  const best = desc.best;
  if (Array.isArray(best) && best[0] >= 0 && best[0] < xs.length && best[1] >= 0 && best[1] < ys.length) {
    const box = { x: r1(cellX(best[0]) + 1), y: r1(cellY(best[1]) + 1), width: r1(cw - 2), height: r1(ch - 2), fill: 'none' };
    svg.appendChild(chartSvgNode('rect', { ...box, class: 'best-under', stroke: 'white', 'stroke-width': 2.5 }));
    svg.appendChild(chartSvgNode('rect', { ...box, class: 'best', stroke: 'black', 'stroke-width': 1, 'stroke-dasharray': '3 3' }));
  }

  // The marker, placed between the cell centres.
  const mk = desc.marker;
  if (mk && typeof mk.x === 'number' && typeof mk.y === 'number') {
    const dx = xs.length > 1 ? xs[1] - xs[0] : 1;
    const dy = ys.length > 1 ? ys[1] - ys[0] : 1;
    const x = cellX(0) + cw / 2 + (mk.x - xs[0]) / (dx || 1) * cw;
    const y = cellY(0) + ch / 2 - (mk.y - ys[0]) / (dy || 1) * ch;
    if (x >= m.left && x <= m.left + pw && y >= m.top && y <= m.top + ph) {
      svg.appendChild(chartSvgNode('circle', { class: 'ring-under', cx: r1(x), cy: r1(y), r: 7, fill: 'none', stroke: 'white', 'stroke-width': 3 }));
      const ring = chartSvgNode('circle', { class: 'ring', cx: r1(x), cy: r1(y), r: 7, fill: 'none', stroke: 'black', 'stroke-width': 1.2 });
      if (mk.label) ring.appendChild(chartSvgNode('title', null, mk.label));
      svg.appendChild(ring);
    }
  }

  // The colour bar, hi at the top.
  const barX = m.left + pw + 24;
  const bandH = ph / 40;
  for (let k = 0; k < 40; k++) {
    svg.appendChild(chartSvgNode('rect', { class: 'colour-band', x: barX, y: r1(m.top + k * bandH), width: 14, height: r1(bandH + 0.5), fill: colour(hi - (hi - lo) * k / 39) }));
  }
  svg.appendChild(chartSvgNode('text', { class: 'tick', x: barX + 18, y: m.top + 8 }, fmtV(hi)));
  svg.appendChild(chartSvgNode('text', { class: 'tick', x: barX + 18, y: m.top + ph }, fmtV(lo)));
  if (desc.valueLabel) svg.setAttribute('aria-label', desc.valueLabel);

  const tip = chartTip();
  wrap.append(svg, tip);
  container.appendChild(wrap);
  svg.addEventListener('mouseleave', () => { tip.hidden = true; });
  svg.addEventListener('mousemove', (event) => {
    const box = svg.getBoundingClientRect();
    const scale = box.width > 0 ? W / box.width : 1;
    const px = (event.clientX - box.left) * scale;
    const py = (event.clientY - box.top) * scale;
    const i = Math.floor((px - m.left) / cw);
    const j = Math.floor((m.top + ph - py) / ch);
    if (px < m.left || py < m.top || i < 0 || j < 0 || i >= xs.length || j >= ys.length) { tip.hidden = true; return; }
    const v = cells[i][j];
    const row = el('div', { class: 'chart-tip-row' });
    row.append(document.createTextNode((desc.valueLabel || 'value') + '  '), el('b', null, v === null ? 'no solution' : fmtV(v)));
    tip.replaceChildren(
      el('div', { class: 'chart-tip-head' }, (desc.xLabel || 'x') + ': ' + fmtX(xs[i]) + ' · ' + (desc.yLabel || 'y') + ': ' + fmtY(ys[j])),
      row);
    tip.hidden = false;
    const right = cellX(i) + cw;
    const left = right > 0.6 * W ? cellX(i) - 8 - tip.offsetWidth : right + 8;
    tip.style.left = left / scale + 'px';
    tip.style.top = Math.max(0, py - 20) / scale + 'px';
  });
}
