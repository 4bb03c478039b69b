#pragma once
// The research view's questions: which research models there are, whether
// one of them can be used with the propellant on screen, and how far each
// research result of a design may be trusted for it.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> research_command_rows();

// Every research model card, in order, as one compact JSON array.
CommandAnswer research_models_command(const CommandCall& call);

// The eligibility of the propellant for the card named by `model`; a name no
// card has is refused with a sentence naming it as given.
CommandAnswer research_eligibility_query(const CommandCall& call);

// The standing of each research result of the design, judged against the
// design's simulated range (`baseline`, none when the design does not simulate).
CommandAnswer research_assess_command(const CommandCall& call);

}  // namespace ketterly
