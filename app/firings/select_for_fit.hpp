#pragma once
// The firing selection as the fit, calibration and validation commands run
// it: with the family's shared folder and the design library found for them.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "firings/firing_selection.hpp"
#include "router/router.hpp"

namespace ketterly {

// The rebuild of the fired motors, given the design library folder it may
// read test designs from.
using LibraryMotorRebuild = std::function<Result<std::vector<Motor>>(
    const std::vector<LoadedTrace>& firings, const std::filesystem::path& library, std::vector<std::string>& notes)>;

// Refuses with "Could not find the Documents folder." when the shared folder
// cannot be told; otherwise the selection's own answer.
Result<FiringSelection> select_firings_for_fit(const AppHandle& app, const Motor& design,
                                               const std::vector<LoadedTrace>& firings, const ModelInputs& inputs,
                                               const LibraryMotorRebuild& rebuild);

}  // namespace ketterly
