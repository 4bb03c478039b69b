#pragma once
// The propellant's mass and centre of mass through the burn, as a flight
// motor carries them: read from the burn map's burned-volume tables at the
// webs the standard simulation or an erosive prediction reached.
#include <cstddef>
#include <optional>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "burn_map/burn_map.hpp"
#include "prediction/prediction_result.hpp"

namespace ketterly {

struct MassPoint {
    double t = 0.0;     // s
    double mass = 0.0;  // kg of propellant left
    double cg = 0.0;    // m from the head end of the grain stack; 0 when none is left

    bool operator==(const MassPoint&) const = default;
};

// A moment of the burn: one burned web per burn-map slice, head end first.
struct BurnState {
    double t = 0.0;            // s
    std::vector<double> webs;  // m

    bool operator==(const BurnState&) const = default;
};

// One point per state; a state with the wrong number of webs is passed over.
std::vector<MassPoint> propellant_mass_history(const std::vector<BurnState>& states, const BurnMap& map,
                                               double density);

// Unburned at time 0, then the end of every step of the standard
// simulation of `map`, the same web across the whole stack.
std::vector<BurnState> standard_burn_states(const SimResult& sim, const BurnMap& map);

// The prediction's kept snapshots as states at the start of their steps,
// strictly later each; none when a snapshot does not have `section_count`
// webs or fewer than two states remain.
std::optional<std::vector<BurnState>> burn_states_from_prediction(const PredictionResult& prediction,
                                                                  size_t section_count);

}  // namespace ketterly
