#pragma once
// The page's commands that bring recorded firings in: the listing of what the
// test program published, loading chosen traces, and choosing trace files in
// a dialog.
#include <filesystem>
#include <string_view>

#include "command/command_row.hpp"
#include "firings/trace_loading.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> firings_command_rows();

CommandAnswer firings_list_command(const CommandCall& call);
CommandAnswer load_traces_command(const CommandCall& call);
CommandAnswer open_test_traces_command(const CommandCall& call);

// A trace path the page sends: absolute, without NUL or "..", and leading,
// links followed, into the shared Firings folder, or chosen by the user in a
// dialog this run. Answers it with where it really lies, which is what is read.
Result<TracePath> trace_path_from_page(const AppHandle& app, std::string_view text);

}  // namespace ketterly
