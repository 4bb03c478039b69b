#pragma once
// The erosive prediction as the page receives it: one compact JSON object,
// members in a fixed order, numbers in their shortest exact form, a number
// that is not finite as null, optional members left out rather than null.
#include <string>

#include "prediction/prediction_result.hpp"

namespace ketterly {

std::string prediction_json_text(const PredictionResult& result);

}  // namespace ketterly
