#pragma once
// The erosive-burning ballistic prediction: the motor burned back station by
// station along the port, each at its own rate eps x r0, where the erosive
// ratio eps of a station depends on the port mass flux the stations upstream
// give it. Each step repeats pressure, base rate, flux and ratio until the
// ratios settle.
#include "burn_map/burn_map.hpp"
#include "burn_map/burn_map_memo.hpp"
#include "design/motor.hpp"
#include "erosive/erosive_model.hpp"
#include "prediction/prediction_result.hpp"
#include "prediction/prediction_settings.hpp"
#include "support/result.hpp"

namespace ketterly {

// The prediction of a validated design on its burn map. Fails with a
// sentence when the pressure runs away, the model fails at a station, or the
// motor never takes a step.
Result<PredictionResult> predict_erosive_burn(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                              const PredictionSettings& settings);

// The march of that prediction alone, every step with its station snapshot,
// without the baseline, liner and notes the page's prediction adds: what a fit
// needs of each of its many evaluations.
Result<MarchRecord> march_erosive_burn(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                       const PredictionSettings& settings);

// Validates the design, builds its burn map (or takes the one `maps` keeps
// for it) and runs the march.
Result<PredictionResult> predict_design(const Motor& motor, const ErosiveModel& model,
                                        const PredictionSettings& settings, BurnMapMemo* maps = nullptr);

}  // namespace ketterly
