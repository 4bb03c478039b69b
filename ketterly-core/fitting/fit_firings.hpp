#pragma once
// The firings chosen for a calibration or a validation, checked by the firing
// selection and each rebuilt as the motor that was fired, ready to be scored.
#include <cstddef>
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

// The most firings one calibration or validation takes: each is predicted at
// every step of a search, and a few at different mass fluxes say what many do.
inline constexpr std::size_t kMostFiringsPerRun = 50;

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
// design on screen and the hardware profile on screen. More than
// kMostFiringsPerRun firings are refused with a sentence before any is read.
Result<FitFirings> select_fit_firings(const Motor& design, const std::vector<LoadedTrace>& traces,
                                      const ModelInputs& inputs, const Hardware& hardware,
                                      const FiringFolders& folders);

}  // namespace ketterly
