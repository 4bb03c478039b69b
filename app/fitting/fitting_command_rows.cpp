/*
 * Ties each fitting command's name to its arguments and handler, with fits and validations as
 * study rows and the rewording of a held fit as a sync row.
 */
#include "fitting/fitting_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> fitting_command_rows() {
    using K = ArgKind;
    // The first two names share one handler, so their argument lists must stay alike.
    return {
        study_row("calibrate_erosive",
                  {kMotorArg, {"method", K::text}, kTracesArg, kRunArg, kHardwareOrNullArg, kUnitsArg},
                  calibrate_erosive_command),
        study_row("fit_erosive", {kMotorArg, {"method", K::text}, kTracesArg, kRunArg, kHardwareOrNullArg, kUnitsArg},
                  calibrate_erosive_command),
        sync_row("fit_determinacy", {{"fit", K::record}, kUnitsArg}, fit_determinacy_command),
        study_row("validate_erosive",
                  {kMotorArg, kTracesArg, {"tolerancePc", K::number_or_null}, kRunArg, kHardwareOrNullArg},
                  validate_erosive_command),
    };
}

}  // namespace ketterly
