/*
 * Turns a burn into propellant mass and centre of mass over time. Either simulation's result first
 * becomes a list of burn states, and those states are then looked up in the burn map's tables.
 * States and map must come from the same slicing, since webs, slices and tables are matched by
 * index.
 */
#include "flight_export/mass_history.hpp"

#include <algorithm>
#include <cmath>

namespace ketterly {

namespace {

// The table's burned volume at web w, straight between its entries and its
// last entry at or beyond its end.
double burned_volume(const std::vector<double>& table, double step, double w) {
    if (table.empty()) return 0.0;
    const double at = std::max(w / step, 0.0);
    // Written negated so that a web that is not a number also takes the last entry. A table of one
    // entry returns here too, which keeps table[i + 1] below in range.
    if (!(at < static_cast<double>(table.size() - 1))) return table.back();
    const auto i = static_cast<size_t>(std::floor(at));
    const double f = at - static_cast<double>(i);
    return table[i] + f * (table[i + 1] - table[i]);
}

}  // namespace

std::vector<MassPoint> propellant_mass_history(const std::vector<BurnState>& states, const BurnMap& map,
                                               double density) {
    std::vector<MassPoint> history;
    history.reserve(states.size());
    for (const BurnState& state : states) {
        // The history can therefore be shorter than the states, so pair its points by time and not
        // by index.
        if (state.webs.size() != map.slices.size()) continue;
        double mass = 0.0, moment = 0.0;
        for (size_t j = 0; j < map.slices.size(); ++j) {
            const BurnSlice& slice = map.slices[j];
            const double whole = slice.propellant_area * slice.slice_length;
            // The table's volume may come out slightly above area times length; the clamp keeps
            // the mass left from going negative.
            const double left = std::max(0.0, whole - burned_volume(map.tables[j], map.web_step, state.webs[j]));
            const double m = density * left;
            mass += m;
            // Each slice's propellant is taken to sit at the slice's middle, however far it has
            // burned.
            moment += m * (slice.z_start + slice.slice_length / 2.0);
        }
        history.push_back({state.t, mass, mass > 0.0 ? moment / mass : 0.0});
    }
    return history;
}

std::vector<BurnState> standard_burn_states(const SimResult& sim, const BurnMap& map) {
    const size_t sections = map.slices.size();
    std::vector<BurnState> states;
    states.reserve(sim.steps.size() + 1);
    states.push_back({0.0, std::vector<double>(sections, 0.0)});
    // A step's time is its middle and its web lies half a web step short of the end, so both move
    // on by half: t 0.05 s with dt 0.1 s gives a state at 0.1 s.
    for (const SimStep& step : sim.steps)
        states.push_back({step.t + step.dt / 2.0, std::vector<double>(sections, step.web + map.web_step / 2.0)});
    return states;
}

std::optional<std::vector<BurnState>> burn_states_from_prediction(const PredictionResult& prediction,
                                                                  size_t section_count) {
    std::vector<BurnState> states;
    for (const PredictionSnapshot& snap : prediction.snapshots) {
        if (snap.web.size() != section_count) return std::nullopt;
        // A snapshot's webs are those at the start of its step; its time is the step's middle.
        double t = snap.t;
        const double tolerance = std::max(std::abs(snap.t), 1.0) * 1e-12;
        const auto step = std::ranges::find_if(prediction.steps, [&](const PredictionStep& s) {
            return std::abs(s.t - snap.t) <= tolerance;
        });
        if (step != prediction.steps.end()) t = snap.t - step->dt / 2.0;
        t = std::max(t, 0.0);
        // Compared after the shift and the clamp, so two snapshots that both land on zero keep
        // only the first.
        if (!states.empty() && !(t > states.back().t)) continue;
        states.push_back({t, std::vector<double>(snap.web.begin(), snap.web.end())});
    }
    if (states.size() < 2) return std::nullopt;
    return states;
}

}  // namespace ketterly
