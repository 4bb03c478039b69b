#pragma once
// Laying a predicted head-end pressure over a measured trace: the part of the
// trace that burned, the early erosive part of the burn, and the predicted
// pressure at each sample of it.
#include <cstddef>
#include <optional>
#include <vector>

#include "design/motor.hpp"
#include "prediction/prediction_result.hpp"

namespace ketterly {

// Samples first..last of a trace, both included.
struct TraceWindow {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t samples() const { return last - first + 1; }
};

// The largest sample, from 0, NaN ignored.
double trace_peak(const std::vector<double>& samples);

// From the first to the last sample above p_amb + 5 % of the rise above it;
// none when the trace never rises above ambient or only one sample does.
std::optional<TraceWindow> burn_window(const std::vector<double>& p_head, double p_amb);

// The burn window cut to the early erosive part: t_end seconds after
// ignition, but at least 21 samples, trace length permitting.
TraceWindow early_window(TraceWindow burn, std::size_t samples, double t_end, double dt);

// When the early erosive part of a predicted burn ends, in seconds after
// ignition: the end of the first step whose narrowest port passes three times
// the throat area or whose web burned passes 40 % of the thickest web.
// `throat_d` is the throat the prediction was run with.
double early_erosive_window_end(const Motor& motor, double throat_d, const std::vector<PredictionStep>& steps,
                                const std::vector<PredictionSnapshot>& snapshots);

// The predicted pressure laid over a trace: step k covers the time up to the
// sum of the first k + 1 step lengths; outside the predicted burn the motor's
// ambient pressure stands.
class PredictedCurve {
public:
    PredictedCurve(const std::vector<PredictionStep>& steps, double ambient);
    double at(double tau) const;
    double total() const { return ends_.empty() ? 0.0 : ends_.back(); }

private:
    const std::vector<PredictionStep>* steps_;
    std::vector<double> ends_;
    double ambient_;
};

}  // namespace ketterly
