// The kinds of core section: their names, their dimension boxes and the
// tooltips of those boxes, read by the Grains card, the core shape editors,
// the Burn page and the studies.

export const KIND_NAMES = {
  round: 'Round',
  star: 'Star',
  finocyl: 'Finocyl',
  moon: 'Moon',
  d_grain: 'D grain',
  c_slot: 'C-slot',
  solid: 'Solid',
};

// Each kind's dimension boxes, in the order shown. `whole`: a whole number;
// `signed`: negative values allowed; `tip`: the kind's own tooltip.
export const KIND_FIELDS = {
  round: [{ key: 'core_d', label: 'Core diameter' }],
  star: [
    { key: 'count', label: 'Points', whole: true },
    { key: 'core_d', label: 'Valley diameter' },
    { key: 'tip_d', label: 'Tip diameter' },
  ],
  finocyl: [
    { key: 'count', label: 'Fins', whole: true },
    { key: 'core_d', label: 'Core diameter' },
    { key: 'tip_d', label: 'Fin tip diameter' },
    { key: 'width', label: 'Fin width' },
  ],
  moon: [
    { key: 'core_d', label: 'Core diameter' },
    { key: 'offset', label: 'Offset from axis' },
  ],
  c_slot: [
    { key: 'width', label: 'Slot width', tip: 'Width of the slot, across it. Wider gives more port and a faster start.' },
    {
      key: 'offset', label: 'Slot offset', signed: true,
      tip: 'Distance from the grain axis to the bottom of the slot. Zero puts the bottom on the axis; a negative offset runs the slot past the axis, a positive one stops it short.',
    },
  ],
  d_grain: [
    {
      key: 'offset', label: 'Flat offset', signed: true,
      tip: 'Distance from the grain axis to the flat. The port is everything beyond the flat, out to the casing. Zero cuts the grain in half; a negative offset puts the flat past the axis for a bigger port.',
    },
  ],
  solid: [],
};

// Kinds whose section takes the whole grain: a grain holding one holds it in every section.
export const WHOLE_GRAIN = ['d_grain', 'c_slot'];

const FIELD_TIPS = {
  core_d: 'Diameter of the round part of the core. A larger core lowers mass flux and Kn at ignition but holds less propellant.',
  tip_d: 'Diameter across the outer ends of the star points or fins. It must stay inside the grain.',
  width: 'Width of each fin slot, measured across the fin.',
  offset: 'How far the core\'s centre sits off the grain axis: anywhere from centred out to the core touching the casing (offset plus core radius up to the grain radius).',
  count: 'How many star points or fins, spaced evenly around the core.',
};

// The tooltip of a dimension: the kind's own text first, else the key's.
export function fieldTip(kind, key) {
  const field = (KIND_FIELDS[kind] || []).find((f) => f.key === key);
  return (field && field.tip) || FIELD_TIPS[key] || '';
}
