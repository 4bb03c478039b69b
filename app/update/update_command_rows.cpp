#include "update/update_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> update_command_rows() {
    return {
        // Their tasks await the shell's updater rather than a handler.
        {"check_update", CommandKind::asynchronous, {}, nullptr, true},
        {"install_update", CommandKind::asynchronous, {}, nullptr, true},
        router_row("can_update", {}, update::can_update_query),
    };
}

}  // namespace ketterly
