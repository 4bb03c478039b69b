/*
 * Holds one constant record for each input quantity of the erosive-burning methods and serves the
 * records in two forms: in memory through field_registry and field_spec, and as a JSON document
 * through write_field_registry. The records start as constant rows, which table() turns into
 * FieldSpec values once, on first use; later calls share that one vector, so lookups and the
 * written document cannot disagree. Entered and derived quantities come first, then those worked
 * out during a prediction. within_physical_limits applies a record's physical bounds to a value,
 * while the plausible and typical ranges are only carried and written here.
 */
#include "eb/fields.hpp"

#include <initializer_list>
#include <iterator>

#include "json/write.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

using P = ProvenanceKind;
constexpr auto ap = PropellantClass::ap_composite;
constexpr auto kn = PropellantClass::kn_sugar;

// Values that may legitimately be zero: zero passes, any negative is refused.
constexpr double zero_allowed = -1e-300;

// These texts name places on screen and are written out as the owner's screen and field. Many rows
// share them, so a renamed screen is changed once here. They hold characters outside ASCII, so the
// source must be read as UTF-8.
constexpr std::string_view erosive_screen = "Formulation › Erosive Burning";
constexpr std::string_view gas_field = "Propellant properties for this model";
constexpr std::string_view computed_field = "Computed at prediction time";
constexpr std::string_view computed_help = "fields/computed-at-prediction";

// An initializer_list only points at its elements. At namespace scope the array behind it lasts
// for the whole program, so the rows can copy the list itself without losing the elements.
constexpr std::initializer_list<P> base_met{P::measured, P::fitted, P::computed, P::literature};
// Differs from base_met in leaving out fitted: a fitted gas property is not among the provenances
// that earn a met row.
constexpr std::initializer_list<P> gas_met{P::computed, P::measured, P::literature};

// The table is written as plain constant rows and turned into records in one
// loop: a single function building every record in place grows so large that
// the optimiser loses track of its temporaries.
struct RowLimits {
    // Bounds are exclusive, and one left unset is not tested. A bound can be a number or the key
    // of another field, and a row may give both, as T_flame does with 0 and T_surface.
    PhysicalLimits physical = {};
    // Low and high, in the field's SI unit. Unset leaves the whole key out of the written
    // document, as for the computed quantities.
    std::optional<std::pair<double, double>> plausible = std::nullopt;
    // One range per propellant class, in the order in which it is written out; empty when no class
    // has a range, as for gamma.
    std::initializer_list<TypicalRange> typical_by_class = {};
    // True marks the plausible and typical ranges as unverified starting guidance, so set it to
    // false only where that no longer holds.
    bool guidance = false;
};

// Has the same members as FieldSpec but with initializer lists in place of vectors, so a row stays
// plain constant data; to_field makes the vectors. The rows use designated initializers, which
// must follow the order of declaration, so moving a member here means moving it in each row too.
struct Row {
    std::string_view key, label, symbol, unit_si;
    std::initializer_list<std::string_view> display_units;
    FieldOwner owner;
    FieldRole role = FieldRole::base;
    RowLimits limits;
    std::initializer_list<P> acceptable_for_met;
    std::initializer_list<std::string_view> estimators, derived_from;
    std::string_view help_id;
    std::initializer_list<std::string_view> figures;
    std::string_view sensitivity;
};

// The order here is the order of the registry and of the written document. Limits read as
// physical, plausible, typical by class, guidance: rho_p must be above 0, is plausible from 800 to
// 2500 and typical from 1600 to 1850 for an AP composite. The last value of a class range is its
// explicit default, left empty except in T_surface, which gives 1000 K and 700 K. Keys must be
// unique, because field_spec returns the first match, and names in derived_from or in a reference
// bound must be spelt exactly like the key they mean.
const Row rows[] = {
    {
        .key = "rho_p", .label = "Propellant density", .symbol = "ρp", .unit_si = "kg/m3",
        .display_units = {"kg/m3", "g/cm3", "lb/in3"},
        .owner = {"Ombrant", erosive_screen, "Base › Propellant density"},
        .role = FieldRole::base,
        .limits = {{.min_exclusive = 0.0}, {{800.0, 2500.0}}, {{ap, 1600.0, 1850.0, {}}, {kn, 1750.0, 1890.0, {}}}, true},
        .acceptable_for_met = base_met, .estimators = {"theoretical_95pc"}, .derived_from = {},
        .help_id = "fields/rho_p", .figures = {"F11"},
        .sensitivity = "The erosive coefficient goes as 1/ρp, and ρp also sets the mass flux, so the two effects "
                       "partly cancel",
    },
    {
        .key = "burn_rate_law", .label = "Burn-rate law", .symbol = "a, n",
        .unit_si = "mm/s at p_ref, with n dimensionless", .display_units = {"mm/s", "in/s"},
        .owner = {"Ombrant", "Burn Rate", "Fit a and n from firings, or Enter points manually"},
        .role = FieldRole::base,
        .limits = {{.min_exclusive = 0.0, .max_exclusive = 1.0}, {{0.05, 0.9}},
                   {{ap, 0.2, 0.6, {}}, {kn, 0.2, 0.6, {}}}, true},
        .acceptable_for_met = {P::fitted, P::measured}, .estimators = {}, .derived_from = {},
        .help_id = "fields/burn_rate_law", .figures = {"F4", "F5"},
        .sensitivity = "Every ε is a ratio to this law, so an error here moves the prediction and the erosive "
                       "correction together",
    },
    {
        .key = "cstar", .label = "Characteristic velocity", .symbol = "c*", .unit_si = "m/s",
        .display_units = {"m/s", "ft/s"},
        .owner = {"Ombrant", erosive_screen, "Base › Characteristic velocity"},
        .role = FieldRole::base,
        .limits = {{.min_exclusive = 0.0}, {{300.0, 2500.0}}, {{ap, 1400.0, 1600.0, {}}, {kn, 850.0, 950.0, {}}}, true},
        .acceptable_for_met = gas_met, .estimators = {}, .derived_from = {},
        .help_id = "fields/cstar", .figures = {},
        .sensitivity = "Sets the chamber pressure for a given Kn, so it moves both the base rate and the flux",
    },
    {
        .key = "T_flame", .label = "Flame temperature", .symbol = "T_f", .unit_si = "K",
        .display_units = {"K", "°C", "°F"},
        .owner = {"Ombrant", erosive_screen, gas_field},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0, .min_exclusive_ref = "T_surface"}, {{800.0, 4500.0}},
                   {{ap, 2300.0, 3600.0, {}}, {kn, 1500.0, 1750.0, {}}}, true},
        .acceptable_for_met = gas_met, .estimators = {}, .derived_from = {},
        .help_id = "fields/T_flame", .figures = {},
        .sensitivity = "The erosive term goes as (T_flame − T_s), so it rises roughly in proportion to the gap",
    },
    {
        .key = "cp_gas", .label = "Gas specific heat", .symbol = "cp", .unit_si = "J/(kg K)",
        .display_units = {"J/(kg K)", "cal/(g K)"},
        .owner = {"Ombrant", erosive_screen, gas_field},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0}, {{500.0, 5000.0}}, {{ap, 1500.0, 2600.0, {}}, {kn, 1500.0, 2600.0, {}}}, true},
        .acceptable_for_met = gas_met, .estimators = {}, .derived_from = {},
        .help_id = "fields/cp_gas", .figures = {},
        .sensitivity = "Raises the heat-transfer coefficient and the blowing term together; frozen, gas-phase only",
    },
    {
        .key = "mu_gas", .label = "Gas viscosity at chamber temperature", .symbol = "μ", .unit_si = "Pa s",
        .display_units = {"Pa s", "cP"},
        .owner = {"Ombrant", erosive_screen, gas_field},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0}, {{0.00001, 0.0005}},
                   {{ap, 0.00005, 0.00011, {}}, {kn, 0.00005, 0.00011, {}}}, true},
        .acceptable_for_met = gas_met, .estimators = {"power_law_appendix_a"}, .derived_from = {},
        .help_id = "fields/mu_gas", .figures = {},
        .sensitivity = "Weak in Lenoir–Robillard (μ^0.2); strong in Ma and Mukunda–Paul, which both key on "
                       "Reynolds number",
    },
    {
        .key = "Pr", .label = "Prandtl number", .symbol = "Pr", .unit_si = "-", .display_units = {"-"},
        .owner = {"Ombrant", erosive_screen, gas_field},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0}, {{0.3, 1.5}}, {{ap, 0.6, 0.9, {}}, {kn, 0.6, 0.9, {}}}, true},
        .acceptable_for_met = gas_met, .estimators = {"eucken"}, .derived_from = {},
        .help_id = "fields/Pr", .figures = {},
        .sensitivity = "Enters Lenoir–Robillard as Pr^(−2/3) and Ma through the Gnielinski correlation",
    },
    {
        .key = "lambda_gas", .label = "Gas thermal conductivity", .symbol = "λ", .unit_si = "W/(m K)",
        .display_units = {"W/(m K)"},
        .owner = {"Ombrant", erosive_screen, gas_field},
        .role = FieldRole::derived,
        .limits = {{.min_exclusive = 0.0}, {{0.01, 2.0}}, {{ap, 0.1, 0.5, {}}, {kn, 0.1, 0.5, {}}}, true},
        .acceptable_for_met = gas_met, .estimators = {"mu_cp_over_pr"}, .derived_from = {"mu_gas", "cp_gas", "Pr"},
        .help_id = "fields/lambda_gas", .figures = {},
        .sensitivity = "Ma's heat-transfer coefficient is h0 = Nu·λ/D_h, so it scales almost in proportion",
    },
    {
        .key = "M_gas_kg_per_kmol", .label = "Gas molar mass", .symbol = "M", .unit_si = "kg/kmol",
        .display_units = {"kg/kmol", "g/mol"},
        .owner = {"Ombrant", erosive_screen, gas_field},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0}, {{10.0, 60.0}}, {{ap, 18.0, 45.0, {}}, {kn, 18.0, 45.0, {}}}, true},
        .acceptable_for_met = gas_met, .estimators = {}, .derived_from = {},
        .help_id = "fields/M_gas_kg_per_kmol", .figures = {},
        .sensitivity = "King needs it to get gas density, and so crossflow velocity, from the mass flux",
    },
    {
        .key = "gamma", .label = "Ratio of specific heats", .symbol = "γ", .unit_si = "-", .display_units = {"-"},
        .owner = {"Ombrant", erosive_screen, gas_field},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 1.0}, {{1.05, 1.67}}, {}, true},
        .acceptable_for_met = gas_met, .estimators = {}, .derived_from = {},
        .help_id = "fields/gamma", .figures = {},
        .sensitivity = "Gas-phase value; King uses it with molar mass for the gas density",
    },
    {
        .key = "T_surface", .label = "Burning-surface temperature", .symbol = "T_s", .unit_si = "K",
        .display_units = {"K", "°C", "°F"},
        .owner = {"Ombrant", erosive_screen, "Solid thermal properties › Burning-surface temperature"},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive_ref = "T_initial", .max_exclusive_ref = "T_flame"}, {{400.0, 1500.0}},
                   {{ap, 800.0, 1100.0, 1000.0}, {kn, 600.0, 900.0, 700.0}}, true},
        .acceptable_for_met = {P::measured, P::literature}, .estimators = {"class_default"}, .derived_from = {},
        .help_id = "fields/T_surface", .figures = {},
        .sensitivity = "The erosive term goes as (T_flame − T_s)/(T_s − T_initial); for the reference propellant "
                       "at the reference state, +100 K lowers ε − 1 by about 13% (Lenoir–Robillard) and 19% (Ma)",
    },
    {
        .key = "c_solid", .label = "Solid propellant specific heat", .symbol = "c_s", .unit_si = "J/(kg K)",
        .display_units = {"J/(kg K)", "cal/(g K)"},
        .owner = {"Ombrant", erosive_screen, "Solid thermal properties › Solid specific heat"},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0}, {{500.0, 3000.0}}, {{ap, 1100.0, 1500.0, {}}, {kn, 1000.0, 1250.0, {}}}, true},
        .acceptable_for_met = base_met, .estimators = {"ingredient_mass_weighted"}, .derived_from = {},
        .help_id = "fields/c_solid", .figures = {},
        .sensitivity = "The erosive coefficient goes as 1/c_s: +10% lowers it by 9%, and lowers ε − 1 by about 7% "
                       "(Lenoir–Robillard) and 6% (Ma) at the reference state",
    },
    {
        .key = "k_solid", .label = "Solid thermal conductivity", .symbol = "k_s", .unit_si = "W/(m K)",
        .display_units = {"W/(m K)"},
        .owner = {"Ombrant", erosive_screen, "Solid thermal properties › Solid thermal conductivity"},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0}, {{0.05, 5.0}}, {}, true},
        .acceptable_for_met = base_met, .estimators = {}, .derived_from = {},
        .help_id = "fields/k_solid", .figures = {},
        .sensitivity = "No model in this round reads it. It is carried because the solid-phase energy balance "
                       "needs it, and a later model will",
    },
    {
        .key = "surface_roughness_m", .label = "Burning-surface roughness", .symbol = "e", .unit_si = "m",
        .display_units = {"m", "mm", "µm"},
        .owner = {"Ombrant", erosive_screen, "Solid thermal properties › Burning-surface roughness"},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = zero_allowed}, {{0.0, 0.002}}, {}, true},
        .acceptable_for_met = base_met, .estimators = {"smooth_zero"}, .derived_from = {},
        .help_id = "fields/surface_roughness_m", .figures = {},
        .sensitivity = "Very strong in Ma: 100 µm takes ε from 1.345 to 2.494 at 6 MPa and G = 2000 kg/(m2 s). "
                       "Validate Ma with a test before trusting a non-zero roughness",
    },
    {
        .key = "particles", .label = "Particle size per ingredient line", .symbol = "d10, d50, d90", .unit_si = "m",
        .display_units = {"µm", "m"},
        .owner = {"Ombrant", "Formulation › Batch Sheet", "Ingredient line › Particle size"},
        .role = FieldRole::propellant,
        .limits = {{.min_exclusive = 0.0}, {{0.0000001, 0.002}},
                   {{ap, 0.000005, 0.0004, {}}, {kn, 0.00001, 0.0002, {}}}, true},
        .acceptable_for_met = {P::measured, P::literature}, .estimators = {}, .derived_from = {},
        .help_id = "fields/particles", .figures = {"F12"},
        .sensitivity = "King's flame geometry depends on oxidizer particle size; no other model this round reads it",
    },
    {
        .key = "T_initial", .label = "Grain temperature at firing", .symbol = "T_i", .unit_si = "K",
        .display_units = {"K", "°C", "°F"},
        .owner = {"Ketterly", "Burn › Erosive inputs", "Run conditions › Grain temperature at firing"},
        .role = FieldRole::run_condition,
        .limits = {{.min_exclusive = 0.0, .max_exclusive_ref = "T_surface"}, {{200.0, 350.0}},
                   {{ap, 270.0, 315.0, {}}, {kn, 270.0, 315.0, {}}}, false},
        .acceptable_for_met = {P::measured}, .estimators = {"burn_law_conditioning", "room_temperature"},
        .derived_from = {},
        .help_id = "fields/T_initial", .figures = {},
        .sensitivity = "The erosive term goes as 1/(T_s − T_initial), so a 20 K change moves ε − 1 by about 3%",
    },

};

// Values worked out during a prediction: no plausible or typical range.
struct Computed {
    // The entries below are initialised by position and not by name, so the order of these members
    // is part of the table: a new member in the middle would shift the values after it.
    std::string_view key, label, symbol, unit_si;
    std::initializer_list<std::string_view> display_units;
    // Either 0.0, which refuses zero, or zero_allowed, which lets it pass. Mass flux and Reynolds
    // number take the second, because both are zero where no gas flows.
    double min_exclusive;
    // Two neighbours of the same type: the inputs come first and the figures second. Swapping them
    // in an entry would still compile, and would present figure names as input keys.
    std::initializer_list<std::string_view> derived_from, figures;
    std::string_view sensitivity;
};

// An empty pair of braces holds the place of a list with nothing in it and cannot be dropped. For
// G the first list is empty and the second names three figures; for Re the first names G, D_h and
// mu_gas and the second is empty.
const Computed computed[] = {
    {"G", "Port mass flux", "G", "kg/(m2 s)", {"kg/(m2 s)", "lb/(in2 s)"}, zero_allowed, {}, {"F3", "F7", "F8"},
     "At the aft end, G ≈ P/(c*·Ap/At). The caution level is 700 kg/(m2 s)."},
    {"D_h", "Port hydraulic diameter", "D_h", "m", {"m", "mm", "in"}, 0.0, {}, {"F2"},
     "D_h = 4·Ap/perimeter, which is the core diameter for a round core"},
    {"P", "Chamber pressure", "P", "Pa", {"Pa", "MPa", "psi"}, 0.0, {}, {},
     "P = (Kn·ρp·a_SI·c*)^(1/(1−n)) in SI"},
    {"r0", "Base burn rate at the local pressure", "r0", "m/s", {"m/s", "mm/s", "in/s"}, 0.0,
     {"burn_rate_law", "P"}, {}, "Every ε is r/r0, so this is the denominator of the whole exercise"},
    {"Re", "Port Reynolds number", "Re", "-", {"-"}, zero_allowed, {"G", "D_h", "mu_gas"}, {},
     "Re = G·D_h/μ. Ma switches correlation at 2300 and 4000"},
    {"L_port", "Port length", "L", "m", {"m", "mm", "in"}, 0.0, {}, {},
     "Only Ma reads it, through the entrance term (D_h/L)^(2/3); the total grain length including gaps"},
};

// Copies the elements into a vector that owns them. For text the elements are views, so the
// characters stay in the string literals, which last for the whole program.
template <class T>
std::vector<T> to_vector(std::initializer_list<T> items) {
    return {items.begin(), items.end()};
}

// The one place where a row becomes a registry record. A new member of FieldSpec has to be passed
// on here as well as added to Row, or it keeps its default in all records.
FieldSpec to_field(const Row& r) {
    return {
        .key = r.key, .label = r.label, .symbol = r.symbol, .unit_si = r.unit_si,
        .display_units = to_vector(r.display_units),
        .owner = r.owner,
        .role = r.role,
        .limits = {r.limits.physical, r.limits.plausible, to_vector(r.limits.typical_by_class), r.limits.guidance},
        .acceptable_for_met = to_vector(r.acceptable_for_met), .estimators = to_vector(r.estimators),
        .derived_from = to_vector(r.derived_from),
        .help_id = r.help_id, .figures = to_vector(r.figures),
        .sensitivity = r.sensitivity,
    };
}

// Brings a computed quantity into the shape of an ordinary row, so that both tables go through
// to_field. What these quantities have in common is filled in here: owner, role, help page,
// provenances and the lack of plausible and typical ranges. The lists in the returned row are
// empty or point at arrays with static lifetime; a non-empty list written in braces here would
// point at an array that is gone after the return.
Row computed_row(const Computed& c) {
    return {
        .key = c.key, .label = c.label, .symbol = c.symbol, .unit_si = c.unit_si,
        .display_units = c.display_units,
        .owner = {"Ketterly", "Burn", computed_field},
        .role = FieldRole::computed_at_prediction,
        .limits = {{.min_exclusive = c.min_exclusive}, std::nullopt, {}, false},
        .acceptable_for_met = gas_met, .estimators = {}, .derived_from = c.derived_from,
        .help_id = computed_help, .figures = c.figures,
        .sensitivity = c.sensitivity,
    };
}

std::vector<FieldSpec> build_table() {
    std::vector<FieldSpec> t;
    // Room for both tables at once, 16 rows and 6 computed entries making 22, so the vector does
    // not move its records while it grows.
    t.reserve(std::size(rows) + std::size(computed));
    for (const auto& r : rows) t.push_back(to_field(r));
    // Computed quantities go after the others, so they also stand last in the written document.
    for (const auto& c : computed) t.push_back(to_field(computed_row(c)));
    return t;
}

// Built on the first call, and the language makes that safe when several threads arrive together.
// The vector is const and lasts until the program ends, which is what lets field_registry and
// field_spec hand out views and pointers into it.
const std::vector<FieldSpec>& table() {
    static const std::vector<FieldSpec> fields = build_table();
    return fields;
}

// Goes into the written document word for word. The pieces are joined without a separator, so each
// but the last must end in a space. Some figures repeat the table: the defaults 1000 K and 700 K
// and the bands 800-1100 and 600-900 stand in the T_surface row too, and must change together with
// it.
constexpr std::string_view notice =
    "This is the erosive-burning field registry, the companion to eb-methods.json: one entry per input key that an "
    "erosive-burning method can ask for, keyed by the shared data-dictionary keys. "
    "No app may hard-code a label, symbol, unit, limit or owner path: they all come from here, which is the only "
    "way three screens describe the same quantity in the same words. "
    "`limits` has three levels, and they behave differently: `physical` is impossible and cannot be overridden; "
    "`plausible` blocks but the user may override it with a written reason, which turns the row a caveat; "
    "`typical_by_class` never blocks and only adds a note. "
    "A bound given as `min_exclusive_ref` or `max_exclusive_ref` names another field, because T_surface's ceiling "
    "is T_flame and not a number. "
    "`limits.guidance: true` means the plausible and typical ranges are starting guidance that NOBODY HAS VERIFIED "
    "AGAINST A SOURCE; show them with a guidance tag and never as established fact. "
    "`acceptable_for_met` lists the provenances that earn a met row; anything else present is a caveat. "
    "`role` decides a row's default state: computed_at_prediction is always info, run_condition is info without "
    "run conditions and a caveat when defaulted, and derived is blocked when its `derived_from` inputs are missing. "
    "A blocked derived row never adds to the missing count. "
    "`limits.typical_by_class` is a LIST of {class, low, high, class_default?} objects, not a map keyed by class: a "
    "list keeps the order stable and lets a class carry an explicit default. "
    "`class_default` is the single value the class_default estimator offers, stated rather than taken as the "
    "midpoint of the band because the sources disagree: 1000 K against a band of 800-1100 for an AP composite, and "
    "700 K against 600-900 for KN-sugar; a midpoint would be the reader's arithmetic rather than anybody's "
    "literature. "
    "Every dimensionless quantity has `unit_si` of a single hyphen, never the digit one or an empty string. "
    "The file is UTF-8 and holds characters outside ASCII, such as the Greek letters in symbols; read it as UTF-8.";

// Starts as an array, so an empty list is written as an empty array and not as null, and a reader
// finds the key in each record.
OrderedJson text_list(const std::vector<std::string_view>& items) {
    OrderedJson out = OrderedJson::array();
    for (auto s : items) out.push_back(std::string(s));
    return out;
}

// These words are the values of "class" in the written document, so changing one changes the
// format for its readers.
std::string class_word(PropellantClass c) {
    switch (c) {
        case PropellantClass::ap_composite: return "ap_composite";
        case PropellantClass::kn_sugar: return "kn_sugar";
        // Takes all other classes, including one added to the enumeration later: it would be
        // written as "unknown" without a complaint from the compiler until it gets a case here.
        default: return "unknown";
    }
}

// Bounds that are not set are left out and not written as null, so a reader must test for the key.
// T_surface, bounded by two other fields, gets a physical object with just min_exclusive_ref
// "T_initial" and max_exclusive_ref "T_flame".
OrderedJson write_limits(const FieldLimits& limits) {
    OrderedJson physical = OrderedJson::object();
    const auto& p = limits.physical;
    // The number is written as it stands. Where zero is allowed, the document holds -1e-300, and a
    // reader gets the intended result with the same strict comparison as within_physical_limits.
    if (p.min_exclusive) physical["min_exclusive"] = *p.min_exclusive;
    if (p.max_exclusive) physical["max_exclusive"] = *p.max_exclusive;
    // Written as the key of the other field, not as a number: the bound is known only once that
    // field has a value.
    if (p.min_exclusive_ref) physical["min_exclusive_ref"] = std::string(*p.min_exclusive_ref);
    if (p.max_exclusive_ref) physical["max_exclusive_ref"] = std::string(*p.max_exclusive_ref);
    OrderedJson out = OrderedJson::object();
    out["physical"] = std::move(physical);
    // Two numbers, low and then high; rho_p gives 800 and 2500. The key is absent for computed
    // quantities, which have no such range.
    if (limits.plausible) out["plausible"] = OrderedJson::array({limits.plausible->first, limits.plausible->second});
    // Unlike the plausible range, this key is written even when there are no ranges, as an empty
    // array.
    OrderedJson typical = OrderedJson::array();
    for (const auto& range : limits.typical_by_class) {
        OrderedJson entry = OrderedJson::object();
        entry["class"] = class_word(range.propellant_class);
        entry["low"] = range.low;
        entry["high"] = range.high;
        // Left out where a class states no default of its own, so that a reader does not take a
        // number for one.
        if (range.class_default) entry["class_default"] = *range.class_default;
        typical.push_back(std::move(entry));
    }
    out["typical_by_class"] = std::move(typical);
    out["guidance"] = limits.guidance;
    return out;
}

// Builds the JSON record of one field. The keys set here are the document's format, and
// field_role_text, provenance_kind_text and class_word supply its fixed words, so a change in any
// of them reaches the readers of the file.
OrderedJson write_field(const FieldSpec& f) {
    OrderedJson owner = OrderedJson::object();
    owner["app"] = std::string(f.owner.app);
    owner["screen"] = std::string(f.owner.screen);
    owner["field"] = std::string(f.owner.field);
    OrderedJson met = OrderedJson::array();
    // Provenances are written as words, in the order of the row, so renumbering the enumeration
    // leaves the document as it is.
    for (auto kind : f.acceptable_for_met) met.push_back(std::string(provenance_kind_text(kind)));

    OrderedJson out = OrderedJson::object();
    out["key"] = std::string(f.key);
    out["label"] = std::string(f.label);
    out["symbol"] = std::string(f.symbol);
    out["unit_si"] = std::string(f.unit_si);
    out["display_units"] = text_list(f.display_units);
    out["owner"] = std::move(owner);
    out["role"] = std::string(field_role_text(f.role));
    out["limits"] = write_limits(f.limits);
    out["acceptable_for_met"] = std::move(met);
    out["estimators"] = text_list(f.estimators);
    out["derived_from"] = text_list(f.derived_from);
    out["help_id"] = std::string(f.help_id);
    out["figures"] = text_list(f.figures);
    out["sensitivity"] = std::string(f.sensitivity);
    return out;
}

}  // namespace

// Gives other files access to write_field, which is local to this one. A single entry therefore
// has the same form as the same field in the whole document.
OrderedJson write_field_entry(const FieldSpec& field) { return write_field(field); }

// A view of the shared table, without a copy. It stays valid until the program ends.
std::span<const FieldSpec> field_registry() { return table(); }

// Looks through the table from the start and compares the whole key, including case: "P" is the
// chamber pressure, "Pr" the Prandtl number, and "p" finds nothing. An unknown key gives null, so
// the caller must check before use. The pointer leads into the shared table, so it stays valid and
// must not be deleted.
const FieldSpec* field_spec(std::string_view key) {
    for (const auto& f : table())
        if (f.key == key) return &f;
    return nullptr;
}

const AcquisitionRule& acquisition_rule() {
    // Both rates are in samples a second. The note quotes the same 1000 in words, so a new rate
    // needs a new note.
    static const AcquisitionRule rule{
        1000, 1000,
        "Per pressure channel. Erosive calibration and validation score the early, erosive part of the burn, which "
        "on a small motor lasts a few tenths of a second; below 1000 samples a second it holds too few points to fit "
        "or compare, and the hump the methods differ on falls between samples. A base-rate firing needs only its burn "
        "time and mean pressure, so it has no minimum here.",
    };
    return rule;
}

// The words are the values of "role" in the written document. The switch has no default branch, so
// a compiler can warn when a new role has no word yet.
std::string_view field_role_text(FieldRole role) {
    switch (role) {
        case FieldRole::base: return "base";
        case FieldRole::propellant: return "propellant";
        case FieldRole::run_condition: return "run_condition";
        case FieldRole::computed_at_prediction: return "computed_at_prediction";
        case FieldRole::derived: return "derived";
        case FieldRole::constant: return "constant";
    }
    // Reached only for a value that has no case above; it gives the function a result on that path
    // as well.
    return "base";
}

// Tests a value in SI units against the bounds that are set. The caller looks up the fields named
// by the reference bounds and passes their values; a bound whose value is not passed is not
// tested. For T_surface = 1000 K with T_initial = 294 K and T_flame = 3000 K, 1000 > 294 and 1000
// < 3000, so it passes; at 3000 K it would be refused, because the bounds themselves are excluded.
// With no flame temperature given, only the lower bound is tested.
bool within_physical_limits(const PhysicalLimits& limits, double value, std::optional<double> min_ref_value,
                            std::optional<double> max_ref_value) {
    // Written so that NaN fails every bound.
    if (limits.min_exclusive && !(value > *limits.min_exclusive)) return false;
    // Strict as well: the burn-rate law has an upper bound of 1, so 1.0 is refused and 0.99
    // passes.
    if (limits.max_exclusive && !(value < *limits.max_exclusive)) return false;
    // Needs both the name of a field and its value. If the value passed is NaN, the comparison is
    // false and the value under test is refused.
    if (limits.min_exclusive_ref && min_ref_value && !(value > *min_ref_value)) return false;
    if (limits.max_exclusive_ref && max_ref_value && !(value < *max_ref_value)) return false;
    // False only for NaN. It matters where no test above ran, for instance when the sole bounds
    // are references and neither value was passed.
    return value == value;
}

// Puts the whole registry into one document: a header, the notice, the fields in table order and
// the acquisition rule. It reads the same table as the lookups and takes no input, so its content
// changes only with the constants in the code.
std::string write_field_registry() {
    OrderedJson fields = OrderedJson::array();
    for (const auto& f : table()) fields.push_back(write_field(f));
    const auto& rule = acquisition_rule();
    OrderedJson rates = OrderedJson::object();
    // The unit is in the name of the enclosing key, min_sample_rate_hz, so the two names inside it
    // carry none.
    rates["erosive_characterization"] = rule.erosive_characterization_hz;
    rates["validation"] = rule.validation_hz;
    OrderedJson acquisition = OrderedJson::object();
    acquisition["min_sample_rate_hz"] = std::move(rates);
    acquisition["note"] = std::string(rule.note);

    OrderedJson doc = OrderedJson::object();
    doc["format"] = "brennock.erosive-fields";
    // Version and schema are separate marks, here 1 and "brennock.eb/2"; a change to one does not
    // change the other.
    doc["version"] = 1u;
    doc["schema"] = "brennock.eb/2";
    doc["generator"] = "Ketterly";
    doc["notice"] = std::string(notice);
    doc["fields"] = std::move(fields);
    doc["acquisition"] = std::move(acquisition);
    // Ends the text with a line break, so that it can be saved as a text file as it is.
    return to_pretty(doc) + "\n";
}

}  // namespace ketterly
