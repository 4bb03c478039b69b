#pragma once
// The page's commands on the propellant library and on single propellant files.
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer library_list_command(const CommandCall& call);
CommandAnswer library_add_command(const CommandCall& call);
CommandAnswer library_remove_command(const CommandCall& call);
CommandAnswer propellant_link_command(const CommandCall& call);
CommandAnswer open_propellant_command(const CommandCall& call);
CommandAnswer save_propellant_command(const CommandCall& call);

}  // namespace ketterly
