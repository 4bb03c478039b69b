#include "case_link/case_link_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> case_link_command_rows() {
    using K = ArgKind;
    return {
        async_row("cases_list", {}, cases_list_command),
        sync_row("check_case",
                 // Read by the handler, in this order, so that the first faulty argument is the one named.
                 {kMotorArg, {"interface", K::record}, {"unread", K::any_or_null}, {"peakPressure", K::any_or_null},
                  {"erosive", K::any_or_null}, {"throatD", K::any_or_null}, {"throatDEnd", K::any_or_null}},
                 check_case_command),
        async_row("write_case_loads", {kMotorArg, {"path", K::text_or_null}}, write_case_loads_command),
    };
}

}  // namespace ketterly
