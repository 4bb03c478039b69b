/*
 * Holds four fixed model cards as compile-time tables and writes them as JSON for the page. Each
 * card is a row of spans over the small arrays defined before it, so no list is copied and the
 * text lives as long as the program. Lookup by id and the JSON writer walk the same `cards` array,
 * which makes its order the order of the output. A card's requirement rows also drive the
 * eligibility check, which takes its words from `input_words`. That table is indexed by the value
 * of ResearchInput, so table and enum have to change together.
 */
#include "eb/research_cards.hpp"

#include <array>

#include "json/write.hpp"

namespace ketterly {
namespace {

using I = ResearchInput;
// Short names for the requirement tables below. `published` is also the default basis of a
// CardRequirement, but the tables spell it out so that a `project` row stands out.
constexpr auto published = RequirementBasis::published;
constexpr auto project = RequirementBasis::project;

// ---- Lenoir-Robillard ---------------------------------------------------------

constexpr std::array<CitationRef, 1> lr_references{{
    {"Lenoir, J. M., and Robillard, G., \"A Mathematical Method to Predict the Effects of Erosive Burning in "
     "Solid-Propellant Rockets,\" Sixth Symposium (International) on Combustion, Reinhold, New York, 1957, "
     "pp. 663-667."},
}};
// Prose for the page. The eligibility check does not read it: what is tested for a card is its
// requirements array, so a new input has to be added there as well as described here.
constexpr std::array<std::string_view, 5> lr_categories{
    "The propellant's own burn law and density",
    "Gas properties in the core: specific heat, viscosity, Prandtl number, flame temperature",
    "Solid-phase properties: surface temperature, solid specific heat, initial grain temperature",
    "Core flow: mass flux and hydraulic diameter along the port (from Ketterly's geometry)",
    "Two empirical constants, fitted to firings",
};
// The order here is the order of the rows in an assessment, and follows the enum. The first four
// are the propellant's characterization and the last four are inputs of the model, so a gap in the
// first half is reported as characterization_missing and a gap confined to the second half as
// model_inputs_missing.
constexpr std::array<CardRequirement, 8> lr_requirements{{
    {I::burn_law, published},
    {I::density, published},
    {I::flame_temperature, published},
    {I::gas_transport, published},
    {I::surface_temperature, published},
    {I::solid_specific_heat, published},
    {I::initial_grain_temperature, published},
    {I::model_constants, published},
}};
// Whole sentences, shown as they stand. Adjacent literals join into one entry, so the comma alone
// separates limitations: these eight literals make three entries. Dropping a comma would merge two
// limitations and leave an empty one at the end of the array.
constexpr std::array<std::string_view, 3> lr_limitations{
    "Its two constants are fitted to firing data; values from one propellant or motor do not transfer reliably to "
    "another.",
    "It treats the effect as heat transfer added to the base rate and does not model the flame structure, so it "
    "cannot say why one propellant erodes more than another.",
    "If the base burn law was fitted from firings that already had erosive burning in them, adding this term counts "
    "some of the effect twice.",
};

// ---- King ---------------------------------------------------------------------

constexpr std::array<CitationRef, 3> kg_references{{
    {"King, M. K., \"Erosive Burning of Composite Solid Propellants: Experimental and Modeling Studies,\" Journal "
     "of Spacecraft and Rockets, Vol. 16, No. 3, 1979. NOT READ"},
    {"King, M. K., erosive burning of AP composite propellants, Eighteenth Symposium (International) on "
     "Combustion, The Combustion Institute, Pittsburgh, 1981. NOT READ"},
    {"King, M. K., \"Erosive Burning of Solid Propellants,\" Journal of Propulsion and Power, Vol. 9, No. 6, 1993 "
     "(review). NOT READ"},
}};
// Flame-structure parameters have no requirement row of their own; the nearest one in the table
// below is model_constants.
constexpr std::array<std::string_view, 5> kg_categories{
    "The propellant's own burn law and density",
    "Composition: AP particle-size distribution and binder",
    "Gas properties in the core and flame temperature",
    "Core flow from Ketterly's geometry",
    "Flame-structure parameters for the propellant",
};
// Seven of the eight rows are characterization. The bonding-agent row is this program's own
// demand, but its basis only labels it: an unknown status fails the assessment just as a published
// row would.
constexpr std::array<CardRequirement, 8> kg_requirements{{
    {I::burn_law, published},
    {I::density, published},
    {I::flame_temperature, published},
    {I::gas_transport, published},
    {I::ap_size_distribution, published},
    {I::binder_identity, published},
    {I::bonding_agent_status, project},
    {I::model_constants, published},
}};
// The last entry matches the card's documented_only status. If King is ever computed, this text,
// the status and the method registry all have to change.
constexpr std::array<std::string_view, 4> kg_limitations{
    "Built for AP composite propellants; it does not apply to sugar or double-base propellants.",
    "Needs the propellant's own flame-structure parameters, which come from characterization, not from the "
    "thermochemistry.",
    "The bonding-agent requirement is this project's, for composite propellants; it is not part of the published "
    "model.",
    "Ketterly computes nothing for King: neither the 1979 paper nor the 1981 one has been read, so there are no "
    "equations to implement, and the requirement list is a reading of what such a model would need, not of what "
    "King's own model does. The method is shown as provisional and unverified everywhere.",
};

// ---- Mukunda-Paul -------------------------------------------------------------

constexpr std::array<CitationRef, 1> mp_references{{
    {"Mukunda, H. S., and Paul, P. J., \"Universal Behaviour in Erosive Burning of Solid Propellants,\" Combustion "
     "and Flame, Vol. 109, No. 1-2, 1997, pp. 224-236."},
}};
// The constants are described here as published with the correlation, which is why the table below
// has no model_constants row.
constexpr std::array<std::string_view, 4> mp_categories{
    "The propellant's own burn law and density",
    "Gas viscosity in the core, for the Reynolds number",
    "Core flow from Ketterly's geometry: mass flux and port diameter along the core",
    "The correlation's own constants, published with it: one fit across many propellants, not calibrated for each",
};
// Asks for gas_viscosity rather than gas_transport, so a chamber record with a usable viscosity
// passes even if its conductivity or Prandtl number is unusable. Since the three rows are all
// characterization, this card can come out as characterization_missing or inputs_complete, but not
// as model_inputs_missing.
constexpr std::array<CardRequirement, 3> mp_requirements{{
    {I::burn_law, published},
    {I::density, published},
    {I::gas_viscosity, published},
}};
constexpr std::array<std::string_view, 3> mp_limitations{
    "Fitted to a set of published erosive-burning data; check that the propellant and the flow conditions fall "
    "within that data before relying on it.",
    "Its constants are the paper's single fit, so it needs nothing calibrated for this propellant; that also means "
    "it cannot reflect what makes this propellant erode more or less than the average of that data.",
    "Like any correlation, it gives a trend for the population of propellants it was fitted to, not a measurement "
    "of this one.",
};

// ---- Ma et al. (2020) ---------------------------------------------------------

constexpr std::array<CitationRef, 1> ma_references{{
    {"Ma et al., journal article of 2020 setting out a heat-transfer model of erosive burning in solid rocket "
     "motors, with a Nusselt number by flow regime and a blowing correction."},
}};
// Surface roughness is named as optional and has no row in the requirements, so leaving it out
// never shows up as a gap in the assessment.
constexpr std::array<std::string_view, 6> ma_categories{
    "The propellant's own burn law, density and c*",
    "Gas properties in the chamber: specific heat, viscosity and Prandtl number, or conductivity",
    "Flame temperature, burning-surface temperature and solid specific heat",
    "The grain temperature at firing, as a run condition",
    "Surface roughness, optional: the paper's default is smooth, and the model is very sensitive to it",
    "Core flow and port length from Ketterly's geometry",
};
// There is no model_constants row because nothing is calibrated. The grain temperature has the
// basis `project` here and `published` on the Lenoir-Robillard card; the check behind it is the
// same and yields a caveat, never a failure.
constexpr std::array<CardRequirement, 7> ma_requirements{{
    {I::burn_law, published},
    {I::density, published},
    {I::flame_temperature, published},
    {I::gas_transport, published},
    {I::surface_temperature, published},
    {I::solid_specific_heat, published},
    {I::initial_grain_temperature, project},
}};
// Both sensitivity figures start from the same case, a ratio of 1.345. The part above 1 goes from
// 0.345 to 1.494 with the roughness, more than four times as much, and from 0.345 to 0.089 without
// the property-ratio exponent, about a quarter. If the implemented equations change, these numbers
// need computing again.
constexpr std::array<std::string_view, 4> ma_limitations{
    "Very sensitive to surface roughness: 100 \u00b5m takes the predicted ratio from 1.345 to 2.494 at 6 MPa and a "
    "mass flux of 2000 kg/(m2 s). There is no practical hobby measurement for it, so the default is smooth and a "
    "non-zero value should be validated against a test.",
    "Equally sensitive to the property-ratio exponent: setting it to zero takes the same case from 1.345 to 1.089. "
    "The paper applies the factor even though the wall is cooling the gas, which is an open audit item here rather "
    "than something implementing it settles.",
    "It needs no calibration, so there is nothing to fit \u2014 but that also means a validation test is the only "
    "way to find out whether it is right for this propellant.",
    "Its citation has not been compared with the paper, so Ketterly's equations come from the project's own written "
    "statement of the model and have not been checked against the article itself.",
};

// Rows are filled by position, in the member order of ResearchModelCard. The categories and the
// limitations have the same span type, so swapping them would still compile and would show each
// list under the other's heading. The status is what the page displays; whether a prediction can
// run is decided from the method registry, and the tests hold the two in agreement.
constexpr std::array<ResearchModelCard, 4> cards{{
    {"lenoir_robillard", "M-LR", "Lenoir\u2013Robillard",
     "Adds a convective heat-transfer term, driven by the core flow, to the propellant's own burn rate, with a "
     "blocking term that weakens it as the surface blows gas into the flow.",
     lr_references, lr_categories, lr_requirements, lr_limitations, CardStatus::eps_implemented},
    {"king", "M-KG", "King",
     "A flame-structure model for AP composite propellants: the core flow bends and moves the flames above the AP "
     "particles, changing heat feedback to the surface.",
     kg_references, kg_categories, kg_requirements, kg_limitations, CardStatus::documented_only},
    {"mukunda_paul", "M-MP", "Mukunda\u2013Paul",
     "A generalized correlation that puts erosive-burning data from many propellants on one curve, using the core "
     "flow's Reynolds number relative to the propellant's own burning.",
     mp_references, mp_categories, mp_requirements, mp_limitations, CardStatus::eps_implemented},
    {"ma_2020", "M-MA", "Ma et al. (2020)",
     "Balances the heat the core flow delivers to the burning surface against the heat needed to raise the solid to "
     "its surface temperature. It needs no erosive constant and no calibration test, which is its main attraction; "
     "the cost is that it is very sensitive to surface roughness and to its property-ratio term.",
     ma_references, ma_categories, ma_requirements, ma_limitations, CardStatus::eps_implemented},
}};

// `word` is the stable key written to JSON as a requirement's input; `label` is the text a person
// reads on the eligibility row.
struct InputWords {
    std::string_view word, label;
};

// One row per ResearchInput, in the enum's order, because lookups use the enum value as the index.
// burn_law is 0 and bonding_agent_status is 8, for example. An enumerator inserted in the middle
// without its row here would shift the words of every input after it. The first column repeats the
// enumerator's name, which makes a slip easy to spot.
constexpr std::array<InputWords, 14> input_words{{
    {"burn_law", "Burn law (a and n)"},
    {"density", "Propellant density"},
    {"flame_temperature", "Flame temperature"},
    {"gas_transport", "Gas transport properties in the chamber"},
    {"gas_composition", "Gas-only molar mass and condensed fraction"},
    {"gas_viscosity", "Gas viscosity in the chamber"},
    {"ap_size_distribution", "AP particle-size distribution"},
    {"binder_identity", "Binder identity"},
    {"bonding_agent_status", "Bonding-agent status"},
    {"surface_temperature", "Burning-surface temperature"},
    {"solid_specific_heat", "Solid propellant specific heat"},
    {"initial_grain_temperature", "Initial grain temperature"},
    {"model_constants", "Model constants calibrated for this propellant"},
    {"requirements_documented", "The model's inputs written down"},
}};

}  // namespace

std::span<const ResearchModelCard> research_model_cards() { return cards; }

// Returns a pointer into the static array, so the caller owns nothing and may keep it. The
// comparison is exact and covers the id alone: "king" finds a card, while its code "M-KG" gives
// null.
const ResearchModelCard* research_model_card(std::string_view id) {
    for (const auto& card : cards)
        if (card.id == id) return &card;
    return nullptr;
}

// The index is not range-checked, so the argument must be one of the listed enumerators.
std::string_view research_input_word(ResearchInput input) { return input_words[static_cast<size_t>(input)].word; }
std::string_view research_input_label(ResearchInput input) { return input_words[static_cast<size_t>(input)].label; }
// Relies on the enum's order: values 0 to 8, burn_law to bonding_agent_status, are
// characterization and 9 onward are not. A new characterization input must therefore go before
// bonding_agent_status, or this bound must move.
bool is_characterization(ResearchInput input) { return input <= ResearchInput::bonding_agent_status; }

std::string_view requirement_basis_word(RequirementBasis basis) {
    return basis == RequirementBasis::project ? "project" : "published";
}

std::string_view card_status_word(CardStatus status) {
    return status == CardStatus::eps_implemented ? "eps_implemented" : "documented_only";
}

// OrderedJson keeps members in the order they are assigned, so the sequence of assignments below
// is the member order the page receives and the tests compare.
OrderedJson write_research_model_card(const ResearchModelCard& card) {
    // Starting from an explicit array makes an empty list come out as [] rather than null. The
    // references and requirements below start the same way for the same reason.
    auto texts = [](std::span<const std::string_view> list) {
        OrderedJson out = OrderedJson::array();
        for (std::string_view text : list) out.push_back(text);
        return out;
    };
    OrderedJson references = OrderedJson::array();
    for (const CitationRef& ref : card.references)
        references.push_back(OrderedJson{{"citation", ref.citation}, {"checked", ref.checked}});
    OrderedJson requirements = OrderedJson::array();
    for (const CardRequirement& r : card.requirements)
        requirements.push_back(
            OrderedJson{{"input", research_input_word(r.input)}, {"basis", requirement_basis_word(r.basis)}});

    OrderedJson out = OrderedJson::object();
    out["id"] = card.id;
    // Both branches are wrapped in OrderedJson because the two sides of the conditional need a
    // common type.
    out["code"] = card.code ? OrderedJson(*card.code) : OrderedJson(nullptr);
    out["name"] = card.name;
    out["summary"] = card.summary;
    out["references"] = std::move(references);
    out["input_categories"] = texts(card.input_categories);
    out["requirements"] = std::move(requirements);
    out["limitations"] = texts(card.limitations);
    out["status"] = card_status_word(card.status);
    return out;
}

std::string write_research_model_cards() {
    std::string out = "[";
    for (const auto& card : cards) {
        // `out` holds just the opening bracket until the first card is appended, so a size above 1
        // means a card came before and a comma is due. This gives [a,b,c,d] with no trailing
        // comma.
        if (out.size() > 1) out += ',';
        out += to_compact(write_research_model_card(card));
    }
    return out += ']';
}

}  // namespace ketterly
