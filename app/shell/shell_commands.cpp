/*
 * Answers four small commands from the page; a handler that needs the state or the platform checks
 * the pointer first and skips that step when it is null.
 */
#include "shell/shell_commands.hpp"

#include "platform/platform.hpp"
#include "support/version.hpp"

namespace ketterly {

CommandAnswer set_dirty_command(const CommandCall& call) {
    if (call.app.state) call.app.state->set_unsaved(call.args.boolean("dirty"));
    return CommandAnswer::value(nullptr);
}

CommandAnswer quit_app_command(const CommandCall& call) {
    // Cleared before quitting, so a later check of the flag finds nothing unsaved.
    if (call.app.state) call.app.state->unsaved_changes.store(false);
    if (call.app.platform) call.app.platform->quit(0);
    return CommandAnswer::value(nullptr);
}

CommandAnswer take_link_command(const CommandCall& call) {
    if (!call.app.state) return CommandAnswer::value(nullptr);
    auto id = call.app.state->take_link();
    if (!id) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(*id);
}

CommandAnswer app_version_query(const CommandCall&) { return CommandAnswer::value(std::string(kAppVersion)); }

}  // namespace ketterly
