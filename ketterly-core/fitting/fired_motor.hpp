#pragma once
// Rebuilding, for each chosen firing, the motor that was actually fired: a
// reference motor from the test plan beside the firing or sized again from the
// hardware profile, the fired revision of a design from the firing's folder or
// the design library, or the design on screen, with the throat measured before
// the firing.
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

// The motor of every trace, in the traces' order, or the first firing whose
// motor cannot be rebuilt, in a sentence naming it. Notes on where each motor
// came from are appended to `notes`. `hardware` and `inputs` size a reference
// design when no usable test plan was published with its firing. The files
// beside a trace are read in the folder of its `path`, none for a path
// without one; the design library is read at most once, for all the firings.
Result<std::vector<SelectedFiring>> rebuild_fired_motors(const Motor& on_screen, const std::vector<LoadedTrace>& traces,
                                                         const Hardware& hardware, const ModelInputs& inputs,
                                                         const std::filesystem::path& library_folder,
                                                         std::vector<std::string>& notes);

// The motor with the trace of its firing.
SelectedFiring selected_firing(Motor motor, const LoadedTrace& trace);

// The throat measured before the firing, fixed, with its measured growth when
// the throat measured after it is larger; nothing without a measured throat.
void apply_measured_throat(Motor& motor, const LoadedTrace& trace);

}  // namespace ketterly
