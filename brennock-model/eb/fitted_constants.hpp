#pragma once
// Which constants of a method a calibration fits, and over which range each
// is searched, from the method's constant policies in the shared requirement
// registry: the one account of a method's search space, for the calibration
// that searches it and for the checks of a fit that comes back from the page.
#include <span>
#include <string_view>
#include <vector>

#include "eb/requirements.hpp"
#include "fitting/search_space.hpp"

namespace ketterly {

// The calibratable constants of literature-default, fit-only or
// computed-or-fitted policy, "alpha" excepted, in policy order.
std::vector<FitParam> fitted_constants(std::span<const ConstantPolicy> policies);

// The fitted constants of the method of exactly that code; empty for a method
// with none to fit, or no such method.
std::vector<FitParam> method_fitted_constants(std::string_view code);

}  // namespace ketterly
