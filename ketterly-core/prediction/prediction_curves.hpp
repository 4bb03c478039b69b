#pragma once
// Operations on the curves of an erosive prediction: thinning, the time a
// station's value first reaches a level, and the prediction seen as a
// standard simulation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "prediction/prediction_result.hpp"

namespace ketterly {

// Thinning keeps every k-th item, k = max(1, count / per): a list of fewer
// than 2 x per items stays whole, and no thinned list reaches 2 x per items.
inline constexpr size_t kSnapshotsPerStride = 160;     // station profiles of a prediction
inline constexpr size_t kComparisonCurvePoints = 240;  // curves of the comparison of models
inline constexpr size_t kDocumentCurvePoints = 2000;   // curves of a prediction document

size_t thinning_stride(size_t count, size_t per);

// Items 0, k, 2k, ... in order; k of 0 counts as 1.
template <class T>
std::vector<T> keep_every(std::vector<T> items, size_t k) {
    if (k <= 1) return items;
    std::vector<T> kept;
    kept.reserve(items.size() / k + 1);
    for (size_t i = 0; i < items.size(); i += k) kept.push_back(std::move(items[i]));
    return kept;
}

template <class T>
std::vector<T> thin_to(std::vector<T> items, size_t per) {
    const size_t k = thinning_stride(items.size(), per);
    return keep_every(std::move(items), k);
}

// The document's wanted points per curve: the caller's number raised to at
// least 2, or 2000 when none is given.
size_t document_point_target(std::optional<uint64_t> points);

// One sample of a prediction document curve.
struct TracePoint {
    double t_s = 0.0;
    double p_head_pa = 0.0;
    std::optional<double> p_aft_pa;
    double f_n = 0.0;
};

// The points whose index is a multiple of n (n of 0 counts as 1).
std::vector<TracePoint> decimate_curve(const std::vector<TracePoint>& points, size_t n);

// The first time the station's value reaches `level`, interpolated between
// entries: 0 for a level of 0 or less, none when it is never reached.
std::optional<double> station_crossing_time(const std::vector<std::pair<double, std::vector<double>>>& series,
                                            size_t station, double level);
// The same over the kept snapshots' web lists.
std::optional<double> snapshot_web_crossing_time(const std::vector<PredictionSnapshot>& snapshots, size_t station,
                                                 double level);

// The prediction as the record of a standard simulation, for the callers
// that treat both alike. Its pass/fail flags are judged on the prediction's
// own peaks against the design's limits.
SimResult prediction_to_sim_result(const PredictionResult& prediction, const Limits& limits);

}  // namespace ketterly
