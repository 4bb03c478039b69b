#pragma once
// The whole motor's mass and centre of mass through the burn, and the case
// hardware figures, as a flight motor carries them. Positions are metres
// forward from the motor's aft end (the nozzle exit) unless said otherwise.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "case_link/case_design.hpp"
#include "flight_export/mass_history.hpp"
#include "json/json.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

using HistoryPoint = std::pair<double, double>;  // time s, value
using History = std::vector<HistoryPoint>;

// Which of n points to keep, at most 100, the first and last always.
std::vector<size_t> downsample_indices(size_t n);

// (0, loaded) then each step's end with the burnout mass plus the propellant
// left, held between burnout and loaded; thinned; ends exactly at burnout.
History motor_mass_history(double loaded_mass, double propellant_mass, const std::vector<SimStep>& steps);

enum class GrainPlacement { stated, centred };

// Where the case puts the aft face of its grain space, from the same aft
// reference as its hardware centre of mass; none when it does not say.
std::optional<std::pair<GrainPlacement, double>> place_grain_space(const Interface& interface);

// One point per mass point: the propellant at `stack_aft + stack - z`, the
// rest of the motor at `hardware_cg`; the last point is `hardware_cg`.
History motor_cg(double burnout_mass, double hardware_cg, double stack_aft, double stack,
                 const std::vector<MassPoint>& mass_history);

bool times_not_increasing(const History& points);

// What the linked case gives the flight motor.
struct CaseMassProperties {
    Json case_object;                    // motor.case
    std::optional<History> cg_history;   // motor.cg_from_aft_m_vs_t; none is null
    std::vector<std::string> notes;      // for the document's notes
    std::vector<std::string> advisories; // for the user
};

// The case hardware figures and the centre of mass through the burn; the
// advisories give their lengths in `units`.
CaseMassProperties case_mass_properties(const CaseDesign& linked_case, double motor_length, double burnout_mass,
                                        double stack_length, const std::optional<std::vector<MassPoint>>& mass_history,
                                        UnitSystem units = UnitSystem::si);

}  // namespace ketterly
