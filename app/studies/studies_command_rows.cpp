/*
 * Binds each study command's name to the arguments it takes, the reader that turns them into a
 * request and the body that answers it.
 */
#include "studies/study_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> studies_command_rows() {
    using K = ArgKind;
    // Reader and body must agree on the request type. The names listed for flux_taper must also
    // match those flux_taper_call looks up. study_cancel has neither: it must answer while studies
    // hold their threads.
    return {
        study_row("flux_taper",
                  {kMotorArg, {"grain", K::integer}, {"target", K::number}, {"minCoreD", K::number},
                   {"points", K::integer}},
                  study_command<flux_taper_call, flux_taper_study>),
        sync_row("study_cancel", {}, study_cancel_command),
        study_row("study_compare", {kRequestArg}, study_command<request_arg<read_compare_request>, compare_study>),
        study_row("study_optimize", {kRequestArg}, study_command<request_arg<read_study_request>, optimize_study>),
        study_row("study_sensitivity", {kRequestArg},
                  study_command<request_arg<read_sensitivity_request>, sensitivity_study>),
        study_row("study_sweep", {kRequestArg}, study_command<request_arg<read_study_request>, sweep_study>),
        study_row("study_tradeoff", {kRequestArg},
                  study_command<request_arg<read_tradeoff_request>, tradeoff_study>),
    };
}

}  // namespace ketterly
