#pragma once
// What a design study aims for: the metrics read off an evaluated design, the
// goal that scores it, and the burn model that evaluates it.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// The ordinal is fixed: it is the order of the names in refusals.
enum class Metric : uint8_t {
    total_impulse,
    avg_thrust,
    peak_thrust,
    start_thrust,
    burn_time,
    peak_pressure,
    avg_pressure,
    peak_flux,
    propellant_mass,
    volume_loading,
    isp,
    initial_kn,
    peak_kn,
    port_throat,
    peak_to_average,
    peak_erosive_ratio,
    throat_diameter,
    stack_length,
};

std::string_view metric_text(Metric metric);

// A metric name, or a one-member object whose key is the name and whose value
// is null. Names are matched exactly.
Result<Metric> read_metric_arg(const Json& v);

// The goals a page offers: eight named ones, each standing for a general goal
// on a fixed metric, and the five general goals themselves.
enum class ObjectiveKind : uint8_t {
    max_impulse,
    max_propellant,
    min_peak_flux,
    most_neutral,
    target_impulse,
    max_burn_time,
    target_burn_time,
    target_peak_flux,
    maximize,
    minimize,
    closest,
    up_to,
    match_curve,
};

using CurvePoint = std::array<double, 2>;  // time s, thrust N

struct Objective {
    ObjectiveKind kind = ObjectiveKind::max_impulse;
    Metric metric = Metric::total_impulse;  // maximize, minimize, closest, up_to
    double value = 0.0;                     // the target kinds, closest, up_to
    std::vector<CurvePoint> curve;          // match_curve

    bool operator==(const Objective&) const = default;
};

// An object {"kind", "value"} or a two-element array [kind, value].
Result<Objective> read_study_objective(const Json& v);

enum class StudyModel : uint8_t { standard, erosive, standard_then_erosive };

Result<StudyModel> read_study_model(const Json& v);

enum class GoalKind : uint8_t { maximize, minimize, closest, up_to, match_curve };

struct GeneralGoal {
    GoalKind kind = GoalKind::maximize;
    Metric metric = Metric::total_impulse;
    double value = 0.0;
    std::vector<CurvePoint> curve;

    bool operator==(const GeneralGoal&) const = default;
};

GeneralGoal general(const Objective& objective);

}  // namespace ketterly
