// Units of the page. Every quantity is held in SI, exactly as the commands take
// and give it; the page converts only to show a number and when one is typed.

export const PSI_PA = 6894.757293168;
const INCH_M = 0.0254;
const POUND_KG = 0.45359237;
// One pound over one square inch, per second, in kg/(m²·s).
const LB_PER_IN2_S = 703.0695796391593;

// For each system and quantity: the unit text, the factor (shown = SI × f) and
// the decimals shown. Temperature and the burn-rate coefficient convert by
// formula (tempToDisp, aToDisp), so they carry no factor.
const UNITS = {
  imperial: {
    len: { u: 'in', f: 1 / INCH_M, d: 3 },
    pressure: { u: 'psi', f: 1 / PSI_PA, d: 0 },
    flux: { u: 'lb/in²·s', f: 1 / LB_PER_IN2_S, d: 2 },
    perFlux: { u: 'in²·s/lb', f: LB_PER_IN2_S, d: 4 },
    mass: { u: 'lb', f: 1 / POUND_KG, d: 2 },
    density: { u: 'lb/in³', f: 1 / 27679.9047, d: 4 },
    vel: { u: 'ft/s', f: 1 / 0.3048, d: 0 },
    rate: { u: 'in/s', f: 1 / INCH_M, d: 3 },
    a: { u: 'in/s/psiⁿ', f: null, d: 5 },
    temp: { u: '°F', f: null, d: 0 },
    visc: { u: 'lb/ft·s', f: 1 / 1.488163943570828, d: 7 },
    heat: { u: 'BTU/lb·°F', f: 1 / 4186.8, d: 3 },
    cond: { u: 'BTU/h·ft·°F', f: 1 / 1.730734666, d: 3 },
  },
  si: {
    len: { u: 'mm', f: 1000, d: 1 },
    pressure: { u: 'MPa', f: 1e-6, d: 2 },
    flux: { u: 'kg/m²·s', f: 1, d: 0 },
    perFlux: { u: 'm²·s/kg', f: 1, d: 6 },
    mass: { u: 'kg', f: 1, d: 3 },
    density: { u: 'g/cm³', f: 1e-3, d: 3 },
    vel: { u: 'm/s', f: 1, d: 0 },
    rate: { u: 'mm/s', f: 1000, d: 2 },
    a: { u: 'mm/s/MPaⁿ', f: null, d: 4 },
    temp: { u: '°C', f: null, d: 1 },
    visc: { u: 'Pa·s', f: 1, d: 7 },
    heat: { u: 'J/kg·K', f: 1, d: 0 },
    cond: { u: 'W/m·K', f: 1, d: 3 },
  },
};

const UNITS_KEY = 'ketterly-units';

// The stored choice: "si" means SI; anything else, or nothing, imperial.
function unitSystemFrom(stored) {
  return stored === 'si' ? 'si' : 'imperial';
}

function readStoredUnitSystem() {
  try {
    return unitSystemFrom(globalThis.localStorage ? globalThis.localStorage.getItem(UNITS_KEY) : null);
  } catch (_) {
    return 'imperial';  // storage that cannot be read leaves the default
  }
}

const unitState = { system: readStoredUnitSystem() };

export function unitSystem() {
  return unitState.system;
}

// Switches the system and remembers it; a storage failure only loses the memory.
export function setUnitSystem(name) {
  unitState.system = unitSystemFrom(name);
  try {
    if (globalThis.localStorage) globalThis.localStorage.setItem(UNITS_KEY, unitState.system);
  } catch (_) { /* the choice still holds for this page */ }
  return unitState.system;
}

export function U(q) {
  const entry = UNITS[unitState.system][q];
  if (!entry) throw new Error('no unit for the quantity ' + q);
  return entry;
}

export function tempToDisp(kelvin) {
  const c = kelvin - 273.15;
  return unitState.system === 'si' ? c : c * 9 / 5 + 32;
}

function tempFromDisp(shown) {
  const c = unitState.system === 'si' ? shown : (shown - 32) * 5 / 9;
  return c + 273.15;
}

// The burn-rate coefficient is held in m/s per Paⁿ.
export function aToDisp(a, n) {
  return unitState.system === 'si' ? a * 1000 * Math.pow(1e6, n) : a / INCH_M * Math.pow(PSI_PA, n);
}

export function aFromDisp(shown, n) {
  return unitState.system === 'si' ? shown / 1000 / Math.pow(1e6, n) : shown * INCH_M / Math.pow(PSI_PA, n);
}

export function toDisp(q, v) {
  if (q === 'temp') return tempToDisp(v);
  const f = U(q).f;
  return f == null ? NaN : v * f;  // the coefficient a needs its exponent: aToDisp
}

export function fromDisp(q, v) {
  if (q === 'temp') return tempFromDisp(v);
  const f = U(q).f;
  return f == null ? NaN : v / f;
}

// The native side writes erosive inputs in SI with unit texts of its own
// ("kg/m3", "Pa s"); the quantity each one is, so the page can show it in the
// chosen system. Keys whose SI unit is shared by two quantities come first.
const SI_KEY_QUANTITY = { r0: 'rate' };
const SI_UNIT_QUANTITY = {
  'kg/m3': 'density', 'Pa': 'pressure', 'm': 'len', 'K': 'temp', 'm/s': 'vel', 'kg/(m2 s)': 'flux',
  'Pa s': 'visc', 'J/(kg K)': 'heat', 'W/(m K)': 'cond', 'kg': 'mass', 'm2 s/kg': 'perFlux',
};

export function siQuantity(unit, key) {
  if (key != null && Object.prototype.hasOwnProperty.call(SI_KEY_QUANTITY, key)) return SI_KEY_QUANTITY[key];
  return Object.prototype.hasOwnProperty.call(SI_UNIT_QUANTITY, unit) ? SI_UNIT_QUANTITY[unit] : null;
}

// An SI value with its native unit text, as shown: { value, unit } in the
// chosen system ("" for a number without unit); a unit the page has no
// quantity for is shown as it came.
export function siShown(value, unit, key) {
  const q = siQuantity(unit, key);
  if (q) return { value: toDisp(q, value), unit: U(q).u };
  return { value, unit: unit && unit !== '-' ? String(unit) : '' };
}

// A typed value of that input back in SI.
export function siFromShown(value, unit, key) {
  const q = siQuantity(unit, key);
  return q ? fromDisp(q, value) : value;
}

// Native texts (a row's ready-made value, its note) write quantities in SI as
// "298.15 K" or "3.2542 mm/s at 1.000 MPa"; each such number with its unit,
// shown in the chosen system and written by `format` (given the shown value
// and its quantity). Units scaled from SI carry their scale.
const SI_TEXT_UNITS = [
  ['kg/(m2 s)', 'flux', 1], ['m2 s/kg', 'perFlux', 1], ['kg/m3', 'density', 1], ['J/(kg K)', 'heat', 1], ['W/(m K)', 'cond', 1], ['Pa s', 'visc', 1],
  ['MPa', 'pressure', 1e6], ['Pa', 'pressure', 1], ['mm/s', 'rate', 1e-3], ['m/s', 'vel', 1], ['K', 'temp', 1],
];
const SI_TEXT_PATTERN = new RegExp('(^|[^\\w.])(-?\\d+(?:\\.\\d+)?(?:e[-+]?\\d+)?) (' +
  SI_TEXT_UNITS.map(([u]) => u.replace(/[()/]/g, '\\$&')).join('|') + ')(?![\\w/])', 'g');

export function siTextShown(text, format) {
  return String(text).replace(SI_TEXT_PATTERN, (all, before, number, unit) => {
    const [, q, scale] = SI_TEXT_UNITS.find(([u]) => u === unit);
    return before + format(toDisp(q, Number(number) * scale), q) + ' ' + U(q).u;
  });
}
