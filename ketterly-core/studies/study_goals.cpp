/*
 * Turns JSON into study goals, metrics and burn models, and reduces the many goal kinds to the few
 * general ones. Name tables drive the reading: a name is looked up in its table, and an unknown
 * one is refused with the list of names. A goal is read in two steps into one Objective, first its
 * kind and then its data, because the kind decides what shape the data must have. The first
 * failure ends the reading and its error is handed back to the caller. general() works on an
 * Objective that is already filled and has no failure to report.
 */
#include "studies/study_goals.hpp"

#include <utility>

#include "json/record.hpp"

namespace ketterly {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Reading and writing a metric both go through this table, so a metric without a row could not be
// read by name.
const std::vector<std::pair<std::string_view, Metric>>& metric_names() {
    static const std::vector<std::pair<std::string_view, Metric>> names{
        {"total_impulse", Metric::total_impulse},
        {"avg_thrust", Metric::avg_thrust},
        {"peak_thrust", Metric::peak_thrust},
        {"start_thrust", Metric::start_thrust},
        {"burn_time", Metric::burn_time},
        {"peak_pressure", Metric::peak_pressure},
        {"avg_pressure", Metric::avg_pressure},
        {"peak_flux", Metric::peak_flux},
        {"propellant_mass", Metric::propellant_mass},
        {"volume_loading", Metric::volume_loading},
        {"isp", Metric::isp},
        {"initial_kn", Metric::initial_kn},
        {"peak_kn", Metric::peak_kn},
        {"port_throat", Metric::port_throat},
        {"peak_to_average", Metric::peak_to_average},
        {"peak_erosive_ratio", Metric::peak_erosive_ratio},
        {"throat_diameter", Metric::throat_diameter},
        {"stack_length", Metric::stack_length},
    };
    return names;
}

// The refusal text lists these names in row order. A new kind needs a row here, a branch in
// read_goal_data and in general(), and a case in unit_variant_name if it carries no data.
const std::vector<std::pair<std::string_view, ObjectiveKind>>& objective_kind_names() {
    static const std::vector<std::pair<std::string_view, ObjectiveKind>> names{
        {"max_impulse", ObjectiveKind::max_impulse},
        {"max_propellant", ObjectiveKind::max_propellant},
        {"min_peak_flux", ObjectiveKind::min_peak_flux},
        {"most_neutral", ObjectiveKind::most_neutral},
        {"target_impulse", ObjectiveKind::target_impulse},
        {"max_burn_time", ObjectiveKind::max_burn_time},
        {"target_burn_time", ObjectiveKind::target_burn_time},
        {"target_peak_flux", ObjectiveKind::target_peak_flux},
        {"maximize", ObjectiveKind::maximize},
        {"minimize", ObjectiveKind::minimize},
        {"closest", ObjectiveKind::closest},
        {"up_to", ObjectiveKind::up_to},
        {"match_curve", ObjectiveKind::match_curve},
    };
    return names;
}

const std::vector<std::pair<std::string_view, StudyModel>>& model_names() {
    static const std::vector<std::pair<std::string_view, StudyModel>> names{
        {"standard", StudyModel::standard},
        {"erosive", StudyModel::erosive},
        {"standard_then_erosive", StudyModel::standard_then_erosive},
    };
    return names;
}

// The variant names of the goals that carry no data, as refusals name them.
std::string_view unit_variant_name(ObjectiveKind kind) {
    switch (kind) {
        case ObjectiveKind::max_impulse: return "MaxImpulse";
        case ObjectiveKind::max_propellant: return "MaxPropellant";
        case ObjectiveKind::min_peak_flux: return "MinPeakFlux";
        case ObjectiveKind::most_neutral: return "MostNeutral";
        case ObjectiveKind::max_burn_time: return "MaxBurnTime";
        // The empty name marks a kind that carries data, and carries_data relies on it. A kind
        // without data that had no case above would be asked for a value.
        default: return "";
    }
}

bool carries_data(ObjectiveKind kind) { return unit_variant_name(kind).empty(); }

// The `{metric, value}` data of closest and up_to.
Status read_metric_value(const Json& v, std::string_view variant, Objective& out) {
    // Only the object form is accepted; a list such as ["isp", 3] is refused before its elements
    // are looked at.
    if (!v.is_object()) return invalid_type(v, "struct variant Objective::" + std::string(variant));
    bool has_metric = false;
    bool has_value = false;
    // Members come in name order, so a bad metric is reported before a bad value, whichever was
    // written first. Other keys are skipped.
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "metric") {
            auto m = read_metric_arg(it.value());
            if (!m) return std::move(m).take_error();
            out.metric = *m;
            has_metric = true;
        } else if (it.key() == "value") {
            auto x = read_f64(it.value());
            if (!x) return std::move(x).take_error();
            out.value = *x;
            has_value = true;
        }
    }
    // Tested after the loop and metric first, so {} is refused for its metric.
    if (!has_metric) return missing_field("metric");
    if (!has_value) return missing_field("value");
    return {};
}

// The data of a goal whose kind is known.
Status read_goal_data(const Json& v, Objective& out) {
    // The kind must be set before the call, since it picks the reader. Only the fields that belong
    // to that kind are written; the others keep what they held.
    switch (out.kind) {
        case ObjectiveKind::target_impulse:
        case ObjectiveKind::target_burn_time:
        case ObjectiveKind::target_peak_flux: {
            auto x = read_f64(v);
            if (!x) return std::move(x).take_error();
            out.value = *x;
            return {};
        }
        case ObjectiveKind::maximize:
        case ObjectiveKind::minimize: {
            auto m = read_metric_arg(v);
            if (!m) return std::move(m).take_error();
            out.metric = *m;
            return {};
        }
        case ObjectiveKind::closest: return read_metric_value(v, "Closest", out);
        case ObjectiveKind::up_to: return read_metric_value(v, "UpTo", out);
        case ObjectiveKind::match_curve: {
            // Points keep the order they were written in, with no sorting by time, and an empty
            // list is accepted. Each point must have exactly two numbers.
            auto curve = list_reader(read_number_pair)(v);
            if (!curve) return std::move(curve).take_error();
            out.curve = std::move(*curve);
            return {};
        }
        default:
            // The kinds without data end up here. Null counts as no data, while 0 is refused with
            // the variant name of the kind.
            if (!v.is_null()) return invalid_type(v, "unit variant Objective::" + std::string(unit_variant_name(out.kind)));
            return {};
    }
}

Result<ObjectiveKind> read_objective_kind(const Json& v) { return read_variant(v, objective_kind_names()); }

}  // namespace

std::string_view metric_text(Metric metric) { return choice_text(metric_names(), metric, metric); }

Result<Metric> read_metric_arg(const Json& v) { return read_variant(v, metric_names()); }

Result<StudyModel> read_study_model(const Json& v) { return read_variant(v, model_names()); }

Result<Objective> read_study_objective(const Json& v) {
    Objective out;
    if (v.is_object()) {
        // Members come in name order, so "kind" is known before "value".
        bool has_kind = false;
        bool has_value = false;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "kind") {
                auto kind = read_objective_kind(it.value());
                if (!kind) return std::move(kind).take_error();
                out.kind = *kind;
                has_kind = true;
            } else if (it.key() == "value") {
                has_value = true;
                // With members in name order, this happens only when there is no kind at all. The
                // data cannot be read without one, so it is passed over and the check after the
                // loop reports the missing kind.
                if (!has_kind) continue;
                auto st = read_goal_data(it.value(), out);
                if (!st) return std::move(st).take_error();
            }
        }
        if (!has_kind) return missing_field("kind");
        // A goal without data may leave the value out, so {"kind":"max_impulse"} is complete but
        // {"kind":"target_impulse"} is not.
        if (!has_value && carries_data(out.kind)) return missing_field("value");
        return out;
    }
    if (v.is_array()) {
        if (v.empty()) return invalid_length(0, "adjacently tagged enum Objective");
        // Stricter than the object form, where the kind may also be written as
        // {"min_peak_flux":null}.
        if (!v[0].is_string()) return invalid_type(v[0], "variant identifier");
        auto kind = read_objective_kind(v[0]);
        if (!kind) return std::move(kind).take_error();
        out.kind = *kind;
        // Tested after the kind, so ["nope"] is refused for its name and ["max_impulse"] for its
        // length. Here even a goal without data needs its second element, as null.
        if (v.size() < 2) return invalid_length(v.size(), "adjacently tagged enum Objective");
        auto st = read_goal_data(v[1], out);
        if (!st) return std::move(st).take_error();
        // Extra elements are reported last, so bad data in the second element is named first.
        if (v.size() > 2) return invalid_length(v.size(), "fewer elements in array");
        return out;
    }
    return invalid_type(v, "adjacently tagged enum Objective");
}

// Fields the kind does not use are dropped: a target_impulse holding metric isp and value 160
// becomes closest to a total_impulse of 160.
GeneralGoal general(const Objective& o) {
    switch (o.kind) {
        case ObjectiveKind::max_impulse: return {GoalKind::maximize, Metric::total_impulse, 0.0, {}};
        case ObjectiveKind::max_propellant: return {GoalKind::maximize, Metric::propellant_mass, 0.0, {}};
        case ObjectiveKind::min_peak_flux: return {GoalKind::minimize, Metric::peak_flux, 0.0, {}};
        case ObjectiveKind::most_neutral: return {GoalKind::minimize, Metric::peak_to_average, 0.0, {}};
        case ObjectiveKind::target_impulse: return {GoalKind::closest, Metric::total_impulse, o.value, {}};
        case ObjectiveKind::max_burn_time: return {GoalKind::maximize, Metric::burn_time, 0.0, {}};
        case ObjectiveKind::target_burn_time: return {GoalKind::closest, Metric::burn_time, o.value, {}};
        // Unlike the impulse and burn time targets, this one becomes up_to and not closest.
        case ObjectiveKind::target_peak_flux: return {GoalKind::up_to, Metric::peak_flux, o.value, {}};
        case ObjectiveKind::maximize: return {GoalKind::maximize, o.metric, 0.0, {}};
        case ObjectiveKind::minimize: return {GoalKind::minimize, o.metric, 0.0, {}};
        case ObjectiveKind::closest: return {GoalKind::closest, o.metric, o.value, {}};
        case ObjectiveKind::up_to: return {GoalKind::up_to, o.metric, o.value, {}};
        case ObjectiveKind::match_curve: return {GoalKind::match_curve, Metric::total_impulse, 0.0, o.curve};
    }
    // The switch returns for all the named kinds, so only a number outside the enum gets here; it
    // yields the default goal, maximize total_impulse.
    return {};
}

}  // namespace ketterly
