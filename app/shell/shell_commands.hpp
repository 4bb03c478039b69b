#pragma once
// The synchronous commands on the process-wide state and the shell.
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer set_dirty_command(const CommandCall& call);           // stores the unsaved-changes flag
CommandAnswer quit_app_command(const CommandCall& call);            // clears it and ends the program
CommandAnswer take_link_command(const CommandCall& call);           // takes the pending deep link
CommandAnswer study_cancel_command(const CommandCall& call);        // stops every running study
CommandAnswer open_flight_folder_command(const CommandCall& call);  // shows Thrust Curves/Ketterly

}  // namespace ketterly
