/*
 * Builds the four rows that tie the shell's command names to their handlers; only set_dirty
 * declares an argument, a boolean.
 */
#include "shell/shell_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> shell_command_rows() {
    using K = ArgKind;
    return {
        router_row("app_version", {}, app_version_query),
        sync_row("quit_app", {}, quit_app_command),
        sync_row("set_dirty", {{"dirty", K::boolean}}, set_dirty_command),
        sync_row("take_link", {}, take_link_command),
    };
}

}  // namespace ketterly
