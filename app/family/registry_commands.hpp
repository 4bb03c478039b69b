#pragma once
// The synchronous registry commands: the two that publish the registries
// again and answer where they are (other tools of the family call them), and
// the two that answer the method and field registries themselves, compactly.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> family_command_rows();

// The path of eb-methods.json as text.
CommandAnswer method_registry_path_command(const CommandCall& call);
// The paths of eb-methods.json and eb-fields.json, in that order.
CommandAnswer registry_paths_command(const CommandCall& call);

}  // namespace ketterly
