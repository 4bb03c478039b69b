/*
 * Hands the chosen traces to the firing selection together with a callback that rebuilds the fired
 * motors, then joins each motor that comes back to its trace by position. An error from the
 * selection is passed on to the caller, and so is one from the rebuild to the selection.
 */
#include "fitting/fit_firings.hpp"

#include "firings/firing_selection.hpp"
#include "fitting/fired_motor.hpp"

namespace ketterly {

Result<FitFirings> select_fit_firings(const Motor& design, const std::vector<LoadedTrace>& traces,
                                      const ModelInputs& inputs, const Hardware& hardware,
                                      const FiringFolders& folders) {
    if (traces.size() > kMostFiringsPerRun)
        return fail("Ketterly calibrates or validates from at most " + std::to_string(kMostFiringsPerRun) +
                    " firings at a time, and " + std::to_string(traces.size()) +
                    " were chosen. Choose fewer: a few firings at different mass fluxes say as much as many of the "
                    "same motor.");
    // Captures by reference, so it may only be called while this function is running.
    const FiredMotorRebuild rebuild = [&](const std::vector<LoadedTrace>& chosen,
                                          std::vector<std::string>& notes) -> Result<std::vector<Motor>> {
        auto fired = rebuild_fired_motors(design, chosen, hardware, inputs, folders.library, notes);
        if (!fired) return std::move(fired).take_error();
        std::vector<Motor> motors;
        // Only the motor is kept from each rebuilt firing. The order must stay that of the traces,
        // because motors[i] is later joined to traces[i].
        for (SelectedFiring& f : *fired) motors.push_back(std::move(f.motor));
        return motors;
    };
    auto selection = select_firings(design, traces, inputs, folders.shared, rebuild);
    if (!selection) return std::move(selection).take_error();
    FitFirings out;
    out.inputs = selection->inputs;
    out.cautions = std::move(selection->cautions);
    // The selection sets each motor's propellant and measured grains; the
    // trace of each firing goes with its motor.
    for (size_t i = 0; i < traces.size() && i < selection->motors.size(); ++i)
        out.firings.push_back(selected_firing(std::move(selection->motors[i]), traces[i]));
    return out;
}

}  // namespace ketterly
