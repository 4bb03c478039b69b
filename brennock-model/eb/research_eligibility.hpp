#pragma once
// Research eligibility: input by input, whether a propellant carries what a
// research model needs, in the words the user sees and with what to do about
// it; then the firing evidence behind the burn law and whether Ketterly can
// compute the model now. Never fails: every gap of the propellant is a row.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "eb/research_cards.hpp"
#include "propellant/propellant.hpp"

namespace ketterly {

enum class CheckKind { satisfied, missing, invalid, caveat, info };

struct EligibilityRow {
    ResearchInput input;
    RequirementBasis basis = RequirementBasis::published;
    bool characterization = false;
    std::string_view label;
    CheckKind kind = CheckKind::satisfied;
    std::string message;  // empty when satisfied
};

enum class Availability { characterization_missing, model_inputs_missing, inputs_complete };

struct EligibilityFit {
    size_t firings = 0;
    size_t firings_with_flux = 0;
    std::optional<double> min_flux, max_flux;  // kg/(m2 s)
    std::optional<std::string> burn_law;       // the provenance's basis of the law
};

struct Eligibility {
    std::string model;  // the card's id
    Availability availability = Availability::inputs_complete;
    std::vector<EligibilityRow> checks;  // one per requirement of the card, in its order
    std::vector<std::string> cautions;
    EligibilityFit fit;
    bool can_compute = false;
};

Eligibility assess_research_eligibility(const ResearchModelCard& card, const Propellant& propellant);

// The row of the model's constants for a method code (none: no method chosen),
// from its requirement record's constant policies and the propellant's first
// erosive set of that method. Readiness of the method can feed it later.
EligibilityRow model_constants_row(std::optional<std::string_view> code, const Propellant& propellant);

// The grain temperature at firing the prediction would start from, and
// whether it came from the record (T_initial, then the active law's
// conditioning temperature) rather than the 298.15 K default.
struct GrainTemperature {
    double kelvin = 298.15;
    bool recorded = false;
};
GrainTemperature grain_temperature_at_firing(const Propellant& propellant);

std::string_view check_kind_word(CheckKind kind);
std::string_view availability_word(Availability availability);

// The answer as the page receives it: members in the record's order; a
// satisfied row's status holds only its kind.
OrderedJson write_eligibility_row(const EligibilityRow& row);
OrderedJson write_eligibility(const Eligibility& eligibility);

}  // namespace ketterly
