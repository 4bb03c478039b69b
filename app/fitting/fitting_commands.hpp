#pragma once
// The page's commands that validate erosive methods against firings and fit a
// method's constants to them.
#include "router/command_table.hpp"

namespace ketterly {

// validate_erosive: an array of validation reports.
CommandAnswer validate_erosive_command(const CommandCall& call);
// calibrate_erosive and fit_erosive: one fit. A study's Stop ends it.
CommandAnswer calibrate_erosive_command(const CommandCall& call);

}  // namespace ketterly
