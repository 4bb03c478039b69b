#pragma once
// Fitting the constants of one erosive method to recorded firings: a coarse
// logarithmic grid over the whole range, then two simplex searches from its
// best point, each evaluation predicting every firing with the method and
// comparing the prediction with the measured head-end pressure.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "erosive/erosive_model.hpp"
#include "firings/fit_records.hpp"
#include "fitting/search_space.hpp"
#include "fitting/selected_firing.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

struct FitSetup {
    std::vector<FitParam> params;           // the search coordinates, in order
    std::map<std::string, double> numbers;  // constants held at given values
    std::map<std::string, std::string> texts;
    uint64_t max_evaluations = 600;
    bool early_window = true;  // false: the whole burn
    bool log_metric = true;    // false: relative to the peak
};

// The answer of one firing's comparison at one set of constants.
struct FiringResiduals {
    TestFit row;
    double sum_squares = 0.0;
    double peak_flux = 0.0;      // kg/(m2 s), of the prediction
    double peak_pressure = 0.0;  // Pa
    double lowest_pressure = 0.0;
    double peak_eps = 0.0;  // the prediction's largest erosive ratio
};

// How far a fit has come: the search's phase (0 the grid over the whole
// range, 1 and 2 its two simplex searches), the evaluations made so far and
// the best constants yet, with their relative root-mean-square residual.
struct FitProgressReport {
    std::size_t phase = 0;
    static constexpr std::size_t phases = 3;
    uint64_t evaluations = 0;
    std::map<std::string, double> best;
    double best_rms = 0.0;
};
// Called after every evaluation once there is a best point, one call at a
// time: on the pool's threads while several points are evaluated at once.
using FitProgress = std::function<void(const FitProgressReport&)>;

// For each firing, the index of the first firing fired in the same motor:
// firings of one motor share its burn map and its prediction.
std::vector<std::size_t> same_motor_as(const std::vector<SelectedFiring>& firings);

// A refusal for a trace with no burn to fit to or no sample interval, in the
// fit's words; none when the firing can be fitted.
std::optional<std::string> check_fit_trace(const SelectedFiring& firing);

// The fitted constants, rows and search record; notes and basis are the
// caller's. Evaluations run on the data-parallel pool, the answer is the same
// for any number of threads. `stop` ends the search early with a refusal; it
// is looked at before each firing is predicted, so it takes effect within one
// prediction.
Result<Fit> fit_erosive_constants(const std::vector<SelectedFiring>& firings, const ErosiveModel& model,
                                  const ModelInputs& inputs, const FitSetup& setup, const CancelToken* stop = nullptr,
                                  const FitProgress& progress = {});

}  // namespace ketterly
