/*
 * Turns a finished prediction into the exchange document and then into JSON text. Control runs in
 * three stages: the builder copies and thins the data into a plain struct, the writer maps that
 * struct to JSON members, and the last function formats the text. Decisions about what is known
 * are made in the builder and stored as empty optionals, which the writer turns into absent
 * members instead of nulls. The headline figures come from the full run's summaries, not from the
 * thinned curves.
 */
#include "prediction/prediction_document.hpp"

#include <algorithm>

#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/provenance_json.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace {

// Written beside the curves when some step had an aft pressure, so a reader of the file learns
// what that figure leaves out.
constexpr const char* kAftPressureBasis =
    "momentum pressure drop only (friction not included), from a lumped-pressure simulation: a lower bound on the "
    "real head-to-aft gap, and an estimate rather than a prediction";

// Each note is several adjacent literals joined into one string. The parentheses mark where a note
// ends: if the comma between two notes were lost, the code would fail to compile instead of
// silently merging them.
constexpr const char* kNotes[] = {
    ("`baseline_curve` is the same motor with no erosive model at all. Anything defined relative to \"no erosion\" "
    "must be measured against it rather than against a horizontal line: on a progressive motor the no-erosion "
    "pressure climbs through the burn."),
    ("`steps` and `baseline_curve` DO NOT SHARE A TIME BASE, which is what `time_base: \"independent\"` says. Each "
    "march takes one step per web increment of its fastest station, and the eroding motor burns faster, so the two "
    "sets of times interleave and no index-aligned pair matches. Interpolate the baseline onto the time you want; do "
    "not subtract the arrays index-wise, and do not extrapolate past the baseline's own last sample, where the motor "
    "has stopped."),
    ("An erosive prediction is NOT the baseline with bigger numbers. Erosion spends the aft web first, so the aft end "
    "burns through while the head still holds propellant and the late climb in burning area never happens. The "
    "eroding peak can land BELOW the baseline peak even with a clear early hump above it."),
    ("The chamber pressure is lumped: one value for the whole motor. `p_aft_Pa` is a momentum-drop estimate, not part "
    "of the model."),
};

OrderedJson write_sample(const TracePoint& p) {
    OrderedJson o = OrderedJson::object();
    append_member(o, "t_s", p.t_s);
    append_member(o, "p_head_pa", p.p_head_pa);
    // A sample without an aft pressure has no such member, so readers must test for it. Baseline
    // samples are built without one.
    if (p.p_aft_pa) append_member(o, "p_aft_pa", *p.p_aft_pa);
    append_member(o, "f_n", p.f_n);
    return o;
}

std::optional<std::string> unless_empty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

PredictionDocument build_prediction_document(const Motor& motor, const PredictionResult& p, size_t points,
                                             std::string written_utc, bool identity_holds) {
    PredictionDocument d;
    d.method = p.method;
    d.method_version = p.method_version;
    const Propellant& prop = motor.propellant;
    d.propellant = unless_empty(prop.name);
    d.propellant_id = prop.id;
    d.motor = unless_empty(motor.name);
    // The id and revision go together or not at all, so an edited design is not presented under
    // the identity of its saved content.
    if (identity_holds) {
        d.motor_id = motor.id;
        d.motor_revision = motor.revision;
    }
    // A revision number means nothing without the id it counts for.
    if (prop.id) d.propellant_revision = prop.revision;
    d.written_utc = std::move(written_utc);

    std::vector<TracePoint> steps;
    steps.reserve(p.steps.size());
    for (const auto& s : p.steps) {
        steps.push_back({s.t, s.pressure, s.p_aft, s.thrust});
        // Gathered over the full list, before thinning can drop the steps that had a value. The
        // flag can therefore be true when no kept sample shows an aft pressure.
        d.has_aft_pressure = d.has_aft_pressure || s.p_aft.has_value();
    }
    std::vector<TracePoint> baseline;
    baseline.reserve(p.baseline_curve.size());
    for (const auto& b : p.baseline_curve) baseline.push_back({b.t, b.pressure, std::nullopt, b.thrust});
    // The floor guards direct callers: 0 would otherwise make the stride the whole length and
    // leave a single sample per curve.
    const size_t per = std::max<size_t>(points, 2);
    // The two curves get their own strides from their own lengths. With a target of 2000, a run of
    // 4000 steps keeps every second one while a baseline of 1500 stays whole, so equal indexes
    // need not mean equal times.
    d.steps = thin_to(std::move(steps), per);
    d.baseline_curve = thin_to(std::move(baseline), per);

    // Thinning may drop the sample at the peak or the last one, so these figures can differ from
    // what a reader would find by scanning the written curves.
    d.peak_pressure_pa = p.summary.peak_pressure;
    d.baseline_peak_pressure_pa = p.baseline.peak_pressure;
    d.peak_eps = p.summary.peak_eps;
    d.burn_time_s = p.summary.burn_time;
    d.baseline_burn_time_s = p.baseline.burn_time;
    d.provenance_floor = p.provenance_floor;
    d.notice = p.notice;
    d.cautions = p.cautions;
    return d;
}

OrderedJson write_prediction_document(const PredictionDocument& d) {
    OrderedJson o = OrderedJson::object();
    append_member(o, "format", "brennock.eb-prediction");
    // Readers identify the layout by this pair, so a change to the meaning or names of the members
    // below affects them too.
    append_member(o, "version", 1u);
    append_member(o, "generator", std::string(kGeneratorText));
    append_member(o, "method", d.method);
    append_member(o, "method_version", d.method_version);
    if (d.propellant) append_member(o, "propellant", *d.propellant);
    if (d.propellant_id) append_member(o, "propellant_id", *d.propellant_id);
    if (d.motor) append_member(o, "motor", *d.motor);
    if (d.motor_id) append_member(o, "motor_id", *d.motor_id);
    if (d.motor_revision) append_member(o, "motor_revision", *d.motor_revision);
    if (d.propellant_revision) append_member(o, "propellant_revision", *d.propellant_revision);
    // The suffix is added here, so a time text that already ended in Z would get two.
    append_member(o, "written_utc", d.written_utc + "Z");
    append_member(o, "steps", write_list(d.steps, write_sample));
    append_member(o, "baseline_curve", write_list(d.baseline_curve, write_sample));
    append_member(o, "time_base", "independent");
    if (d.has_aft_pressure) append_member(o, "aft_pressure_basis", kAftPressureBasis);
    append_member(o, "peak_pressure_pa", d.peak_pressure_pa);
    append_member(o, "baseline_peak_pressure_pa", d.baseline_peak_pressure_pa);
    append_member(o, "peak_eps", d.peak_eps);
    append_member(o, "burn_time_s", d.burn_time_s);
    append_member(o, "baseline_burn_time_s", d.baseline_burn_time_s);
    if (d.provenance_floor) append_member(o, "provenance_floor", std::string(provenance_kind_text(*d.provenance_floor)));
    if (d.notice) append_member(o, "notice", *d.notice);
    // Written even when empty, so a reader finds an array in either case. The notes below are the
    // same for every document.
    append_member(o, "cautions", OrderedJson(d.cautions));
    OrderedJson notes = OrderedJson::array();
    for (const char* note : kNotes) notes.push_back(note);
    append_member(o, "notes", std::move(notes));
    return o;
}

std::string prediction_document_file_text(const PredictionDocument& d) {
    return to_pretty(write_prediction_document(d)) + "\n";
}

}  // namespace ketterly
