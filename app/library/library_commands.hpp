#pragma once
// The page's commands on the design library.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> library_command_rows();

CommandAnswer save_design_command(const CommandCall& call);
CommandAnswer open_design_command(const CommandCall& call);
CommandAnswer designs_list_command(const CommandCall& call);
CommandAnswer designs_remove_command(const CommandCall& call);
CommandAnswer design_for_link_command(const CommandCall& call);
// The New dialog's five template designs, built afresh.
CommandAnswer templates_query(const CommandCall& call);

}  // namespace ketterly
