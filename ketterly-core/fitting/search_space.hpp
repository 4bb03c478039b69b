#pragma once
// What a fit of erosive constants searches: each constant with its range and
// start, searched in the natural logarithm of its value, and the elementary
// points of the search (the grid and the simplex moves).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ketterly {

// One constant to fit, in the method's parameter naming.
struct FitParam {
    std::string name;
    double start = 0.0;
    double lo = 0.0;
    double hi = 0.0;

    bool operator==(const FitParam&) const = default;
};

// A search point: the natural logarithm of each fitted constant, in order.
using TrialPoint = std::vector<double>;

// The range and start of a calibratable constant. k_G, beta and G_th have
// their own ranges whatever the registry declares; any other key its
// declared plausible range, else 1e-9 to 1e9, and starts at the geometric
// middle.
FitParam fit_param_for(std::string_view key, std::optional<std::pair<double, double>> plausible);

// Whether a constant of this key and policy is fitted at all. "alpha" never is.
bool is_fitted_constant(std::string_view key, bool calibratable, std::string_view policy);

// Grid points per constant: 25 for one constant, 9 for two, 5 for more.
std::size_t grid_points_per_constant(std::size_t constants);

// The grid values of one constant, from ln(1.0001 lo) up to ln(hi).
std::vector<double> grid_values(const FitParam& param, std::size_t points);

// The points made by appending each of `values`, in order, to a copy of `point`.
std::vector<TrialPoint> extend_trial_points(const TrialPoint& point, const std::vector<double>& values);

// Every combination of the constants' grid values, the first constant
// varying slowest.
std::vector<TrialPoint> grid_trial_points(const std::vector<FitParam>& params);

// ln(max(start, 1.0001 lo)) for each constant.
TrialPoint log_start_point(const std::vector<FitParam>& params);

// c + t (w - c), element by element.
TrialPoint simplex_trial_point(const TrialPoint& c, const TrialPoint& w, double t);
// best + 0.5 (v - best), element by element.
TrialPoint halfway_to_best(const TrialPoint& best, const TrialPoint& v);

// exp(x) held within [lo, hi]; NaN stays NaN.
double constant_value(const FitParam& param, double x);

// "lower" or "upper" when a fitted value sits on that edge of its range
// (within a hundredth of the range's logarithmic width), none when it lies
// inside it or the range is a single value. A constant on an edge was not
// fitted: the best value is at or beyond it.
std::optional<std::string> range_edge_reached(const FitParam& param, double value);

// The largest grid spacing over the constants: the simplex's first step.
double grid_step(const std::vector<FitParam>& params);

// A sentence refusing a range the logarithmic search cannot cover (lo not
// above zero, not finite, or above hi), or none.
std::optional<std::string> unsearchable_range(const FitParam& param);

}  // namespace ketterly
