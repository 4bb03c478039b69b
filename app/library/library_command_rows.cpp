/*
 * Builds the table that binds each library command name to its handler and declares the arguments
 * the handler reads.
 */
#include "library/library_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> library_command_rows() {
    using K = ArgKind;
    // Each argument name must match the one its handler looks up, such as id for
    // design_for_link_command.
    return {
        async_row("design_for_link", {{"id", K::text}}, design_for_link_command),
        async_row("designs_list", {}, designs_list_command),
        async_row("designs_remove", {{"file", K::text}}, designs_remove_command),
        async_row("open_design", {{"path", K::text_or_null}}, open_design_command),
        async_row("save_design",
                  {kMotorArg, {"path", K::text_or_null}, {"from", K::text_or_null}, {"summary", K::object_or_null}},
                  save_design_command),
        router_row("templates", {}, templates_query),
    };
}

}  // namespace ketterly
