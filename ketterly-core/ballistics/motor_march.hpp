#pragma once
// The one march every run of a motor takes: a lumped chamber advanced step by
// step through the burn map, each station burning at its own ratio times the
// propellant's base rate. The standard simulation is the march with the base
// law, whose ratio is 1 everywhere; an erosive prediction is the march with
// its method, repeating pressure, base rate, flux and ratio within a step
// until the ratios settle. Nozzle, throat erosion, the pressure floor and the
// end of the burn are the same code for both.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ballistics/march_limits.hpp"
#include "ballistics/mass_flux_profile.hpp"
#include "ballistics/sim_result.hpp"
#include "ballistics/throat_sizing.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"
#include "erosive/erosive_model.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

// How the stations' rates relate to the base rate. The defaults are the base
// law: no erosion.
struct MarchRates {
    const ErosiveModel* model = nullptr;  // null, or the base law itself: every ratio is 1
    const ModelInputs* inputs = nullptr;  // required with any other model
    const ParamValues* params = nullptr;  // required with any other model
    double port_length = 0.0;             // m, read by models that need it
    double settle_tolerance = kSettleTolerance;
    unsigned pass_limit = kPassLimit;
    const CancelToken* stop = nullptr;  // a stop ends the march between steps with kRunStoppedText
};

// Why the march left its step loop. The first two are the ends of a burn;
// the others cut it short.
enum class MarchEnd { burnout, end_of_burn, step_limit, no_base_rate, no_fastest_rate };

// The march reports each step as the run keeps it.
using MarchStep = SimStep;

// What the march holds of every station while it reports one step.
struct MarchStations {
    const FluxProfile& profile;
    const std::vector<double>& eps;
    const std::vector<double>& rate;        // m/s
    const std::vector<double>& start_web;   // m burned at the start of the step
    const std::vector<double>& middle_web;  // m burned at the middle of the step
};

using MarchObserver = std::function<void(const MarchStep&, const MarchStations&)>;

struct MarchOutcome {
    std::vector<MarchStep> steps;
    MarchEnd end = MarchEnd::burnout;
    double end_t = 0.0;         // s, when the march ended
    double end_pressure = 0.0;  // Pa, of the step it could not take
    size_t step_limit = 0;
    double throat_d_end = 0.0;  // m
    bool exit_capped = false;   // the throat eroded to the size of the exit
    unsigned max_passes = 0;
    double propellant_mass = 0.0;  // kg in the map
};

// Why a motor cannot be marched at all: a propellant without a burn-rate
// range, or a map without web steps; none when it can.
std::optional<std::string> unmarchable(const Motor& motor, const BurnMap& map);

// Marches a validated motor over its burn map from throat diameter `throat_d`,
// growing by `growth`. `observe`, when set, sees every step with its stations
// before the next one. Refuses what `unmarchable` refuses; with a model other
// than the base law, also a ratio the model cannot give and a pressure that
// runs away.
Result<MarchOutcome> march_motor(const Motor& motor, const BurnMap& map, double throat_d, ThroatGrowth growth,
                                 const MarchRates& rates, const MarchObserver& observe = {});

// How many marches this thread has begun, the throat-erosion fit's included:
// lets a test hold a command to the runs its answer needs.
size_t marches_on_this_thread();

// The headline figures of a burn as a motor is certified: the burn time runs
// while the thrust is above 5 % of its peak, and the average thrust and
// pressure are taken over it; the total impulse is the whole curve's. Every
// result that reports a burn takes its figures from here.
struct BurnHeadline {
    double burn_time = 0.0;      // s
    double total_impulse = 0.0;  // N s
    double avg_thrust = 0.0;     // N
    double avg_pressure = 0.0;   // Pa
    double peak_thrust = 0.0;    // N
    double peak_pressure = 0.0;  // Pa
    std::string designation;
};

// The nozzle's warnings on a burn with these figures from throat `d0`: flow
// separation, an exit smaller than the throat, a throat eroded to the exit.
std::vector<std::string> nozzle_warnings(const Motor& motor, const BurnHeadline& headline, double d0,
                                         bool exit_capped);

// Steps are anything with `t` (middle), `dt`, `thrust` and `pressure`.
template <class Step>
BurnHeadline burn_headline(const std::vector<Step>& steps);

// The window of a step curve above 5 % of `peak_thrust`, the crossings placed
// by straight lines between step middles. All 0 without positive thrust.
inline constexpr double kActionThrustShare = 0.05;
struct ActionWindow {
    double start = 0.0;              // s
    double end = 0.0;                // s
    double impulse = 0.0;            // N*s delivered between start and end
    double pressure_integral = 0.0;  // Pa*s between start and end
};
template <class Step>
ActionWindow action_window(const std::vector<Step>& steps, double peak_thrust);

// ---- templates ----

namespace march_detail {

// The step curve's integral of `value` over [from, to]: each step holds its
// value for its whole duration.
template <class Step, class Value>
double step_integral(const std::vector<Step>& steps, double from, double to, Value value) {
    double sum = 0.0, start = 0.0;
    for (const auto& step : steps) {
        const double end = start + step.dt;
        const double overlap = std::min(end, to) - std::max(start, from);
        if (overlap > 0.0) sum += overlap * value(step);
        start = end;
    }
    return sum;
}

// Time at which the thrust passes `level` between the middles of steps a and b.
template <class Step>
double crossing_time(const Step& a, const Step& b, double level) {
    return a.t + (level - a.thrust) / (b.thrust - a.thrust) * (b.t - a.t);
}

}  // namespace march_detail

template <class Step>
ActionWindow action_window(const std::vector<Step>& steps, double peak_thrust) {
    using namespace march_detail;
    const double level = kActionThrustShare * peak_thrust;
    size_t first = steps.size(), last = steps.size();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!(steps[i].thrust > level)) continue;
        if (first == steps.size()) first = i;
        last = i;
    }
    if (!(peak_thrust > 0.0) || first == steps.size()) return {};
    ActionWindow w;
    // Before the first step's middle and after the last one's the thrust is
    // taken as level; between middles it runs straight from one to the next.
    w.start = first == 0 ? 0.0 : crossing_time(steps[first - 1], steps[first], level);
    w.end = steps[last].t + steps[last].dt / 2.0;
    if (last + 1 < steps.size()) w.end = crossing_time(steps[last], steps[last + 1], level);
    w.impulse = step_integral(steps, w.start, w.end, [](const Step& s) { return s.thrust; });
    w.pressure_integral = step_integral(steps, w.start, w.end, [](const Step& s) { return s.pressure; });
    return w;
}

template <class Step>
BurnHeadline burn_headline(const std::vector<Step>& steps) {
    BurnHeadline h;
    for (const auto& step : steps) {
        h.total_impulse += step.dt * step.thrust;
        if (step.thrust > h.peak_thrust) h.peak_thrust = step.thrust;
        if (step.pressure > h.peak_pressure) h.peak_pressure = step.pressure;
    }
    const ActionWindow action = action_window(steps, h.peak_thrust);
    h.burn_time = action.end - action.start;
    if (h.burn_time > 0.0) {
        h.avg_thrust = action.impulse / h.burn_time;
        h.avg_pressure = action.pressure_integral / h.burn_time;
    }
    h.designation = motor_designation(h.total_impulse, h.avg_thrust);
    return h;
}

}  // namespace ketterly
