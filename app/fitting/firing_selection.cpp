/*
 * Rebuilds the fired motors from the design, the traces and the design library, and bundles them
 * with the caller's inputs, which pass through unchanged.
 */
#include "fitting/firing_selection.hpp"

#include "files/shared_folders.hpp"
#include "fitting/fired_motor.hpp"

namespace ketterly {

Result<FitFirings> select_firings_for_fit(const AppHandle& app, const Motor& motor,
                                               const std::vector<LoadedTrace>& traces, const ModelInputs& inputs) {
    auto library = motors_folder(app);
    if (!library) return std::move(library).take_error();
    FitFirings selection;
    selection.inputs = inputs;
    // Cautions are written straight into the selection, so a failed rebuild drops them too.
    auto firings = rebuild_fired_motors(motor, traces, *library, selection.cautions);
    if (!firings) return std::move(firings).take_error();
    selection.firings = std::move(*firings);
    return selection;
}

}  // namespace ketterly
