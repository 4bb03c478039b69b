#pragma once
// The commands whose work lies in the domain library: the router reads their
// arguments and hands them to the library's bodies.
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer simulate_command_handler(const CommandCall& call);
CommandAnswer cross_section_command_handler(const CommandCall& call);
CommandAnswer burn_field_command_handler(const CommandCall& call);
CommandAnswer preview_meshes_command_handler(const CommandCall& call);
CommandAnswer propellant_edited_command(const CommandCall& call);

// A body's compact JSON text as an answer, sent as it stands.
CommandAnswer answer_from_compact(Result<std::string> text);

}  // namespace ketterly
