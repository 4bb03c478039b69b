#pragma once
// The page's erosive prediction commands: one method's prediction, every
// method side by side, and the prediction document saved for the static-test
// program or answered as a value.
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer predict_erosive_command(const CommandCall& call);
CommandAnswer compare_models_command(const CommandCall& call);
CommandAnswer save_prediction_command(const CommandCall& call);
CommandAnswer export_prediction_command(const CommandCall& call);

}  // namespace ketterly
