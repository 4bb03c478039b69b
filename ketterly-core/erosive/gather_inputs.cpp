/*
 * Merges a propellant record, a run's overrides and an ambient pressure into one set of values
 * that each carry a note, an origin and a provenance. The helpers fill the recorded values and the
 * erosive sets, overrides go to a separate map, and lookup() chooses between the two maps when the
 * plain model numbers are drawn out. That step comes last because it reads both maps and the run's
 * initial temperature. Unusable numbers are dropped without an error, and the run conditions fall
 * back to defaults whose notes say so.
 */
#include "erosive/gather_inputs.hpp"

#include <cmath>
#include <limits>

#include "erosive/erosive_model.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/gas_properties.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

bool positive_finite(double x) { return std::isfinite(x) && x > 0.0; }

// Folds both "no provenance" and "unknown" into an estimate, which keeps the rule that a gathered
// value's provenance is never unknown. The `!kind` test comes first so that an empty optional is
// not dereferenced.
ProvenanceKind known_or_estimated(std::optional<ProvenanceKind> kind) {
    return !kind || *kind == ProvenanceKind::unknown ? ProvenanceKind::estimated : *kind;
}

// An override's provenance word, matched exactly; anything else, "unknown"
// and the empty text included, is an estimate.
ProvenanceKind override_provenance(std::string_view text) {
    return known_or_estimated(match_provenance_kind(text));
}

// An override that has passed the finite check, with its provenance word already resolved. A
// missing note stays missing here and gets its default wording when the entry is stored.
struct WorkingOverride {
    double value;
    ProvenanceKind provenance;
    std::optional<std::string> note;
};

// The propellant property behind each gathered key, in gathering order.
struct PropertyRow {
    // `key` names the entry in the recorded map; `property` is the name asked of the propellant.
    // They differ only for gamma, which is read as gamma_gas.
    std::string_view key;
    std::string_view property;
};
constexpr PropertyRow property_rows[] = {
    {"rho_p", "rho_p"},
    {"cstar", "cstar"},
    {"T_flame", "T_flame"},
    {"cp_gas", "cp_gas"},
    {"mu_gas", "mu_gas"},
    {"Pr", "Pr"},
    {"lambda_gas", "lambda_gas"},
    {"M_gas_kg_per_kmol", "M_gas_kg_per_kmol"},
    {"gamma", "gamma_gas"},
    {"T_surface", "T_surface"},
    {"c_solid", "c_solid"},
    {"k_solid", "k_solid"},
    {"surface_roughness_m", "surface_roughness_m"},
};

// Stores each usable property under its key. All values read from the record share one note, the
// propellant's source, and have none when the source is empty.
void gather_properties(const Propellant& p, SuppliedInputs& supplied) {
    std::optional<std::string> note;
    if (!p.source.empty()) note = p.source;
    for (const auto& row : property_rows) {
        std::optional<double> value = propellant_property(p, row.property);
        // With no gamma_gas property, the propellant's own gamma stands in, so this entry can
        // still be filled.
        if (!value && row.key == "gamma") value = p.gamma;
        if (!value && row.key == "cstar") {
            // The chamber works c* out from the gas when none is given; the
            // checklist reads the same number.
            const double ideal = ideal_cstar(p.gamma, p.molar_mass, p.chamber_t);
            if (positive_finite(ideal))
                supplied.recorded["cstar"] =
                    InputValue{ideal, std::string("worked out from the ratio of specific heats, molar mass and flame "
                                                  "temperature, as the simulation does"),
                               ValueOrigin::recorded, ProvenanceKind::computed};
            // The computed c* already has its own note and provenance, so it skips the common path
            // below, which would label it with the propellant's source.
            continue;
        }
        if (!value) continue;
        const double x = *value;
        // Zero is a meaningful roughness, a smooth surface, but not a usable value for the other
        // properties: a roughness of 0 is kept, a Pr of 0 is dropped.
        const bool kept = positive_finite(x) || (row.key == "surface_roughness_m" && x == 0.0);
        if (!kept) continue;
        std::optional<ProvenanceKind> provenance = model_property_inputs(p, row.property);
        if (!provenance && row.key == "gamma") provenance = model_property_inputs(p, "gamma");
        supplied.recorded[std::string(row.key)] =
            InputValue{x, note, ValueOrigin::recorded, known_or_estimated(provenance)};
    }
}

// Records that particle sizes exist, not what they are. Nothing is stored when the propellant has
// no composition or no usable size.
void gather_particles(const Propellant& p, SuppliedInputs& supplied) {
    if (!p.composition) return;
    size_t lines = 0;
    for (const auto& ingredient : p.composition->ingredients) {
        for (const auto& grade : ingredient.grades) {
            if (grade.microns && positive_finite(*grade.microns)) {
                ++lines;
                // One sized grade is enough to count the ingredient, so two ingredients with three
                // sized grades each give "2 ingredient lines", not 6.
                break;
            }
        }
    }
    if (lines == 0) return;
    std::string note = std::to_string(lines) + " ingredient line" + (lines == 1 ? "" : "s") +
                       " with a recorded particle size";
    // The entry has no number; its presence and note are the information. lookup() still returns
    // it, because it rejects only values that are present and not finite.
    supplied.recorded["particles"] =
        InputValue{std::nullopt, std::move(note), ValueOrigin::recorded, ProvenanceKind::literature};
}

ErosiveSetSummary summarise(const ErosiveSet& set) {
    ErosiveSetSummary s;
    s.params = split_erosive_params(set);
    s.provenance = set.provenance == ProvenanceKind::unknown ? ProvenanceKind::fictitious : set.provenance;
    if (set.calibration) {
        const auto& c = *set.calibration;
        s.calibration = ErosiveCalibrationSummary{c.test_ids, c.window, c.date, c.app_version, c.residual, c.exhausted};
    }
    // NaN keeps a figure the test leaves out distinct from a real zero. It never compares equal,
    // even to itself, so detect it with std::isnan.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& v : set.validation)
        s.validation.push_back({v.test_id, v.predicted_peak_Pa.value_or(nan), v.measured_peak_Pa.value_or(nan),
                                v.peak_error_pc.value_or(nan), v.pass});
    return s;
}

// Makes one entry per method code and counts repeats: three sets with the same code give one
// summary with sets_with_code at 3. The dereference below relies on erosive_set_for finding a set
// for a code just read from this propellant.
void gather_erosive_sets(const Propellant& p, SuppliedInputs& supplied) {
    for (const auto& set : p.erosive_sets) {
        auto it = supplied.erosive_sets.find(set.method);
        if (it != supplied.erosive_sets.end()) {
            ++it->second.sets_with_code;
            continue;
        }
        // The same set the prediction resolves: the first of its code.
        supplied.erosive_sets.emplace(set.method, summarise(*erosive_set_for(p, set.method)));
    }
}

}  // namespace

InputValue default_initial_temperature(const std::optional<BurnLawBasis>& basis) {
    // A conditioning temperature that is absent, zero, negative or not finite falls through to
    // 298.15 K. The note tells the two defaults apart, since origin and provenance are the same.
    if (basis && basis->temperature && positive_finite(*basis->temperature))
        return {*basis->temperature, "default: the temperature the burn law's grains were conditioned at",
                ValueOrigin::default_, ProvenanceKind::estimated};
    return {298.15, "default: 298.15 K, room temperature, because neither the burn law nor this prediction says",
            ValueOrigin::default_, ProvenanceKind::estimated};
}

// The result points into `supplied`, so it lasts only as long as that entry does. Its value may be
// absent, as for particles, so check before dereferencing.
const InputValue* lookup(const SuppliedInputs& supplied, std::string_view key) {
    for (const auto* map : {&supplied.entered, &supplied.recorded}) {
        auto it = map->find(key);
        if (it == map->end()) continue;
        const auto& v = it->second.value;
        // Moves on to the next map instead of giving up, so a non-finite entered value lets the
        // recorded one through.
        if (v && !std::isfinite(*v)) continue;
        return &it->second;
    }
    return nullptr;
}

GatheredInputs gather_method_inputs(const Propellant& p, const std::optional<RunIn>& erosive_inputs,
                                    std::optional<double> ambient_pressure) {
    GatheredInputs g;
    // An alias into the result: filling `s` fills what is returned.
    SuppliedInputs& s = g.supplied;

    // 1. Overrides: a later one of the same key replaces the earlier whole.
    std::map<std::string, WorkingOverride, std::less<>> overrides;
    // 2. A grain temperature entered for the run.
    std::optional<InputValue> entered_t_initial;
    if (erosive_inputs) {
        for (const auto& o : erosive_inputs->overrides) {
            // Skipped before it can replace anything: 1600 followed by NaN for the same key leaves
            // 1600 in force.
            if (!std::isfinite(o.value)) continue;
            overrides[o.key] = WorkingOverride{o.value, override_provenance(o.provenance), o.note};
        }
        const auto& t = erosive_inputs->t_initial;
        // The measured flag counts only alongside a usable temperature; without one the default
        // applies whatever the flag says.
        if (t && positive_finite(*t)) {
            entered_t_initial = erosive_inputs->t_initial_measured
                                    ? InputValue{*t, "measured for this firing", ValueOrigin::measured_at_firing,
                                                 ProvenanceKind::measured}
                                    : InputValue{*t, "entered conditioning temperature", ValueOrigin::entered,
                                                 ProvenanceKind::estimated};
        }
    }

    // 3. Identity.
    s.propellant_key = p.id ? *p.id : p.name;
    s.propellant_name = p.name;
    s.notice = p.notice;
    s.propellant_class = classify_propellant(p);

    // 4.-7. What the propellant record holds.
    gather_properties(p, s);
    gather_particles(p, s);
    s.basis = burn_law_temperature_basis(p);
    gather_erosive_sets(p, s);

    // 8. Entered values and run conditions.
    for (auto& [key, o] : overrides)
        s.entered[key] = InputValue{o.value, o.note ? *o.note : std::string("entered in Ketterly for this prediction"),
                                    ValueOrigin::entered, o.provenance};
    // Needs `s.basis`, set above, for the default. Either branch supplies a value, which the model
    // inputs rely on below.
    g.run.T_initial = entered_t_initial ? std::move(*entered_t_initial) : default_initial_temperature(s.basis);
    // Zero is accepted here, as in a vacuum, unlike the temperatures, which must be above zero.
    if (ambient_pressure && std::isfinite(*ambient_pressure) && *ambient_pressure >= 0.0)
        g.run.P = InputValue{*ambient_pressure, "the design's ambient pressure", ValueOrigin::recorded,
                             ProvenanceKind::measured};
    else
        g.run.P = InputValue{standard_ambient_pressure,
                             "default: 101325 Pa, standard sea-level pressure, because no design gives one",
                             ValueOrigin::default_, ProvenanceKind::estimated};

    // 9. The numbers the models compute with.
    auto positive = [&](std::string_view key) -> std::optional<double> {
        // An entered value hides the recorded one even when it is not positive: -5 entered over a
        // recorded 1800 yields nothing, not 1800.
        const InputValue* v = lookup(s, key);
        if (v && v->value && positive_finite(*v->value)) return v->value;
        return std::nullopt;
    };
    ModelInputs& in = g.inputs;
    in.cp_gas = positive("cp_gas");
    in.mu_gas = positive("mu_gas");
    in.Pr = positive("Pr");
    in.T_flame = positive("T_flame");
    in.T_surface = positive("T_surface");
    in.c_solid = positive("c_solid");
    // Read directly because positive() would discard a roughness of 0.
    if (const InputValue* e = lookup(s, "surface_roughness_m"); e && e->value && *e->value >= 0.0)
        in.surface_roughness_m = e->value;
    in.T_initial = g.run.T_initial.value;
    // Density is the one looked-up input with a fallback, so it ends up with a number even when no
    // rho_p was gathered.
    in.rho_p = positive("rho_p").value_or(p.density);
    return g;
}

Json erosive_inputs_to_value(const RunIn& r) {
    // JSON has no form for NaN or infinity, so those become null, the same as an absent number.
    auto number_or_null = [](std::optional<double> x) {
        return x && std::isfinite(*x) ? Json(*x) : Json(nullptr);
    };
    Json overrides = Json::array();
    // Overrides are written as given, in order and with repeated keys kept; gathering is where a
    // later one replaces an earlier one.
    for (const auto& o : r.overrides) {
        Json entry = Json::object();
        entry["key"] = o.key;
        entry["value"] = number_or_null(o.value);
        entry["provenance"] = o.provenance;
        entry["note"] = o.note ? Json(*o.note) : Json(nullptr);
        overrides.push_back(std::move(entry));
    }
    Json out = Json::object();
    out["t_initial"] = number_or_null(r.t_initial);
    out["t_initial_measured"] = r.t_initial_measured;
    out["overrides"] = std::move(overrides);
    return out;
}

}  // namespace ketterly
