#include "research/research_commands.hpp"

#include "eb/research_cards.hpp"
#include "eb/research_eligibility.hpp"
#include "json/write.hpp"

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

}  // namespace ketterly
