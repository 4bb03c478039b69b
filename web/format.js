// Number formats of the page: values shown in text, and values put into input
// boxes so that a typed number comes back as it was typed.
import { U, aToDisp, siTextShown, tempToDisp, toDisp, unitSystem } from './units.js';

export const MISSING_TEXT = '–';

export function fmtIsNumber(x) {
  return typeof x === 'number' && Number.isFinite(x);
}

// The page's number formats by their decimals, made once: toLocaleString makes
// a new one at every call, which is far slower than using one, and a chart or
// a strip of cells writes hundreds of numbers at a time. Same text.
const FMT_BY_DECIMALS = new Map();

function fmtFixed(x, d) {
  let format = FMT_BY_DECIMALS.get(d);
  if (!format) {
    format = new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d });
    FMT_BY_DECIMALS.set(d, format);
  }
  return format.format(x);
}

// x with d decimals (2 unless given). Very large or very small magnitudes keep
// three significant figures instead of rounding to nothing or to a long row.
export function fmt(x, d = 2) {
  if (!fmtIsNumber(x)) return MISSING_TEXT;
  if (x === 0) x = 0;  // no "-0.00"
  const mag = Math.abs(x);
  if (x !== 0 && (mag >= 1e6 || mag < Math.pow(10, -d))) {
    const exponent = Math.floor(Math.log10(mag));
    if (exponent >= 3 || exponent < -6) return x.toExponential(2);
    return x.toPrecision(3);
  }
  return fmtFixed(x, d);
}

// A value worked out or read rather than typed: exponent form for the very
// small and very large, else four significant figures in the locale's grouping.
export function fmtSig(v) {
  return fmtSigFigs(v, 4);
}

// The same with `sig` significant figures; trailing zeros are dropped unless
// `keepZeros` asks for every one of them ("1.0" rather than "1").
export function fmtSigFigs(v, sig, keepZeros = false) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return String(v);
  if (v === 0) return '0';
  const mag = Math.abs(v);
  if (mag < 1e-3 || mag >= 1e6) {
    const text = v.toExponential(sig - 1);
    return keepZeros ? text : text.replace(/\.?0+e/, 'e');
  }
  const rounded = Number(v.toPrecision(sig));
  const decimals = Math.max(0, sig - 1 - Math.floor(Math.log10(Math.abs(rounded))));
  return rounded.toLocaleString(undefined, { minimumFractionDigits: keepZeros ? decimals : 0, maximumFractionDigits: decimals });
}

// Names as a sentence lists them: "HI", "HI and LO", "HI, LO and MID".
export function fmtList(items) {
  const words = (items || []).map(String);
  return words.length < 2 ? words.join('') : words.slice(0, -1).join(', ') + ' and ' + words[words.length - 1];
}

// A date as the page shows dates, "Dec 18, 2026" in the locale's short form,
// from a UTC time text or a bare date "2026-12-18" (that day, wherever the
// user is); `unknown` for anything that is no date.
export function fmtDate(text, unknown = 'an unknown date') {
  if (typeof text !== 'string' || !text) return unknown;
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  return shortDate(day ? new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3])) : new Date(text), unknown);
}

// The same form for a moment given in seconds since 1970, as a file's
// modification time comes.
export function fmtDateOfSeconds(seconds, unknown = 'an unknown date') {
  if (!fmtIsNumber(seconds)) return unknown;
  return shortDate(new Date(seconds * 1000), unknown);
}

function shortDate(date, unknown) {
  if (Number.isNaN(date.getTime())) return unknown;
  return date.toLocaleDateString(undefined, { day: 'numeric', month: 'short', year: 'numeric' });
}

// A time in seconds: always 2 decimals, and a magnitude below 0.005 reads as 0.
export function ft(t) {
  if (!fmtIsNumber(t)) return MISSING_TEXT;
  const shown = Math.abs(t) < 0.005 ? 0 : t;
  return fmtFixed(shown, 2);
}

// Quantity q's SI value v in the current unit, with the unit's decimals
// (plus `extra`, never fewer than none).
export function fq(q, v, extra = 0) {
  if (!fmtIsNumber(v)) return MISSING_TEXT;
  return fmt(toDisp(q, v), Math.max(0, U(q).d + extra));
}

export function fqu(q, v, extra = 0) {
  return fq(q, v, extra) + ' ' + U(q).u;
}

// A native sentence that writes its quantities in SI ("passed 700 kg/(m2 s)",
// "reaches 7.2 MPa"), with each in the chosen units and the page's usual decimals.
export function fqText(text) {
  return siTextShown(text, (v, q) => fmt(v, U(q).d));
}

// The page's own words with quantities written as {q v} or {q v extra}: q a
// quantity of units.js, v its SI value, extra decimals beyond the unit's own
// (fewer with a negative one). Each is written as fqu writes it, so the guide's
// pages and a few tooltips read in the chosen units.
//
// Worked examples and drawings keep their SI figures as they were written, so
// there a quantity is marked as its SI text, {1,700 kg/m³} or {8 mm/s}: SI
// shows it as it stands and imperial converts it, with as many significant
// figures as the SI number shows and at least three. After a bar come options:
// a count of significant figures (all of them shown), "bare" for the number
// without its unit, "diff" for a temperature difference, "n=0.35" for the
// exponent of a burn-rate coefficient. A unit alone, {kg/(m²·s)}, is the
// unit's name in the chosen system, and {si:…} or {imperial:…} is text for
// that system only.
const UNIT_WORDS_PATTERN = /\{([a-zA-Z]+) (-?\d+(?:\.\d+)?(?:e[-+]?\d+)?)(?: (-?\d+))?\}/g;
const SYSTEM_TEXT_PATTERN = /\{(si|imperial):([^{}]*)\}/g;
const SI_FIGURE_PATTERN = /\{(-?\d[\d,]*(?:\.\d+)?(?:e[-+]?\d+)?) ([^{}|]+?)(?:\|([^{}]*))?\}/g;
const SI_UNIT_PATTERN = /\{([^{}\s|:]+)\}/g;

// The heat-transfer coefficient has no quantity of its own on the page.
const W_PER_M2K = 5.678263340863113;  // per BTU/(h·ft²·°F)
const SI_FIGURE_UNITS = {
  'mm': { q: 'len', scale: 1e-3 },
  'm': { q: 'len', scale: 1 },
  'µm': { q: 'len', scale: 1e-6 },
  'kg/(m²·s)': { q: 'flux', scale: 1 },
  'm²·s/kg': { q: 'perFlux', scale: 1 },
  'kg/m³': { q: 'density', scale: 1 },
  'J/(kg·K)': { q: 'heat', scale: 1 },
  'Pa·s': { q: 'visc', scale: 1 },
  'mm/s': { q: 'rate', scale: 1e-3 },
  'm/s': { q: 'vel', scale: 1 },
  'MPa': { q: 'pressure', scale: 1e6 },
  'K': { q: 'temp', scale: 1 },
  'W/(m²·K)': { imperial: 'BTU/h·ft²·°F', toImperial: (v) => v / W_PER_M2K },
  'm/s/Paⁿ': { q: 'a' },
};

// Significant figures of a number as written: 0.03 and 2,000 have one, 298.15 five.
function writtenSigFigs(text) {
  const digits = text.replace(/^-/, '').replace(/e.*$/i, '').replace(/,/g, '');
  const [whole, fraction = ''] = digits.split('.');
  const all = (whole + fraction).replace(/^0+/, '');
  return fraction ? all.length : all.replace(/0+$/, '').length;
}

function imperialFigure(number, entry, options) {
  const value = Number(number.replace(/,/g, ''));
  const sigOption = options.find((o) => /^\d+$/.test(o));
  const sig = sigOption ? Number(sigOption) : Math.max(3, writtenSigFigs(number));
  const exponent = options.find((o) => o.startsWith('n='));
  let shown;
  let unit;
  if (entry.q === 'temp') {
    shown = options.includes('diff') ? value * 9 / 5 : tempToDisp(value);
    unit = U('temp').u;
  } else if (entry.q === 'a') {
    shown = aToDisp(value, exponent ? Number(exponent.slice(2)) : 0);
    unit = U('a').u;
  } else if (entry.q) {
    shown = toDisp(entry.q, value * entry.scale);
    unit = U(entry.q).u;
  } else {
    shown = entry.toImperial(value);
    unit = entry.imperial;
  }
  const text = fmtSigFigs(shown, sig, Boolean(sigOption));
  return options.includes('bare') ? text : text + ' ' + unit;
}

function imperialUnit(entry) {
  return entry.q ? U(entry.q).u : entry.imperial;
}

export function unitWords(text) {
  const si = unitSystem() === 'si';
  const has = (unit) => Object.prototype.hasOwnProperty.call(SI_FIGURE_UNITS, unit);
  return String(text)
    .replace(SYSTEM_TEXT_PATTERN, (all, system, words) => (system === 'si') === si ? words : '')
    .replace(UNIT_WORDS_PATTERN, (all, q, v, extra) => fqu(q, Number(v), Number(extra || 0)))
    .replace(SI_FIGURE_PATTERN, (all, number, unit, opts) => {
      if (!has(unit)) return all;
      const options = (opts || '').split(' ').filter(Boolean);
      if (si) return options.includes('bare') ? number : number + ' ' + unit;
      return imperialFigure(number, SI_FIGURE_UNITS[unit], options);
    })
    .replace(SI_UNIT_PATTERN, (all, unit) => (has(unit) ? (si ? unit : imperialUnit(SI_FIGURE_UNITS[unit])) : all));
}

// The text put into an input box: one decimal more than the display precision
// and never fewer than four significant figures, no grouping, no trailing zeros.
export function inputNum(x, d = 0) {
  if (!fmtIsNumber(x)) return '';
  if (x === 0) return '0';
  const sig = Math.max(0, 3 - Math.floor(Math.log10(Math.abs(x))));
  const decimals = Math.min(10, Math.max(d + 1, sig));
  let text = x.toFixed(decimals);
  if (/e/i.test(text)) return String(x);  // beyond 1e21 toFixed gives up too
  if (text.includes('.')) text = text.replace(/0+$/, '').replace(/\.$/, '');
  return text === '-0' ? '0' : text;
}

// Fills an input box with quantity q's SI value v, unless the user is typing in it.
export function setInput(box, q, v) {
  if (!box || box.ownerDocument.activeElement === box) return;
  box.value = q ? inputNum(toDisp(q, v), U(q).d) : inputNum(v, 0);
}
