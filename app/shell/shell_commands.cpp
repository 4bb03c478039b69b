#include "shell/shell_commands.hpp"

#include "files/atomic_write.hpp"
#include "files/page_paths.hpp"
#include "files/shared_folders.hpp"
#include "platform/platform.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

CommandAnswer set_dirty_command(const CommandCall& call) {
    if (call.app.state) call.app.state->set_unsaved(call.args.boolean("dirty"));
    return CommandAnswer::value(nullptr);
}

CommandAnswer quit_app_command(const CommandCall& call) {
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

CommandAnswer study_cancel_command(const CommandCall& call) {
    if (call.app.state) call.app.state->studies.cancel_all();
    return CommandAnswer::value(nullptr);
}

CommandAnswer open_flight_folder_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    const auto folder = exchange::flight_motors_folder(*shared);
    if (auto created = create_folder(folder); !created) return CommandAnswer::error(created.error());
    if (!call.app.platform) return CommandAnswer::error(not_available_text(call.name));
    // The folder is the shared folder's own (an absolute path, never text from
    // the page) and goes to the file manager as one argument, without a shell.
    auto opened = call.app.platform->open_folder(folder, page_text_of_path(folder.native()));
    if (!opened) return CommandAnswer::error(opened.error());
    return CommandAnswer::value(nullptr);
}

}  // namespace ketterly
