#pragma once
// Which constants of a method a calibration fits, from the method's constant
// policies in the shared requirement registry.
#include <span>
#include <vector>

#include "eb/requirements.hpp"
#include "fitting/search_space.hpp"

namespace ketterly {

// The calibratable constants of literature-default, fit-only or
// computed-or-fitted policy, "alpha" excepted, in policy order.
std::vector<FitParam> fitted_constants(std::span<const ConstantPolicy> policies);

}  // namespace ketterly
