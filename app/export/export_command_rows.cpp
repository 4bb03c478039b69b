/*
 * Builds the export command table: two asynchronous entries, each tying a command name and its
 * argument list to a handler.
 */
#include "export/export_file.hpp"

namespace ketterly {

std::vector<CommandEntry> export_command_rows() {
    using K = ArgKind;
    return {
        async_row("export_file", {kMotorArg, {"kind", K::text}, {"options", K::record}, kUnitsArg}, export_file_command),
        async_row("mandrel_plan", {kMotorArg, {"grain", K::integer}}, mandrel_plan_command),
    };
}

}  // namespace ketterly
