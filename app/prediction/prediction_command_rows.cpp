/*
 * Builds the table that ties each prediction command's name to its arguments and handler. The
 * handlers read arguments by the names given here, so renaming one means changing both places.
 */
#include "prediction/prediction_commands.hpp"

#include "prediction/liner_command.hpp"

namespace ketterly {

std::vector<CommandEntry> prediction_command_rows() {
    using K = ArgKind;
    // "points" admits any JSON here; export_prediction_command checks the number itself and words
    // the error.
    return {
        async_row("compare_models", {kMotorArg, kRunArg}, compare_models_command),
        async_row("export_prediction",
                  {kMotorArg, {"method", K::text}, {"overrides", K::object_or_null}, {"points", K::any_or_null}, kRunArg},
                  export_prediction_command),
        async_row("liner_exposure", {kMotorArg}, liner_exposure_command),
        async_row("predict_erosive", {kMotorArg, {"method", K::text}, {"overrides", K::object_or_null}, kRunArg},
                  predict_erosive_command),
        async_row("save_prediction", {kMotorArg, {"method", K::text}, {"overrides", K::object_or_null}, kRunArg},
                  save_prediction_command),
    };
}

}  // namespace ketterly
