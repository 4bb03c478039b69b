#pragma once
// The research view's two questions: which research models there are, and
// whether one of them can be used with the propellant on screen.
#include "router/command_table.hpp"

namespace ketterly {

// Every research model card, in order, as one compact JSON array.
CommandAnswer research_models_command(const CommandCall& call);

// The eligibility of the propellant for the card named by `model`; a name no
// card has is refused with a sentence naming it as given.
CommandAnswer research_eligibility_query(const CommandCall& call);

}  // namespace ketterly
