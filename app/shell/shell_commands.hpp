#pragma once
// The synchronous commands on the process-wide state and the shell.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> shell_command_rows();

CommandAnswer set_dirty_command(const CommandCall& call);           // stores the unsaved-changes flag
CommandAnswer quit_app_command(const CommandCall& call);            // clears it and ends the program
CommandAnswer take_link_command(const CommandCall& call);           // takes the pending deep link
CommandAnswer app_version_query(const CommandCall& call);           // the program's version text

}  // namespace ketterly
