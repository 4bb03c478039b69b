/*
 * Builds this folder's rows for the command table, each tying a command name to the arguments read
 * from its payload and to the handler that answers it.
 */
#include "case_requests/case_request_commands.hpp"

#include "case_requests/case_suggestion_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> case_requests_command_rows() {
    using K = ArgKind;
    // Only wendle_state is a sync row and takes no arguments; path is the one argument here whose
    // kind admits null.
    return {
        async_row("answer_case_suggestion", {{"id", K::text}, {"digest", K::text}, kMotorArg, {"decisions", K::list}},
                  answer_case_suggestion_command),
        async_row("case_request_preview", {kMotorArg}, case_request_preview_command),
        async_row("case_request_waiting", {{"id", K::text}}, case_request_waiting_command),
        async_row("case_suggestions", {kMotorArg}, case_suggestions_command),
        async_row("file_case_suggestion", {{"file", K::text}}, file_case_suggestion_command),
        async_row("send_case_request", {kMotorArg, {"path", K::text_or_null}, {"wants", K::record}},
                  send_case_request_command),
        sync_row("wendle_state", {}, wendle_state_command),
    };
}

}  // namespace ketterly
