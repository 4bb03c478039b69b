/*
 * Ties the page's command names to their handlers; `load_traces` alone takes an argument, the list
 * of texts `paths`.
 */
#include "firings/firings_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> firings_command_rows() {
    using K = ArgKind;
    return {
        async_row("firings_list", {}, firings_list_command),
        async_row("load_traces", {{"paths", K::texts}}, load_traces_command),
        async_row("open_test_traces", {}, open_test_traces_command),
    };
}

}  // namespace ketterly
