#pragma once
// The synchronous registry commands: the two that publish the registries
// again and answer where they are (other tools of the family call them), and
// the two that answer the method and field registries themselves, compactly.
#include "router/command_table.hpp"

namespace ketterly {

// The path of eb-methods.json as text.
CommandAnswer method_registry_path_command(const CommandCall& call);
// The paths of eb-methods.json and eb-fields.json, in that order.
CommandAnswer registry_paths_command(const CommandCall& call);
// The six method entries, M-SRV first, as eb-methods.json holds them.
CommandAnswer erosive_methods_command(const CommandCall& call);
// The 22 fields, rho_p first, as eb-fields.json holds them.
CommandAnswer erosive_fields_command(const CommandCall& call);

}  // namespace ketterly
