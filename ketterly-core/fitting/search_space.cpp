/*
 * Prepares a search for constants in logarithmic space. Each constant gets a range and a start,
 * from which come a full grid of trial points, a start point, and the first step and moves of a
 * simplex. A point holds logarithms in the order of the parameter list, so the same order is
 * needed when constant_value turns a coordinate back into a value. The logarithms need a positive
 * lower end, which unsearchable_range tests.
 */
#include "fitting/search_space.hpp"

#include <algorithm>
#include <cmath>

namespace ketterly {

namespace {

// The lower end is nudged just inside the range, so that a clamp at lo never
// meets a point exactly on it.
double nudged_lo(const FitParam& p) { return 1.0001 * p.lo; }

}  // namespace

FitParam fit_param_for(std::string_view key, std::optional<std::pair<double, double>> plausible) {
    if (key == "k_G") return {std::string(key), 2e-4, 1e-7, 0.01};
    if (key == "beta") return {std::string(key), 53.0, 5.0, 500.0};
    if (key == "G_th") return {std::string(key), 800.0, 10.0, 5000.0};
    const double lo = plausible ? plausible->first : 1e-9;
    const double hi = plausible ? plausible->second : 1e9;
    // The geometric middle is the midpoint in logarithms: 0.1 to 10 starts at 1. A declared lower
    // end of 0 gives a start of 0, and unsearchable_range refuses that range.
    return {std::string(key), std::sqrt(lo * hi), lo, hi};
}

bool is_fitted_constant(std::string_view key, bool calibratable, std::string_view policy) {
    if (!calibratable) return false;
    if (policy != "literature_default" && policy != "fit_only" && policy != "computed_or_fitted") return false;
    return key != "alpha";
}

// The count per constant falls because the grid is a full product: 25 points for one constant, 9 x
// 9 = 81 for two, 125 for three, then five times more for each further one.
std::size_t grid_points_per_constant(std::size_t constants) {
    if (constants <= 1) return 25;
    if (constants == 2) return 9;
    return 5;
}

std::vector<double> grid_values(const FitParam& param, std::size_t points) {
    const double a = std::log(std::max(param.lo, nudged_lo(param)));
    // The high end is raised to the nudged low end when it lies below it, so a very narrow range
    // yields equal values and never a descending grid.
    const double b = std::log(std::max(param.hi, nudged_lo(param)));
    std::vector<double> values;
    values.reserve(points);
    // A single point takes the low end, since the general formula would divide zero by zero.
    for (std::size_t k = 0; k < points; ++k)
        values.push_back(points == 1 ? a : a + static_cast<double>(k) * (b - a) / static_cast<double>(points - 1));
    return values;
}

std::vector<TrialPoint> extend_trial_points(const TrialPoint& point, const std::vector<double>& values) {
    std::vector<TrialPoint> out;
    out.reserve(values.size());
    for (double v : values) {
        TrialPoint p = point;
        p.push_back(v);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<TrialPoint> grid_trial_points(const std::vector<FitParam>& params) {
    const std::size_t per = grid_points_per_constant(params.size());
    // Starts from one empty point, not an empty list, or there would be nothing to extend. For two
    // constants the list grows from 1 to 9 to 81.
    std::vector<TrialPoint> points{TrialPoint{}};
    for (const FitParam& p : params) {
        const auto values = grid_values(p, per);
        std::vector<TrialPoint> next;
        next.reserve(points.size() * values.size());
        for (const TrialPoint& point : points)
            for (auto& extended : extend_trial_points(point, values)) next.push_back(std::move(extended));
        points = std::move(next);
    }
    return points;
}

TrialPoint log_start_point(const std::vector<FitParam>& params) {
    TrialPoint x;
    x.reserve(params.size());
    for (const FitParam& p : params) {
        const double nudged = nudged_lo(p);
        // Only the low end is applied here: a start of 20 in a range of 1 to 10 stays at ln(20),
        // and constant_value does the clamping later.
        x.push_back(std::isnan(nudged) ? std::log(p.start) : std::log(std::max(p.start, nudged)));
    }
    return x;
}

// With t = 0 this is c, with t = 1 it is w, and a negative t lands on the far side of c from w.
// Both points must have the same length.
TrialPoint simplex_trial_point(const TrialPoint& c, const TrialPoint& w, double t) {
    TrialPoint out(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) out[i] = c[i] + t * (w[i] - c[i]);
    return out;
}

TrialPoint halfway_to_best(const TrialPoint& best, const TrialPoint& v) {
    TrialPoint out(best.size());
    for (std::size_t i = 0; i < best.size(); ++i) out[i] = best[i] + 0.5 * (v[i] - best[i]);
    return out;
}

double constant_value(const FitParam& param, double x) {
    const double v = std::exp(x);
    if (std::isnan(v)) return v;
    return std::min(std::max(v, param.lo), param.hi);
}

std::optional<std::string> range_edge_reached(const FitParam& param, double value) {
    const double width = std::log(param.hi) - std::log(param.lo);
    // Written as negated comparisons so that NaN also ends here, along with single-value ranges
    // and values that have no logarithm.
    if (!(width > 0.0) || !(value > 0.0)) return std::nullopt;
    // For 5 to 500 the width is ln(100) = 4.605 and the margin 0.046, so values up to about 5.24
    // count as lower and those from about 477.5 as upper.
    const double near = 0.01 * width;
    if (std::log(value) - std::log(param.lo) <= near) return "lower";
    if (std::log(param.hi) - std::log(value) <= near) return "upper";
    return std::nullopt;
}

double grid_step(const std::vector<FitParam>& params) {
    const std::size_t per = grid_points_per_constant(params.size());
    double step = 0.0;
    for (const FitParam& p : params) {
        const auto values = grid_values(p, per);
        if (values.size() > 1) step = std::max(step, (values.back() - values.front()) / static_cast<double>(per - 1));
    }
    return step;
}

std::optional<std::string> unsearchable_range(const FitParam& p) {
    // Equal ends pass, because one positive value can still be evaluated.
    if (std::isfinite(p.lo) && std::isfinite(p.hi) && p.lo > 0.0 && p.lo <= p.hi) return std::nullopt;
    return "The constant " + p.name +
           " has no positive range to search, so it cannot be fitted. Enter it by hand, or fit the method's other "
           "constants.";
}

}  // namespace ketterly
