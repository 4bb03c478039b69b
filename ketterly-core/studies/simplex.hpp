#pragma once
// A bounded Nelder-Mead refinement in unit coordinates: steps may leave the
// unit box, but a point outside is scored at its clamped position with a
// penalty for the distance, so the simplex is drawn back in.
#include <functional>
#include <vector>

#include "support/cancel_token.hpp"

namespace ketterly {

using UnitPoint = std::vector<double>;

// Maximises `objective` (called with coordinates inside [0, 1]) from
// `start`. Ends on a simplex smaller than 0.002, on reaching `budget`
// evaluations (the last iteration may overrun it by up to n + 1), or when
// `cancel` is seen before an iteration or an evaluation of the starting
// simplex or of a shrink: returns true only then. `progress`
// is called after every fourth iteration.
bool refine_simplex(const UnitPoint& start, double step, size_t budget, const std::function<double(const UnitPoint&)>& objective,
                    const std::function<void()>& progress, const CancelToken& cancel);

// The cost the refinement minimises for coordinates `x`, given the
// objective's value `f` at x clamped into the box.
double simplex_cost(const UnitPoint& x, double f);

}  // namespace ketterly
