// Number formats of the page: values shown in text, and values put into input
// boxes so that a typed number comes back as it was typed.
import { U, siTextShown, toDisp } from './units.js';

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
  if (typeof v !== 'number' || !Number.isFinite(v)) return String(v);
  if (v === 0) return '0';
  const mag = Math.abs(v);
  if (mag < 1e-3 || mag >= 1e6) return v.toExponential(3).replace(/\.?0+e/, 'e');
  return Number(v.toPrecision(4)).toLocaleString(undefined, { maximumFractionDigits: 6 });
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
const UNIT_WORDS_PATTERN = /\{([a-zA-Z]+) (-?\d+(?:\.\d+)?(?:e[-+]?\d+)?)(?: (-?\d+))?\}/g;

export function unitWords(text) {
  return String(text).replace(UNIT_WORDS_PATTERN, (all, q, v, extra) => fqu(q, Number(v), Number(extra || 0)));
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
