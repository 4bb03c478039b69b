// The design's propellant record as the Propellant page and the library card
// read it: the record itself, its burn-rate ranges, and whether a library
// propellant is it.
import { S } from './design-state.js';

export function designProp() {
  return (S.motor && S.motor.propellant) || null;
}

// Its burn-rate ranges, by pressure.
export function propTabs(p) {
  return (p && Array.isArray(p.tabs)) ? p.tabs : [];
}

// Whether a library propellant is the design's: by Ombrant's id when the
// design's has one (a renamed propellant keeps its id), else by name among
// the library propellants without an id.
export function libSame(design, lib) {
  if (!design || !lib) return false;
  if (design.id) return lib.id === design.id;
  return !lib.id && lib.name === design.name;
}
