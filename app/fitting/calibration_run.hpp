#pragma once
// A calibration: the constants of one erosive method fitted to the user's own
// erosive firings of the propellant on screen.
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "design/motor.hpp"
#include "design/run_in.hpp"
#include "firings/fit_records.hpp"
#include "firings/loaded_trace.hpp"
#include "fitting/fit_search.hpp"
#include "reference/hardware.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

struct CalibrationRequest {
    Motor motor;
    std::string method;
    std::vector<LoadedTrace> traces;
    std::optional<RunIn> run;
    std::optional<Hardware> hardware;
};

// The evaluation budget of a calibration's fit.
inline constexpr uint64_t kCalibrationEvaluations = 600;

// The finished fit, notes and basis included, or the sentence that turned the
// request away. `stop` may end the fit early; `progress` hears how far the
// search has come.
Result<Fit> calibrate_erosive_body(const AppHandle& app, const CalibrationRequest& request,
                                   const CancelToken* stop = nullptr, const FitProgress& progress = {});

}  // namespace ketterly
