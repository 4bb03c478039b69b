#pragma once
// Validating an erosive method against firings: each motor as fired is
// predicted with the method's published constants and its head-end pressure
// compared with the measured trace, peak and integral, over the early
// erosive part of the burn only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "erosive/erosive_model.hpp"
#include "firings/fit_records.hpp"
#include "fitting/selected_firing.hpp"
#include "fitting/trace_window.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

// The tolerance a validation runs at when it is given none it can use.
inline constexpr double kDefaultTolerancePc = 10.0;

// The given tolerance when it is finite and above zero, else the default.
double validation_tolerance(std::optional<double> given);

// The first firing without a positive sample interval, or recorded below 990
// samples a second, refused in the words of the run that reads the firings:
// `run` is what needs the samples ("a validation") and `use` what it does
// with them ("compare"); none when all are fine.
std::optional<std::string> check_validation_sample_rate(const std::vector<SelectedFiring>& firings,
                                                        std::string_view run = "a validation",
                                                        std::string_view use = "compare");

// One firing's row: the predicted curve laid over the window from its first
// sample, peak and integral compared, passing when the absolute peak error is
// within the tolerance.
TestValidation compare_with_trace(const SelectedFiring& firing, TraceWindow window, const PredictedCurve& curve,
                                  double tolerance_pc);

// The one caution that says which part of each burn a report compared: the
// rows' windows from ignition, a single end when they all end alike to the
// millisecond, else the shortest and longest.
std::string compared_window_caution(const std::vector<TestValidation>& rows);

// One report for the method; the first refusal ends the call.
// `calibrated` says the method is characterized by calibration, which a
// validation turns away. `stop`, looked at before each firing and between
// the steps of its march, ends the call with kValidationStoppedText;
// `compared` is called after each firing.
Result<ValidationReport> validate_erosive_model(const ErosiveModel& model, bool calibrated, const ModelInputs& inputs,
                                                const std::vector<SelectedFiring>& firings, double tolerance_pc,
                                                const CancelToken* stop = nullptr,
                                                const std::function<void()>& compared = {});

inline constexpr std::string_view kValidationStoppedText =
    "The validation was stopped before it finished, so there is no report.";

}  // namespace ketterly
