#pragma once
// The firing selection as the calibration and validation commands run it:
// with the family's shared folder, the design library and the hardware
// profile found for them.
#include <optional>
#include <vector>

#include "context/app_context.hpp"
#include "fitting/fit_firings.hpp"

namespace ketterly {

// Refuses with "Could not find the Documents folder." when the shared folder
// cannot be told, and a trace whose path the page may not name as
// trace_path_from_page refuses it; otherwise the selection's own answer.
// Without a hardware profile from the page, the placeholder profile sizes
// reference motors.
Result<FitFirings> select_firings_for_fit(const AppHandle& app, const Motor& design,
                                          const std::vector<LoadedTrace>& traces, const ModelInputs& inputs,
                                          const std::optional<Hardware>& hardware);

}  // namespace ketterly
