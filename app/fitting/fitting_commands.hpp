#pragma once
// The page's commands that validate erosive methods against firings and fit a
// method's constants to them.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> fitting_command_rows();

// validate_erosive: an array of validation reports.
CommandAnswer validate_erosive_command(const CommandCall& call);
// calibrate_erosive and fit_erosive: one fit, with its `determinacy` worded
// in the page's units. A study's Stop ends it.
CommandAnswer calibrate_erosive_command(const CommandCall& call);
// fit_determinacy: the `determinacy` of a fit the page holds, worded again in
// the units now chosen.
CommandAnswer fit_determinacy_command(const CommandCall& call);

}  // namespace ketterly
