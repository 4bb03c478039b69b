/*
 * Lists the commands that deal with Ombrant, tying each name to its argument kinds and its
 * handler.
 */
#include "ombrant/ombrant_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> ombrant_command_rows() {
    using K = ArgKind;
    // The any_or_null kinds leave the real check to the handler: push_to_ombrant_command reads
    // values again as a list and reason as text, so a wrong kind there is refused by the handler
    // and not by this row.
    return {
        sync_row("archive_reply", {{"id", K::text}, {"file", K::text_or_null}, {"digest", K::text_or_null}},
                 archive_reply_command),
        sync_row("ombrant_presence", {}, ombrant_presence_command),
        sync_row("ombrant_replies", {}, ombrant_replies_command),
        sync_row("open_in_ombrant", {{"id", K::text}, {"field", K::text}}, open_in_ombrant_command),
        async_row("push_to_ombrant",
                  // Read by the handler, in this order, so that the first faulty argument is the one named.
                  {{"propellant", K::record}, {"values", K::any_or_null}, {"known", K::any_or_null},
                   {"recipe", K::any_or_null}, {"reason", K::any_or_null}},
                  push_to_ombrant_command),
        async_row("send_results_to_ombrant",
                  {kMotorArg, {"method", K::text}, {"fit", K::any_or_null}, {"validation", K::any_or_null}, kTracesArg},
                  send_results_to_ombrant_command),
    };
}

}  // namespace ketterly
