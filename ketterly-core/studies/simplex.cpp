/*
 * Maximises an objective without derivatives by moving the vertices of a simplex in unit
 * coordinates. refine_simplex costs the starting vertices, then repeatedly sorts them, measures
 * their spread and replaces the worst, or shrinks all toward the best. Each evaluation goes
 * through one lambda that counts it, clamps the point for the objective and has simplex_cost
 * charge for what the clamping removed.
 */
#include "studies/simplex.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace ketterly {
namespace {

UnitPoint clamped(const UnitPoint& x) {
    UnitPoint c = x;
    for (double& v : c) v = std::clamp(v, 0.0, 1.0);
    return c;
}

// p + t * (p - q)
UnitPoint combine(const UnitPoint& p, const UnitPoint& q, double t) {
    UnitPoint out(p.size());
    for (size_t i = 0; i < p.size(); ++i) out[i] = p[i] + t * (p[i] - q[i]);
    return out;
}

struct Vertex {
    UnitPoint x;
    double cost = 0.0;
};

}  // namespace

double simplex_cost(const UnitPoint& x, double f) {
    // A failed objective becomes a huge finite cost, 1e30 inside the box, so such a vertex still
    // compares with the others.
    if (!std::isfinite(f)) f = -1e30;
    double outside = 0.0;
    for (double v : x) outside += std::abs(v - std::clamp(v, 0.0, 1.0));
    // The penalty grows with |f|, at least 1, to outweigh the gain outside: x = 1.1 with f = 5
    // costs 1000 * 0.1 * 5 - 5 = 495.
    return 1000.0 * outside * std::max(std::abs(f), 1.0) - f;
}

bool refine_simplex(const UnitPoint& start, double step, size_t budget, const std::function<double(const UnitPoint&)>& objective,
                    const std::function<void()>& progress, const CancelToken& cancel) {
    const size_t n = start.size();
    size_t evaluations = 0;
    auto cost = [&](const UnitPoint& x) {
        ++evaluations;
        return simplex_cost(x, objective(clamped(x)));
    };

    // Every evaluation is a whole simulation: the stop token is looked at
    // before each one of the starting simplex and of a shrink, not only
    // between iterations.
    std::vector<Vertex> simplex;
    simplex.reserve(n + 1);
    if (cancel.cancelled()) return true;
    simplex.push_back({start, cost(start)});
    for (size_t j = 0; j < n; ++j) {
        if (cancel.cancelled()) return true;
        UnitPoint x = start;
        // Steps down where stepping up would leave the box: 0.9 with step 0.15 gives 0.75.
        x[j] = start[j] + step <= 1.0 ? start[j] + step : start[j] - step;
        simplex.push_back({x, cost(x)});
    }

    size_t iterations = 0;
    while (evaluations < budget) {
        if (cancel.cancelled()) return true;
        // strong_order is total even over NaN, as the sort requires; a plain < is not.
        std::stable_sort(simplex.begin(), simplex.end(), [](const Vertex& a, const Vertex& b) {
            return std::strong_order(a.cost, b.cost) < 0;
        });
        double size = 0.0;
        for (const Vertex& v : simplex)
            for (size_t i = 0; i < n; ++i) {
                const double d = std::abs(v.x[i] - simplex[0].x[i]);
                if (!std::isnan(d)) size = std::max(size, d);
            }
        if (size < 0.002) return false;

        Vertex& worst = simplex[n];
        const double fw = worst.cost;
        UnitPoint centroid(n, 0.0);
        for (size_t k = 0; k < n; ++k)
            for (size_t i = 0; i < n; ++i) centroid[i] += simplex[k].x[i];
        for (double& c : centroid) c /= static_cast<double>(n);

        UnitPoint r = combine(centroid, worst.x, 1.0);
        const double fr = cost(r);
        if (simplex[0].cost > fr) {
            UnitPoint e = combine(centroid, worst.x, 2.0);
            const double fe = cost(e);
            if (fr > fe) worst = {std::move(e), std::min(fe, fr)};
            else worst = {std::move(r), std::min(fe, fr)};
        } else if (simplex[n - 1].cost > fr) {
            worst = {std::move(r), fr};
        } else {
            // Goes halfway beyond the centroid if the reflection beat the worst vertex, else
            // halfway back toward the worst.
            UnitPoint k = combine(centroid, worst.x, fw > fr ? 0.5 : -0.5);
            const double fk = cost(k);
            const double reference = std::isnan(fr) ? fw : std::min(fw, fr);
            if (reference > fk) {
                worst = {std::move(k), fk};
            } else {
                // The best vertex stays put and keeps its cost, so a shrink costs n evaluations.
                for (size_t v = 1; v <= n; ++v) {
                    if (cancel.cancelled()) return true;
                    for (size_t i = 0; i < n; ++i) simplex[v].x[i] = simplex[0].x[i] + 0.5 * (simplex[v].x[i] - simplex[0].x[i]);
                    simplex[v].cost = cost(simplex[v].x);
                }
            }
        }
        ++iterations;
        if (iterations % 4 == 0 && progress) progress();
    }
    return false;
}

}  // namespace ketterly
