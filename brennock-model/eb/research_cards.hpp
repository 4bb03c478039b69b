#pragma once
// Research model cards: the published erosive-burning models the page
// explains to the user, each with what it is, where it comes from, the kinds
// of input it needs, what it cannot do and whether Ketterly computes it.
// Fixed data; the cards' own words only, never text from a file.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace ketterly {

// What a research model needs, in the order of the eligibility rows. The
// first nine are the propellant's own characterization; the rest are inputs
// of the model itself.
enum class ResearchInput {
    burn_law,
    density,
    flame_temperature,
    gas_transport,
    gas_composition,
    gas_viscosity,
    ap_size_distribution,
    binder_identity,
    bonding_agent_status,
    surface_temperature,
    solid_specific_heat,
    initial_grain_temperature,
    model_constants,
    requirements_documented,
};

// Whether the published model needs an input or this program asks for it.
enum class RequirementBasis { published, project };

enum class CardStatus { documented_only, eps_implemented };

struct CitationRef {
    std::string_view citation;
    bool checked = false;  // compared with the paper itself
};

struct CardRequirement {
    ResearchInput input;
    RequirementBasis basis = RequirementBasis::published;
};

struct ResearchModelCard {
    std::string_view id;
    std::optional<std::string_view> code;  // the method registry's code, when one registers it
    std::string_view name, summary;
    std::span<const CitationRef> references;
    std::span<const std::string_view> input_categories;
    std::span<const CardRequirement> requirements;  // in the order of the eligibility rows
    std::span<const std::string_view> limitations;
    CardStatus status = CardStatus::documented_only;
};

// The four cards: Lenoir-Robillard, King, Mukunda-Paul, Ma et al. (2020).
std::span<const ResearchModelCard> research_model_cards();
// The card whose id is exactly `id` (case and spaces matter), or null.
const ResearchModelCard* research_model_card(std::string_view id);

std::string_view research_input_word(ResearchInput input);
// The words of the input's eligibility row: "Burn law (a and n)".
std::string_view research_input_label(ResearchInput input);
// True for the propellant's own characterization (burn law to bonding agent).
bool is_characterization(ResearchInput input);
std::string_view requirement_basis_word(RequirementBasis basis);
std::string_view card_status_word(CardStatus status);

// One card as the page receives it, members in the card's order.
OrderedJson write_research_model_card(const ResearchModelCard& card);
// Every card, in order, as one compact JSON array.
std::string write_research_model_cards();

}  // namespace ketterly
