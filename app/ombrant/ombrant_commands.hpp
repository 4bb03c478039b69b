#pragma once
// The page's commands of the link with the propellant program: its presence,
// opening it on a field, offering values, sending results, and its replies.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "command/command_row.hpp"
#include "support/result.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> ombrant_command_rows();

CommandAnswer ombrant_presence_command(const CommandCall& call);
CommandAnswer open_in_ombrant_command(const CommandCall& call);
CommandAnswer push_to_ombrant_command(const CommandCall& call);
CommandAnswer send_results_to_ombrant_command(const CommandCall& call);
CommandAnswer ombrant_replies_command(const CommandCall& call);
CommandAnswer archive_reply_command(const CommandCall& call);

// Files one suggestion away into `own_inbox`/done: its reply (the inbox file
// `reply_file` as the listing named it, else "<id>.json") as "<id>.json" and
// its sent copy as "<id>.sent.json"; a name already taken there gets a fresh
// suffix, so nothing filed before is replaced. The reply goes only with the
// `digest` (reply_digest) of the version the page showed: it is claimed
// before it is checked, `after_claim` running then (tests let Ombrant write
// there), and a claimed reply of other bytes is given back; `after_reply_filed`
// runs once the reply is in done, before the sent copy goes (tests stop there). Without a digest
// only the sent copy goes ("Stop waiting"), and not at all while a reply is
// there. Fails when the id or the file name is not one of the inbox's, a
// move fails, or there was nothing to move.
Status archive_reply(const std::filesystem::path& own_inbox, std::string_view id,
                     const std::optional<std::string>& reply_file, const std::optional<std::string>& digest,
                     const std::function<void()>& after_claim = {},
                     const std::function<void()>& after_reply_filed = {});

}  // namespace ketterly
