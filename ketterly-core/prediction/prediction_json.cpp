/*
 * Appends a prediction result to one growing string, member by member, so the order of the calls
 * is the order of the members. Helpers for snapshots, the summary and baseline points write their
 * own braces, while the field helpers put in names and separators, which is why no comma is
 * written here. The baseline summary takes another way: it is written by its own function and then
 * turned into compact text.
 */
#include "prediction/prediction_json.hpp"

#include "json/compact_text.hpp"
#include "liner/liner_json.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {

namespace {

// An absent value leaves not even its name behind, unlike append_text_or_null, which keeps the
// member.
void append_optional_field(std::string& out, std::string_view name, const std::optional<double>& value) {
    if (value) append_number_field(out, name, *value);
}

// Counts go through std::to_string and so have no decimal point.
void append_unsigned_field(std::string& out, std::string_view name, uint64_t value) {
    open_field(out, name);
    out += std::to_string(value);
}

// The name is written before the value is looked at, so the member is present either way.
void append_text_or_null(std::string& out, std::string_view name, const std::optional<std::string>& text) {
    open_field(out, name);
    if (text)
        append_json_string(out, *text);
    else
        out += "null";
}

// A list with no entries is still written, as [], so a snapshot has the same seven members
// whatever was filled in.
void append_snapshot(std::string& out, const PredictionSnapshot& s) {
    out += '{';
    append_number_field(out, "t", s.t);
    append_f32_list_field(out, "flux", s.flux);
    append_f32_list_field(out, "eps", s.eps);
    append_f32_list_field(out, "d_h", s.d_h);
    append_f32_list_field(out, "port_d", s.port_d);
    append_f32_list_field(out, "rate", s.rate);
    append_f32_list_field(out, "web", s.web);
    out += '}';
}

void append_summary(std::string& out, const PredictionSummary& s) {
    out += '{';
    open_field(out, "designation");
    append_json_string(out, s.designation);
    append_number_field(out, "burn_time", s.burn_time);
    append_number_field(out, "total_impulse", s.total_impulse);
    append_number_field(out, "avg_thrust", s.avg_thrust);
    append_number_field(out, "peak_thrust", s.peak_thrust);
    append_number_field(out, "peak_pressure", s.peak_pressure);
    append_number_field(out, "avg_pressure", s.avg_pressure);
    append_number_field(out, "throat_d_end", s.throat_d_end);
    append_number_field(out, "initial_kn", s.initial_kn);
    append_number_field(out, "peak_kn", s.peak_kn);
    append_number_field(out, "peak_flux", s.peak_flux);
    append_number_field(out, "peak_flux_z", s.peak_flux_z);
    append_number_field(out, "peak_flux_t", s.peak_flux_t);
    append_number_field(out, "peak_eps", s.peak_eps);
    append_number_field(out, "peak_eps_z", s.peak_eps_z);
    append_number_field(out, "peak_eps_t", s.peak_eps_t);
    // May be left out, while peak_dp_t below is written regardless; a reader has to look for the
    // drop before using its time.
    append_optional_field(out, "peak_dp_head_to_aft", s.peak_dp_head_to_aft);
    append_number_field(out, "peak_dp_t", s.peak_dp_t);
    append_list_field(out, "caution_stations", s.caution_stations,
                      [](std::string& o, uint32_t i) { o += std::to_string(i); });
    append_unsigned_field(out, "max_passes", s.max_passes);
    out += '}';
}

void append_baseline_point(std::string& out, const BaselinePoint& p) {
    out += '{';
    append_number_field(out, "t", p.t);
    append_number_field(out, "pressure", p.pressure);
    append_number_field(out, "thrust", p.thrust);
    out += '}';
}

}  // namespace

std::string prediction_json_text(const PredictionResult& r) {
    std::string out;
    // An estimate that saves repeated reallocation, not a limit: 1000 steps with 50 snapshots of
    // 20 stations reserve 4096 + 400000 + 80000 = 484096 bytes, and longer text still grows the
    // string.
    out.reserve(4096 + 400 * r.steps.size() + 80 * r.stations.size() * r.snapshots.size());
    out += '{';
    open_field(out, "method");
    append_json_string(out, r.method);
    open_field(out, "method_version");
    append_json_string(out, r.method_version);
    append_steps_field(out, "steps", r.steps, StepForm::prediction);
    append_list_field(out, "snapshots", r.snapshots, append_snapshot);
    append_list_field(out, "stations", r.stations, [](std::string& o, double z) { append_json_number(o, z); });
    open_field(out, "summary");
    append_summary(out, r.summary);
    open_field(out, "baseline");
    out += to_compact(write_sim_summary(r.baseline));
    append_list_field(out, "baseline_curve", r.baseline_curve, append_baseline_point);
    // The kind is dereferenced only when there is a floor. Naming std::optional<std::string> in
    // the first branch gives the conditional a type that std::nullopt can convert to.
    append_text_or_null(out, "provenance_floor",
                        r.provenance_floor ? std::optional<std::string>(provenance_kind_text(*r.provenance_floor))
                                           : std::nullopt);
    append_text_or_null(out, "notice", r.notice);
    append_list_field(out, "cautions", r.cautions, append_json_string);
    open_field(out, "liner");
    append_liner_exposure(out, r.liner);
    // Goes through the same writer as the method's liner, so both objects keep the same form.
    open_field(out, "liner_baseline");
    append_liner_exposure(out, r.liner_baseline);
    out += '}';
    return out;
}

}  // namespace ketterly
