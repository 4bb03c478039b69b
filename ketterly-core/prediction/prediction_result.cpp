/*
 * Turns the record of a finished march into the result shown to the user. assemble_prediction
 * drives the work: it takes the steps and thinned snapshots out of the record, summarizes them,
 * copies the baseline curve, then derives provenance, notice, cautions and liner exposure. The
 * order matters, because the cautions read the completed summary and whether a notice was set,
 * while the liner exposure reads the thinned snapshots and the burn time.
 */
#include "prediction/prediction_result.hpp"

#include <algorithm>
#include <string_view>

#include "erosive/erosive_model.hpp"
#include "prediction/prediction_curves.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// The keys of the burn-rate law, which the user records as one thing.
bool is_burn_law_key(std::string_view key) { return key == "n" || key == "a_mm_s" || key == "p_ref_Pa"; }

// Keys whose source the propellant's provenance block covers.
bool covered_by_provenance_block(std::string_view key) {
    for (std::string_view k : {"Pr", "rho_p", "cstar", "gamma", "cp_gas", "mu_gas", "T_flame", "lambda_gas",
                               "M_gas_kg_per_kmol"})
        if (key == k) return true;
    return false;
}

// What the required inputs tell about the origin of their values. An input without a provenance
// counts as unknown in `floor` but is left out of `worst_known`, so the two can differ.
struct InputSources {
    std::optional<ProvenanceKind> floor;
    std::optional<ProvenanceKind> worst_known;  // among the keys that have a provenance
    std::vector<std::string> unsourced;          // labels, each once
};

// Walks the method's required inputs once. Both worst cases rest on the order of the
// ProvenanceKind enumerators, the larger being taken as worse, so reordering that enum changes the
// results here.
InputSources input_sources(const Propellant& prop, const MethodDescriptor& descriptor, InputFieldLookup lookup) {
    InputSources out;
    for (const RequiredInput& input : descriptor.required_inputs) {
        const std::optional<ProvenanceKind> kind = model_property_inputs(prop, input.key);
        const ProvenanceKind counted = kind.value_or(ProvenanceKind::unknown);
        if (!out.floor || counted > *out.floor) out.floor = counted;
        if (kind && (!out.worst_known || *kind > *out.worst_known)) out.worst_known = kind;

        const std::optional<InputFieldFacts> facts = lookup ? lookup(input.key) : std::nullopt;
        // With no lookup, or a key the lookup does not know, the input is treated as a propellant
        // value, so a missing source is still reported.
        const bool of_propellant = !facts || facts->of_propellant;
        const bool sourced_in_block = prop.provenance && covered_by_provenance_block(input.key);
        // Skips only the naming below; the floor and worst kind have already been updated for this
        // input. A run value, a value with its own kind and one covered by the provenance block
        // need no mention.
        if (!of_propellant || kind || sourced_in_block) continue;
        // The burn-law keys share one label, so unsourced n, a_mm_s and p_ref_Pa give a single
        // entry, which the note later words as "that value".
        std::string label = is_burn_law_key(input.key) ? std::string("the burn-rate law")
                            : facts                    ? std::string(facts->label)
                                                       : std::string(input.key);
        if (std::find(out.unsourced.begin(), out.unsourced.end(), label) == out.unsourced.end())
            out.unsourced.push_back(std::move(label));
    }
    return out;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& text : texts) {
        if (!out.empty()) out += ", ";
        out += text;
    }
    return out;
}

// An empty string means the march ended normally, and the caller then adds no note.
std::string early_end_note(const MarchRecord& march) {
    std::string why;
    switch (march.end) {
        case MarchEnd::burnout:
        case MarchEnd::end_of_burn: return {};
        case MarchEnd::step_limit:
            why = "the march reached its limit of " + std::to_string(march.step_limit) + " steps with propellant left";
            break;
        case MarchEnd::no_base_rate:
            why = "the burn-rate law gives no burn rate above zero at " + fixed_decimals(march.end_pressure / 1e6, 3) + " MPa";
            break;
        case MarchEnd::no_fastest_rate: why = "no station burned at a rate above zero"; break;
    }
    return "The prediction stopped at " + fixed_decimals(march.end_t, 3) + " s before burnout (" + why +
           "), so its burn time and total impulse fall short of the whole burn.";
}

// Each note has its own condition, and the order of the blocks is the order the user reads them
// in. `summary` must already hold the caution stations and the final pass count.
std::vector<std::string> prediction_cautions(const Motor& motor, const MethodDescriptor& descriptor,
                                             const PredictionSettings& settings, const MarchRecord& march,
                                             const PredictionSummary& summary, bool has_notice,
                                             const InputSources& sources, size_t station_count) {
    const Propellant& prop = motor.propellant;
    std::vector<std::string> notes;
    if (std::string early = early_end_note(march); !early.empty()) notes.push_back(std::move(early));
    if (summary.max_passes >= settings.pass_limit)
        notes.push_back("The flux and the erosive ratio did not settle within " + std::to_string(settings.pass_limit) +
                        " passes at every step, so the prediction is the last state reached rather than a converged "
                        "one.");
    if (!summary.caution_stations.empty())
        notes.push_back(std::to_string(summary.caution_stations.size()) + " of " + std::to_string(station_count) +
                        " stations passed " + fixed_decimals(settings.caution_flux, 0) +
                        " kg/(m2 s), where erosive burning is expected.");
    if (!prop.tabs.empty() && summary.peak_pressure > prop.tabs.front().max_pressure)
        notes.push_back("The prediction reaches " + fixed_decimals(summary.peak_pressure / 1e6, 1) + " MPa, above the " +
                        fixed_decimals(prop.tabs.front().max_pressure / 1e6, 1) +
                        " MPa the burn-rate law was fitted over, so the base rate there is an extrapolation.");
    // Without a head-to-aft drop there is no figure to qualify, so the note is left out.
    if (summary.peak_dp_head_to_aft)
        notes.push_back("The head-to-aft pressure difference shown is the momentum pressure drop alone, " +
                        fixed_decimals(*summary.peak_dp_head_to_aft / 1e6, 3) +
                        " MPa at its largest. Friction is not in it, so the real gap is bigger, and it is not coupled "
                        "back into the burn: every station is still burned at one chamber pressure. Treat it as an "
                        "estimate to compare an aft transducer against, not as a prediction.");
    // A notice, whether recorded or the fictitious-data one, takes the place of this note.
    if (!has_notice && !sources.unsourced.empty()) {
        const bool one = sources.unsourced.size() == 1;
        notes.push_back("No source is recorded for " + joined(sources.unsourced) +
                        ", so the prediction can be no more trusted than " + (one ? "that value" : "those values") +
                        ". Record where " + (one ? "it" : "they") + " came from in Ombrant.");
    }
    if (!descriptor.verification.citation_checked)
        notes.push_back(std::string(descriptor.code) +
                        "'s citation has not been compared with its paper, so the method is unverified in Ketterly.");
    return notes;
}

}  // namespace

// The peaks are worked out once and serve both the burn figures and the erosive peaks copied
// below.
PredictionSummary summarize_steps(const std::vector<PredictionStep>& steps) {
    PredictionSummary s;
    const StepPeaks peaks = step_peaks(steps);
    set_burn_figures(s, steps, peaks, burn_headline(steps));
    s.peak_eps = peaks.eps;
    s.peak_eps_z = peaks.eps_z;
    s.peak_eps_t = peaks.eps_t;
    s.peak_dp_head_to_aft = peaks.dp_head_to_aft;
    s.peak_dp_t = peaks.dp_t;
    s.max_passes = peaks.passes;
    return s;
}

// `baseline_run.map` must not be null, and its slices must be the stations the march used, since
// caution flags and snapshots are matched to them by index. `march` is taken by value so its
// vectors can be moved out.
PredictionResult assemble_prediction(const Motor& motor, const MotorRun& baseline_run, const MethodDescriptor& descriptor,
                                     const PredictionSettings& settings, MarchRecord march) {
    const BurnMap& map = *baseline_run.map;
    PredictionResult r;
    r.method = std::string(descriptor.code);
    r.method_version = std::string(descriptor.version);
    // From here on read r.snapshots and r.steps; the vectors in `march` have been moved from,
    // while its other members stay usable.
    r.snapshots = thin_to(std::move(march.snapshots), kSnapshotsPerStride);
    r.steps = std::move(march.steps);
    r.stations.reserve(map.slices.size());
    // A slice starting at 0.10 m with a length of 0.02 m gives a station at 0.12 m.
    for (const auto& s : map.slices) r.stations.push_back(s.z_start + s.slice_length);

    r.summary = summarize_steps(r.steps);
    r.summary.throat_d_end = march.throat_d_end;
    // Keeps the larger count: 5 from the steps and 8 from the march give 8. The pass-limit caution
    // tests this value.
    r.summary.max_passes = std::max(r.summary.max_passes, march.max_passes);
    // Turns flags into ascending station indices: {0, 1, 1} becomes {1, 2}.
    for (size_t i = 0; i < march.caution.size(); ++i)
        if (march.caution[i]) r.summary.caution_stations.push_back(static_cast<uint32_t>(i));

    const double d0 = baseline_run.throat.diameter;
    const SimResult& baseline = baseline_run.result;
    r.baseline = baseline.summary;
    r.baseline_curve.reserve(baseline.steps.size());
    // Time and web pairs for the baseline's liner times, kept apart because the curve points carry
    // no web.
    std::vector<std::pair<double, double>> baseline_webs;
    baseline_webs.reserve(baseline.steps.size());
    for (const SimStep& step : baseline.steps) {
        r.baseline_curve.push_back({step.t, step.pressure, step.thrust});
        baseline_webs.emplace_back(step.t, step.web);
    }

    const Propellant& prop = motor.propellant;
    const InputSources sources = input_sources(prop, descriptor, settings.field_facts);
    r.provenance_floor = sources.floor;
    // A notice on the propellant wins, and a blank one counts as none. Otherwise the worst known
    // kind decides, so an input lacking a provenance cannot mask a synthetic or fictitious one.
    if (prop.notice && !is_blank(*prop.notice)) {
        r.notice = *prop.notice;
    } else if (sources.worst_known && (*sources.worst_known == ProvenanceKind::synthetic ||
                                       *sources.worst_known == ProvenanceKind::fictitious)) {
        r.notice = "FICTITIOUS TEST DATA: not measured, not for motor design or flight.";
    }
    // The nozzle speaks first, as it does on the standard simulation.
    r.cautions = nozzle_warnings(motor, burn_headline(r.steps), d0, march.exit_capped);
    for (std::string& note : prediction_cautions(motor, descriptor, settings, march, r.summary, r.notice.has_value(),
                                                 sources, map.slices.size()))
        r.cautions.push_back(std::move(note));

    // The touch webs take a cross-section per station: work them out once for both.
    const StationWebs webs = station_webs(motor.grains, map.slices);
    // Like the webs, the end faces come from the design and its slices alone, so the prediction
    // and the baseline can share them.
    const auto faces = station_end_exposure(motor, map.slices);
    // In the prediction each station burns at its own rate, so the crossing time is looked up per
    // station in the thinned snapshots.
    r.liner = liner_exposure(
        webs, faces,
        [&r](size_t station, double web) { return snapshot_web_crossing_time(r.snapshots, station, web); },
        r.summary.burn_time);
    // The baseline has one web per step for the whole motor, so the station index is ignored.
    r.liner_baseline = liner_exposure(
        webs, faces, [&baseline_webs](size_t, double web) { return web_crossing_time(baseline_webs, web); },
        r.baseline.burn_time);
    return r;
}

}  // namespace ketterly
