#pragma once
// The firings behind the traces the page sends, made ready for a calibration
// or a validation: each motor rebuilt as fired, the method inputs to run
// with, and the cautions the user must read with the result.
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "design/motor.hpp"
#include "erosive/model_inputs.hpp"
#include "firings/loaded_trace.hpp"
#include "fitting/selected_firing.hpp"
#include "support/result.hpp"

namespace ketterly {

struct FitFirings {
    ModelInputs inputs;
    std::vector<SelectedFiring> firings;  // in the user's order
    std::vector<std::string> cautions;
};

// Finds the design library and rebuilds the fired motors. Refuses with
// "Could not find the Documents folder." when there is none.
Result<FitFirings> select_firings_for_fit(const AppHandle& app, const Motor& motor,
                                               const std::vector<LoadedTrace>& traces, const ModelInputs& inputs);

}  // namespace ketterly
