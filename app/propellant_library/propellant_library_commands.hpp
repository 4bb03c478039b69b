#pragma once
// The page's commands on the propellant library and on single propellant files.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> propellant_library_command_rows();

CommandAnswer library_list_command(const CommandCall& call);
CommandAnswer library_add_command(const CommandCall& call);
CommandAnswer library_remove_command(const CommandCall& call);
CommandAnswer propellant_link_command(const CommandCall& call);
CommandAnswer open_propellant_command(const CommandCall& call);
CommandAnswer save_propellant_command(const CommandCall& call);

}  // namespace ketterly
