#pragma once
// The page's commands on the design library.
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer save_design_command(const CommandCall& call);
CommandAnswer open_design_command(const CommandCall& call);
CommandAnswer designs_list_command(const CommandCall& call);
CommandAnswer designs_remove_command(const CommandCall& call);
CommandAnswer design_for_link_command(const CommandCall& call);

}  // namespace ketterly
