#pragma once
// The three built-in reference test motors for characterising a propellant,
// as sizing rules rather than drawings, and the registry document that
// publishes them, with the rule and the default hardware, to the family.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "prediction/prediction_settings.hpp"
#include "support/result.hpp"

namespace ketterly {

// What a firing of a reference motor (and a test plan) is for.
enum class FiringPurpose { base_rate, erosive_characterization };

std::string_view firing_purpose_text(FiringPurpose purpose);

struct ReferenceDesign {
    std::string_view id;
    FiringPurpose purpose;
    std::string_view name;
    double core_d_m;  // at the reference grain outside diameter; scales with the user's
    unsigned segments;
    std::vector<std::string_view> taps;  // head end first
    unsigned nozzles;
    std::string_view rule;
    std::string_view why;
};

// Grain outside diameter at which core_d_m is quoted, m.
inline constexpr double kReferenceOdM = 0.05;
// A reference nozzle whose aft mass flux is above kCautionFlux, the
// predictions' own caution flux, is flagged.

// REF-BATES-50, REF-EB-50-HI, REF-EB-50-MID, in this order.
std::span<const ReferenceDesign> reference_designs();

// Exact, case-sensitive match of the whole id.
Result<const ReferenceDesign*> reference_design_by_id(std::string_view id);

// A design's summary: id, purpose, name, core_d_m, segments, taps, nozzles,
// rule, why, in this order; the registry document and the page's list of
// designs both write it.
OrderedJson reference_design_json(const ReferenceDesign& design);

// The placeholder hardware profile (every value a guess, `placeholder` true),
// in the profile's member order.
OrderedJson placeholder_hardware_json();

// The document eb-reference-motors.json ("brennock.eb-reference-motors",
// version 1): indented JSON ending in a line feed. Constant for a release.
std::string write_reference_registry();

}  // namespace ketterly
