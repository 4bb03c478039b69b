#pragma once
// One erosive prediction of a design as the page, the exports and the case
// loads ask for it: the method resolved against the design's propellant, the
// march run, and the propellant's burn-law notices added to its cautions.
#include <optional>
#include <string_view>

#include "design/motor.hpp"
#include "erosive/resolve_method.hpp"
#include "erosive/run_in.hpp"
#include "json/json.hpp"
#include "prediction/prediction_result.hpp"
#include "prediction/prediction_settings.hpp"
#include "support/result.hpp"

namespace ketterly {

// `params` (an object of parameter names to numbers or texts) replace the
// propellant's constants for this run. The notice that the constants were
// calibrated against another burn law is dropped only when `params` replace
// every one of those constants.
Result<PredictionResult> run_erosive_prediction(const Motor& design, std::string_view method,
                                                const std::optional<Json>& params,
                                                const std::optional<RunIn>& erosive_inputs);

// The settings of a march with a resolved method: its inputs, parameters,
// port length and limits.
PredictionSettings prediction_settings_of(ResolvedMethod resolved);

// True when `params` give a finite number for every numeric constant of the
// propellant's erosive set for `method` (false without such a set).
bool replaces_every_calibrated_constant(const Propellant& propellant, std::string_view method,
                                        const std::optional<Json>& params);

}  // namespace ketterly
