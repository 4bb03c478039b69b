/*
 * Pins the fixed card data, the words and the JSON shape that the page depends on. The first test
 * walks the cards beside a table of expected values and checks each against the method registry,
 * so a card cannot claim to be computed when its method is not. The second guards the match
 * between the input enum and its word table, and the third parses the written JSON back to check
 * order, nulls and empty lists.
 */
#include "eb/research_cards.hpp"

#include <gtest/gtest.h>

#include "eb/requirements.hpp"
#include "erosive/erosive_model.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

TEST(ResearchCards, TheFourCardsInOrderWithTheirMethods) {
    // The three counts catch an entry lost or merged in the card tables without repeating their
    // text here.
    struct Case {
        const char* id;
        const char* code;
        const char* name;
        CardStatus status;
        size_t references, requirements, limitations;
    };
    const Case cases[] = {
        {"lenoir_robillard", "M-LR", "Lenoir\u2013Robillard", CardStatus::eps_implemented, 1, 8, 3},
        {"king", "M-KG", "King", CardStatus::documented_only, 3, 8, 4},
        {"mukunda_paul", "M-MP", "Mukunda\u2013Paul", CardStatus::eps_implemented, 1, 3, 3},
        {"ma_2020", "M-MA", "Ma et al. (2020)", CardStatus::eps_implemented, 1, 7, 4},
    };
    const auto cards = research_model_cards();
    // An ASSERT, because the loop indexes up to cards[3] and must not run on a shorter list.
    ASSERT_EQ(cards.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        const ResearchModelCard& card = cards[i];
        EXPECT_EQ(card.id, c.id);
        // Compares addresses: the lookup has to return the element of the static array, not an
        // equal copy.
        EXPECT_EQ(research_model_card(c.id), &card) << c.id;
        EXPECT_EQ(card.code, c.code) << c.id;
        EXPECT_EQ(card.name, c.name) << c.id;
        EXPECT_EQ(card.status, c.status) << c.id;
        EXPECT_EQ(card.references.size(), c.references) << c.id;
        EXPECT_EQ(card.requirements.size(), c.requirements) << c.id;
        EXPECT_EQ(card.limitations.size(), c.limitations) << c.id;
        for (const auto& ref : card.references) EXPECT_FALSE(ref.checked) << c.id;
        // The card's status agrees with the method registry it names.
        const ErosiveModel* model = model_by_code(*card.code);
        // Stops the test on a null model, which is dereferenced two lines further on.
        ASSERT_NE(model, nullptr) << c.id;
        ASSERT_NE(requirements_for(*card.code), nullptr) << c.id;
        EXPECT_EQ(model->descriptor().computes, card.status == CardStatus::eps_implemented) << c.id;
    }
    // The marker sits in the citation text itself, so the page shows it even where the `checked`
    // flag is not displayed.
    for (const auto& ref : cards[1].references) EXPECT_TRUE(ref.citation.ends_with("NOT READ")) << ref.citation;
    // Near misses of real ids: wrong case, a hyphen for the underscore, a leading space, a method
    // code in place of an id, and the empty string.
    for (const char* unknown : {"Lenoir_Robillard", "lenoir-robillard", " king", "M-MP", ""})
        EXPECT_EQ(research_model_card(unknown), nullptr) << unknown;
}

// The first and last enumerators pin both ends of the word table and gas_composition pins a row in
// the middle, so a missing or extra row shows up as shifted words. No card asks for
// gas_composition or requirements_documented, so the card tests would not notice them.
TEST(ResearchCards, InputWordsLabelsAndTheCharacterizationSplit) {
    EXPECT_EQ(research_input_word(ResearchInput::burn_law), "burn_law");
    EXPECT_EQ(research_input_label(ResearchInput::burn_law), "Burn law (a and n)");
    EXPECT_EQ(research_input_word(ResearchInput::requirements_documented), "requirements_documented");
    EXPECT_EQ(research_input_label(ResearchInput::requirements_documented), "The model's inputs written down");
    EXPECT_EQ(research_input_label(ResearchInput::gas_composition), "Gas-only molar mass and condensed fraction");
    // The two sides of the boundary: the last characterization input and the one right after it.
    EXPECT_TRUE(is_characterization(ResearchInput::bonding_agent_status));
    EXPECT_FALSE(is_characterization(ResearchInput::surface_temperature));
}

TEST(ResearchCards, WrittenForThePage) {
    const std::string all = write_research_model_cards();
    const OrderedJson cards = OrderedJson::parse(all);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(all.find('\n'), std::string::npos);
    // Collected in iteration order, so the comparison fails on reordered members as well as on
    // missing ones.
    std::vector<std::string> members;
    for (const auto& [key, value] : cards[0].items()) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"id", "code", "name", "summary", "references", "input_categories",
                                                 "requirements", "limitations", "status"}));
    EXPECT_EQ(cards[3]["status"], "eps_implemented");
    EXPECT_EQ(cards[1]["status"], "documented_only");
    // Index 6 is King's bonding-agent row, whose basis is `project`; the other King rows are
    // `published`.
    EXPECT_EQ(to_compact(cards[1]["requirements"][6]), R"({"input":"bonding_agent_status","basis":"project"})");
    // The 13 characters are exactly the opening of the object up to the citation's first quote,
    // which shows that `citation` is written before `checked`.
    EXPECT_EQ(to_compact(cards[0]["references"][0]).substr(0, 13), R"({"citation":")");
    EXPECT_EQ(cards[0]["references"][0]["checked"], false);
    EXPECT_EQ(cards[2]["input_categories"][1], "Gas viscosity in the core, for the Reynolds number");

    // A card that no method registers writes its code as null.
    const ResearchModelCard uncoded{"uncoded", std::nullopt, "Uncoded", "", {}, {}, {}, {}, CardStatus::documented_only};
    // Compared as a whole string so that the empty spans are seen to give [] and the empty summary
    // to stay an empty string, neither dropped nor turned into null.
    EXPECT_EQ(to_compact(write_research_model_card(uncoded)),
              R"({"id":"uncoded","code":null,"name":"Uncoded","summary":"","references":[],"input_categories":[],)"
              R"("requirements":[],"limitations":[],"status":"documented_only"})");
}

}  // namespace
}  // namespace ketterly
