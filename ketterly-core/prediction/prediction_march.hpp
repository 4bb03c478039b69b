#pragma once
// The erosive-burning ballistic prediction: the motor run at a method's
// rates, each station along the port burning at its own rate eps x r0, where
// the erosive ratio eps of a station depends on the port mass flux the
// stations upstream give it. Each step repeats pressure, base rate, flux and
// ratio until the ratios settle.
#include "ballistics/run_memo.hpp"
#include "ballistics/run_motor.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"
#include "erosive/erosive_model.hpp"
#include "prediction/prediction_result.hpp"
#include "prediction/prediction_settings.hpp"
#include "support/result.hpp"

namespace ketterly {

// The run at the method's rates alone, every step with its station snapshot,
// without the baseline, liner and notes the page's prediction adds: what a fit
// needs of each of its many evaluations. `map` is the validated design's.
// Fails with a sentence when the pressure runs away, the model fails at a
// station, or the motor never takes a step.
Result<MarchRecord> march_erosive_burn(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                       const PredictionSettings& settings);

// The prediction of a design: its standard run, the very run `simulate`
// answers, as the baseline; the run at the method's rates from the same sized
// throat; and the two assembled with the liner and the notes. Refuses what
// `simulate` refuses, in the same words. The baseline comes as `standard`
// says when it names a run or a memo, else it is run here with its map as
// `from` says. At an entered c* the baseline burns at that c*, so only the
// standard run's map is taken over.
Result<PredictionResult> predict_design(const Motor& motor, const ErosiveModel& model,
                                        const PredictionSettings& settings, const MapSource& from = {},
                                        const StandardRunSource& standard = {});

}  // namespace ketterly
