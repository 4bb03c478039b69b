#pragma once
// The commands of the simulation and the grain's geometry: the router reads
// their arguments and hands them to the library's bodies.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> simulation_command_rows();

CommandAnswer simulate_command_handler(const CommandCall& call);
CommandAnswer cross_section_command_handler(const CommandCall& call);
CommandAnswer burn_field_command_handler(const CommandCall& call);
CommandAnswer preview_meshes_command_handler(const CommandCall& call);

}  // namespace ketterly
