#pragma once
// The table of the page's commands, gathered from the rows each subsystem
// declares beside its handlers.
#include <string_view>
#include <vector>

#include "command/command_row.hpp"

namespace ketterly {

// Every subsystem's rows, in any order. The program's top gathers them (the
// one place that names every subsystem), so that the router names none.
std::vector<CommandEntry> gathered_command_rows();

// Every command, in byte order of name.
const std::vector<CommandEntry>& command_table();

// The entry whose name equals `name` exactly, or null.
const CommandEntry* find_command(std::string_view name);

}  // namespace ketterly
