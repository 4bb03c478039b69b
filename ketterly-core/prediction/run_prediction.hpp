#pragma once
// One erosive prediction of a design as the page, the exports and the case
// loads ask for it: the method resolved against the design's propellant, the
// march run, and the propellant's burn-law notices added to its cautions.
#include <optional>
#include <string_view>

#include "ballistics/run_memo.hpp"
#include "design/motor.hpp"
#include "design/run_in.hpp"
#include "json/json.hpp"
#include "prediction/prediction_result.hpp"
#include "prediction/prediction_settings.hpp"
#include "prediction/resolve_method.hpp"
#include "support/result.hpp"

namespace ketterly {

// `params` (an object of parameter names to numbers or texts) replace the
// propellant's constants for this run. The notice that the constants were
// calibrated against another burn law is dropped whenever `params` hold any
// member: the user is then choosing the constants for this run. The other
// burn-law notices stay. `field_facts` names the inputs in the notes
// (the field registry's lookup wherever the user reads them); without it
// every input counts as the propellant's and is named by its key. The
// baseline, the design's standard run, and its burn map come as `standard`
// says: the caller's run, else the memo's, else run here.
Result<PredictionResult> run_erosive_prediction(const Motor& design, std::string_view method,
                                                const std::optional<Json>& params,
                                                const std::optional<RunIn>& erosive_inputs,
                                                InputFieldLookup field_facts = nullptr,
                                                const StandardRunSource& standard = {});

}  // namespace ketterly
