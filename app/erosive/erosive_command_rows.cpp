/*
 * Ties the name of each erosive command to its handler and to the arguments it takes, for the
 * command table to be built from.
 */
#include "erosive/input_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> erosive_command_rows() {
    using K = ArgKind;
    return {
        sync_row("erosive_fields", {}, erosive_fields_command),
        sync_row("erosive_inputs", {kPropellantArg, {"method", K::text}, kRunArg}, erosive_inputs_command),
        sync_row("erosive_inputs_all", {kPropellantArg, kRunArg}, erosive_inputs_all_command),
        sync_row("erosive_methods", {}, erosive_methods_command),
    };
}

}  // namespace ketterly
