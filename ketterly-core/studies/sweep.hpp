#pragma once
// The sweep: a design evaluated over a regular grid of one or two variables,
// every grid point on its own, without searching.
#include <cstdint>
#include <string>
#include <vector>

#include "studies/point_evaluation.hpp"
#include "studies/study_request.hpp"
#include "support/result.hpp"

namespace ketterly {

// The most values one axis may take: 101 per axis keeps a two-variable grid
// to about ten thousand simulations.
inline constexpr uint64_t kMaxSweepSteps = 101;

// n values from min to max: i * (max - min) / (n - 1) + min.
std::vector<double> sweep_axis_values(const Variable& variable, uint64_t n);

// One point per grid value, the first variable varying slowest, in grid
// order. Points not started when the study is cancelled come back stopped.
Result<std::vector<StudyPoint>> study_sweep(const Request& request, const StudyContext& context);
Result<std::vector<StudyPoint>> study_sweep(const Request& request, const StudyContext& context,
                                            const PointEvaluator& evaluate);

// The sweep's answer: {"points","simulated","stopped"}, the points in grid
// order, how many of them ran (Stop kept none of those from finishing) and
// whether Stop kept any from running.
std::string sweep_json_text(const std::vector<StudyPoint>& points);

}  // namespace ketterly
