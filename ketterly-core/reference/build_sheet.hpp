#pragma once
// The build sheet of a sized reference motor: the numbers a builder works to,
// in millimetres and grams, the throat drills, where the pressure taps go, the
// steps in words (in the page's units) and the safety lines. An answer only;
// never stored.
#include <string>
#include <vector>

#include "json/json.hpp"
#include "reference/sizing.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

struct BuildSheet {
    std::string design_id;
    FiringPurpose purpose = FiringPurpose::base_rate;
    std::string propellant;
    unsigned segments = 0;
    double segment_length_mm = 0.0;
    double grain_od_mm = 0.0;
    double core_mandrel_mm = 0.0;
    double segment_gap_mm = 0.0;
    double total_length_mm = 0.0;
    double expected_mass_g = 0.0;
    std::string inhibit;
    std::vector<double> throats_mm;
    std::vector<std::string> tap_positions;
    std::vector<std::string> steps;
    std::vector<std::string> safety;
};

// The numbers are the instance's times 1000, unrounded; only the texts round,
// and write their numbers in `units` (the throats in their drills' units).
BuildSheet build_sheet(const ReferenceInstance& instance, UnitSystem units = UnitSystem::si);

OrderedJson write_build_sheet(const BuildSheet& sheet);

}  // namespace ketterly
