/*
 * Filters constant policies down to the ones is_fitted_constant accepts and builds a search
 * parameter from each one's key and plausible range. Lookup by code goes through the same filter.
 */
#include "eb/fitted_constants.hpp"

namespace ketterly {

std::vector<FitParam> fitted_constants(std::span<const ConstantPolicy> policies) {
    std::vector<FitParam> out;
    for (const ConstantPolicy& p : policies)
        if (is_fitted_constant(p.key, p.calibratable, policy_kind_text(p.policy)))
            out.push_back(fit_param_for(p.key, p.plausible));
    return out;
}

std::vector<FitParam> method_fitted_constants(std::string_view code) {
    const MethodRequirements* requirements = requirements_for(code);
    return requirements ? fitted_constants(requirements->constant_policies) : std::vector<FitParam>{};
}

}  // namespace ketterly
