#pragma once
// The two synchronous commands that publish the registries again and answer
// where they are. The page does not call them; other tools of the family do.
#include "router/command_table.hpp"

namespace ketterly {

// The path of eb-methods.json as text.
CommandAnswer method_registry_path_command(const CommandCall& call);
// The paths of eb-methods.json and eb-fields.json, in that order.
CommandAnswer registry_paths_command(const CommandCall& call);

}  // namespace ketterly
