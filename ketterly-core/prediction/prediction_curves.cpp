/*
 * Thins prediction curves, finds when a station reaches a level, and recasts a prediction as a
 * standard simulation record. Thinning works by index alone: a stride is computed from the list
 * length and then applied from the first item. Both crossing functions reshape their own kind of
 * series into (time, value) pairs and leave the search to `web_crossing_time`. The recast starts
 * from the baseline summary and overwrites part of it, so its steps depend on their order.
 */
#include "prediction/prediction_curves.hpp"

#include <algorithm>

#include "ballistics/run_motor.hpp"
#include "liner/liner_exposure.hpp"

namespace ketterly {

namespace {

// The (t, value) pairs of one station; an entry without the station gives 0.
template <class Entries, class Time, class Values>
std::vector<std::pair<double, double>> station_pairs(const Entries& entries, size_t station, Time time, Values values) {
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(entries.size());
    for (const auto& entry : entries) {
        const auto& list = values(entry);
        // Entries may have lists of different lengths, so the index is checked for each entry and
        // not once for the series.
        pairs.emplace_back(time(entry), station < list.size() ? static_cast<double>(list[station]) : 0.0);
    }
    return pairs;
}

}  // namespace

// Integer division rounds down, so 500 items at 160 per stride give 3 and 167 are kept. The outer
// max covers short and empty lists, where the quotient is 0. A `per` of 0 avoids dividing by zero
// and makes the stride the whole count, which keeps the first item alone.
size_t thinning_stride(size_t count, size_t per) { return std::max<size_t>(1, per == 0 ? count : count / per); }

size_t document_point_target(std::optional<uint64_t> points) {
    if (!points) return kDocumentCurvePoints;
    return static_cast<size_t>(std::max<uint64_t>(*points, 2));
}

std::vector<TracePoint> decimate_curve(const std::vector<TracePoint>& points, size_t n) {
    // A stride of 0 would never advance the loop below.
    const size_t k = std::max<size_t>(n, 1);
    std::vector<TracePoint> kept;
    kept.reserve(points.size() / k + 1);
    for (size_t i = 0; i < points.size(); i += k) kept.push_back(points[i]);
    return kept;
}

std::optional<double> station_crossing_time(const std::vector<std::pair<double, std::vector<double>>>& series,
                                            size_t station, double level) {
    // The second lambda spells out a reference return type, since a plain `auto` return would copy
    // the list for each entry.
    return web_crossing_time(
        station_pairs(series, station, [](const auto& e) { return e.first; },
                      [](const auto& e) -> const std::vector<double>& { return e.second; }),
        level);
}

std::optional<double> snapshot_web_crossing_time(const std::vector<PredictionSnapshot>& snapshots, size_t station,
                                                 double level) {
    return web_crossing_time(
        station_pairs(snapshots, station, [](const PredictionSnapshot& s) { return s.t; },
                      [](const PredictionSnapshot& s) -> const std::vector<float>& { return s.web; }),
        level);
}

SimResult prediction_to_sim_result(const PredictionResult& prediction, const Limits& limits) {
    const PredictionSummary& p = prediction.summary;
    SimResult sim;
    SimSummary& s = sim.summary;
    // The design's own figures (throat at ignition and at the end, specific
    // impulse, mass, loading, port, web) are the no-erosion baseline's; the
    // burn's are the prediction's.
    s = prediction.baseline;
    burn_figures(s) = burn_figures(p);
    // This must follow the burn figures: the copied flags were the baseline's, and judging earlier
    // would test the baseline's peaks.
    judge_limits(s, limits);

    sim.steps = prediction.steps;
    return sim;
}

}  // namespace ketterly
