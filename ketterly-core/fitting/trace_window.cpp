/*
 * Decides which samples of a measured trace to compare with a predicted burn, and reads the
 * predicted pressure at a given time. burn_window finds the burning part of the trace,
 * early_erosive_window_end derives a cut-off time from the prediction, and early_window turns that
 * time into sample indices. PredictedCurve then looks up pressures by time from ignition, using
 * the same running sum of step lengths as the cut-off.
 */
#include "fitting/trace_window.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ketterly {


double trace_peak(const std::vector<double>& samples) {
    double peak = 0.0;
    for (double p : samples)
        if (p > peak) peak = p;  // NaN never compares greater
    return peak;
}

std::optional<TraceWindow> burn_window(const std::vector<double>& p_head, double p_amb) {
    if (p_head.empty()) return std::nullopt;
    const double peak = trace_peak(p_head);
    if (!(peak > p_amb)) return std::nullopt;
    // With 100000 ambient and a peak of 2100000 the threshold is 200000. Only the outermost
    // samples above it matter, so dips in between stay in the window.
    const double threshold = p_amb + 0.05 * (peak - p_amb);
    std::optional<std::size_t> first, last;
    for (std::size_t i = 0; i < p_head.size(); ++i) {
        if (!(p_head[i] > threshold)) continue;
        if (!first) first = i;
        last = i;
    }
    if (!first || *last <= *first) return std::nullopt;
    return TraceWindow{*first, *last};
}

// With first = 10, last = 200 and a cut-off 50 samples long, the window ends at 60; a cut-off of 5
// samples is overruled by the minimum and it ends at 30. The minimum may reach past the burn's
// last sample, but not past the trace. The trace must not be empty, since samples - 1 would wrap.
TraceWindow early_window(TraceWindow burn, std::size_t samples, double t_end, double dt) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    const double k_real = std::ceil(t_end / dt);
    std::size_t k = 0;
    // Tested before the cast, because converting a double too large for size_t is undefined; an
    // infinite quotient ends here too.
    if (k_real >= static_cast<double>(kMax))
        k = kMax;
    else if (k_real > 0.0)  // NaN and negative stay 0
        k = static_cast<std::size_t>(k_real);
    const std::size_t m = burn.first;
    // These sums stop at the largest index instead of wrapping round to a small one.
    const std::size_t m_k = k > kMax - m ? kMax : m + k;
    const std::size_t at_least = m > kMax - 20 ? kMax : m + 20;
    const std::size_t w = std::min(samples - 1, std::max(at_least, std::min(burn.last, m_k)));
    return {m, w};
}

double early_erosive_window_end(const Motor& motor, double throat_d, const std::vector<PredictionStep>& steps,
                                const std::vector<PredictionSnapshot>& snapshots) {
    const double a_t = std::numbers::pi * (throat_d / 2.0) * (throat_d / 2.0);
    double thickest = 0.0;
    for (const Grain& g : motor.grains) {
        if (g.sections.empty()) continue;
        double smallest = std::numeric_limits<double>::infinity();
        for (const Section& s : g.sections) {
            smallest = std::min(smallest, s.start.core_d);
            if (s.end) smallest = std::min(smallest, s.end->core_d);
        }
        // The narrowest core gives the thickest web: an od of 80 and a core of 30 give 25. A core
        // wider than the grain counts as no web.
        thickest = std::max(thickest, (g.od - std::min(smallest, g.od)) / 2.0);
    }
    double all = 0.0;
    for (const auto& s : steps) all += s.dt;
    if (snapshots.empty()) return all;

    double elapsed = 0.0;
    // Kept from step to step, so the snapshots are walked only once.
    std::size_t near = 0;
    for (const auto& step : steps) {
        // The snapshot nearest the step's time, the earlier on a tie; both lists run in time order.
        while (near + 1 < snapshots.size() &&
               std::abs(snapshots[near + 1].t - step.t) < std::abs(snapshots[near].t - step.t))
            ++near;
        const PredictionSnapshot& snap = snapshots[near];
        // Added before the tests, so the time returned is the end of the step that passed a limit.
        elapsed += step.dt;
        double d_min = std::numeric_limits<double>::infinity();
        for (float d : snap.port_d)
            if (d > 0.0f) d_min = std::min(d_min, static_cast<double>(d));
        // Without a positive port diameter the area test is skipped and only the web can end the
        // window at this step.
        if (std::isfinite(d_min)) {
            const double a_p = std::numbers::pi * (d_min / 2.0) * (d_min / 2.0);
            if (a_t > 0.0 && a_p / a_t > 3.0) return elapsed;
        }
        if (thickest > 0.0 && !snap.web.empty()) {
            const double w = *std::max_element(snap.web.begin(), snap.web.end());
            if (w / thickest > 0.4) return elapsed;
        }
    }
    return all;
}

// Keeps a pointer to the caller's steps, which must outlive the curve and stay unchanged, as the
// end times are summed only here.
PredictedCurve::PredictedCurve(const std::vector<PredictionStep>& steps, double ambient)
    : steps_(&steps), ambient_(ambient) {
    ends_.reserve(steps.size());
    double t = 0.0;
    for (const auto& s : steps) {
        t += s.dt;
        ends_.push_back(t);
    }
}

double PredictedCurve::at(double tau) const {
    // No step to read: the chamber stands at ambient.
    if (ends_.empty() || tau < 0.0 || tau > total()) return ambient_;
    // Finds the first step whose end is not before tau. With two steps of 0.1 s, 0.05 reads the
    // first step and 0.15 the second.
    auto it = std::lower_bound(ends_.begin(), ends_.end(), tau);
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(it - ends_.begin()), ends_.size() - 1);
    return (*steps_)[k].pressure;
}

}  // namespace ketterly
