#pragma once
// The propellant edited on the page: its identity marked as changed here.
#include "command/command_row.hpp"

namespace ketterly {

CommandAnswer propellant_edited_command(const CommandCall& call);

}  // namespace ketterly
