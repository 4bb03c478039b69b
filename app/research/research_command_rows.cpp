/*
 * Ties each research command's name and argument kinds to its handler. The kind of row chooses how
 * a call is run; opening a result, which waits for the user's dialog, is the one async row.
 */
#include "research/research_commands.hpp"

#include "research/open_research_result.hpp"

namespace ketterly {

std::vector<CommandEntry> research_command_rows() {
    using K = ArgKind;
    return {
        async_row("open_research_result", {}, open_research_result_command),
        sync_row("research_assess", {kMotorArg, {"baseline", K::any_or_null}}, research_assess_command),
        router_row("research_eligibility", {kPropellantArg, {"model", K::text}}, research_eligibility_query),
        sync_row("research_models", {}, research_models_command),
    };
}

}  // namespace ketterly
