#include "flight_export/export_curve.hpp"

#include "ballistics/simulate_command.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

Result<ExportCurve> curve_for_export(const Motor& motor, std::string_view choice, const std::optional<Json>& erosive,
                                     const SimResult* standard) {
    if (auto problem = validate_motor(motor)) return fail(*problem);
    if (choice == "erosive") {
        // No erosive prediction can be run for export yet, whatever the page
        // asks; an erosive curve is never replaced by the standard one.
        (void)erosive;
        return fail(kNoErosivePredictionToSend);
    }
    if (standard) return ExportCurve{std::nullopt, *standard, std::nullopt};
    auto sim = simulate_motor(motor);
    if (!sim) return std::move(sim).take_error();
    return ExportCurve{std::nullopt, std::move(*sim), std::nullopt};
}

}  // namespace ketterly
