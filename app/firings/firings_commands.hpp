#pragma once
// The page's commands that bring recorded firings in: the listing of what the
// test program published, loading chosen traces, and choosing trace files in
// a dialog.
#include <filesystem>

#include "command/command_row.hpp"
#include "firings/trace_loading.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> firings_command_rows();

CommandAnswer firings_list_command(const CommandCall& call);
CommandAnswer load_traces_command(const CommandCall& call);
CommandAnswer open_test_traces_command(const CommandCall& call);

}  // namespace ketterly
