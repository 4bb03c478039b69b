/*
 * Answers the page's research questions: arguments are taken from the call, handed to the
 * assessment code, and the outcome goes back as compact JSON text. The handlers keep nothing
 * between calls.
 */
#include "research/research_commands.hpp"

#include "command/command_args.hpp"
#include "eb/research_cards.hpp"
#include "eb/research_eligibility.hpp"
#include "json/write.hpp"
#include "research/research_assessment.hpp"

namespace ketterly {

CommandAnswer research_models_command(const CommandCall&) {
    return CommandAnswer::written(write_research_model_cards());
}

CommandAnswer research_eligibility_query(const CommandCall& call) {
    const std::string& model = call.args.text("model");
    const ResearchModelCard* card = research_model_card(model);
    if (!card) return CommandAnswer::error("No model \"" + model + "\" in the registry.");
    return CommandAnswer::written(to_compact(write_eligibility(assess_research_eligibility(*card, call.args.propellant()))));
}

CommandAnswer research_assess_command(const CommandCall& call) {
    std::optional<BaselineRange> baseline;
    // A null baseline leaves the range empty and is no error. The row admits any JSON here, so the
    // shape is checked now and a bad one is worded like other argument errors.
    if (const Json& given = call.args.json("baseline"); !given.is_null()) {
        auto read = read_baseline_range(given);
        if (!read) return CommandAnswer::error(invalid_args_text(call.name, "baseline", read.error()));
        baseline = *read;
    }
    std::vector<std::string_view> known;
    // The views borrow the cards' ids, which have to stay alive until the assessment is done.
    for (const auto& card : research_model_cards()) known.push_back(card.id);
    return CommandAnswer::written(
        to_compact(write_research_assessments(assess_research(call.args.motor(), baseline, known))));
}

}  // namespace ketterly
