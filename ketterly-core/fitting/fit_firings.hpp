#pragma once
// The firings chosen for a calibration or a validation, checked by the firing
// selection and each rebuilt as the motor that was fired, ready to be scored.
#include <filesystem>
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "erosive/model_inputs.hpp"
#include "firings/loaded_trace.hpp"
#include "fitting/selected_firing.hpp"
#include "reference/hardware.hpp"
#include "support/result.hpp"

namespace ketterly {

struct FitFirings {
    ModelInputs inputs;                   // as the firings settle them
    std::vector<SelectedFiring> firings;  // in the user's order
    std::vector<std::string> cautions;
};

// Where the selection reads from: Documents/Brennock (its Batches folder) and
// the design library, Documents/Brennock/Motors.
struct FiringFolders {
    std::filesystem::path shared;
    std::filesystem::path library;
};

// The selection's checks and refusals, with the fired-motor rebuild for the
// design on screen and the hardware profile on screen.
Result<FitFirings> select_fit_firings(const Motor& design, const std::vector<LoadedTrace>& traces,
                                      const ModelInputs& inputs, const Hardware& hardware,
                                      const FiringFolders& folders);

}  // namespace ketterly
