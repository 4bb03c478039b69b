#pragma once
// The page's erosive prediction commands: one method's prediction, every
// method side by side, and the prediction document saved for the static-test
// program or answered as a value.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> prediction_command_rows();

CommandAnswer predict_erosive_command(const CommandCall& call);
CommandAnswer compare_models_command(const CommandCall& call);
CommandAnswer save_prediction_command(const CommandCall& call);
CommandAnswer export_prediction_command(const CommandCall& call);

}  // namespace ketterly
