/*
 * Builds the table rows that tie two registry path command names to their handler functions.
 */
#include "family/registry_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> family_command_rows() {
    return {
        sync_row("method_registry_path", {}, method_registry_path_command),
        sync_row("registry_paths", {}, registry_paths_command),
    };
}

}  // namespace ketterly
