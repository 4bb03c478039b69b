/*
 * Narrows a method's constant policies to those a fit may move, each becoming a search parameter
 * with its plausible range.
 */
#include "fitting/fitted_constants.hpp"

namespace ketterly {

std::vector<FitParam> fitted_constants(std::span<const ConstantPolicy> policies) {
    std::vector<FitParam> out;
    for (const ConstantPolicy& p : policies)
        if (is_fitted_constant(p.key, p.calibratable, policy_kind_text(p.policy)))
            out.push_back(fit_param_for(p.key, p.plausible));
    return out;
}

}  // namespace ketterly
