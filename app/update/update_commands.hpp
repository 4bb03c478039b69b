#pragma once
// The page's two update commands, check_update and install_update, on the
// updater configured at build time.
#include <string>
#include <vector>

#include "command/command_row.hpp"
#include "context/app_context.hpp"
#include "update/updater.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> update_command_rows();

}  // namespace ketterly

namespace ketterly::update {

// The build's update address and key (KETTERLY_UPDATE_ENDPOINT and
// KETTERLY_UPDATE_PUBLIC_KEY at configure time; empty when not set).
UpdateConfig built_in_config();

// check_update's work: the update information, or null when there is no
// newer version; fails when the build has no update address and key.
Result<OrderedJson> check_update(const UpdateConfig& config);

// install_update's work up to the restart: sends "update-progress" per chunk
// through `emit`; answers the new program's path.
Result<std::filesystem::path> install_update(const UpdateConfig& config, const EventSink& emit,
                                             const std::filesystem::path& install_root);

// can_update: true when this copy has an update address and key, so that the
// page's quiet check at start asks only a copy that can update.
CommandAnswer can_update_query(const CommandCall& call);

// Gives the handle its two update commands, built on `config`, and says
// whether it can update.
void install_updater(AppHandle& app, UpdateConfig config = built_in_config());

}  // namespace ketterly::update

namespace ketterly::platform {
// Starts the program again in this process, with the same arguments; the
// installed version's link is followed afresh. Returns only on failure.
void restart_program(const std::vector<std::string>& arguments);
}  // namespace ketterly::platform
