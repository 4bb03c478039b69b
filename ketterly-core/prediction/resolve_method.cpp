/*
 * Builds the settings for a method code in layers: the propellant's stored constants first, then
 * the caller's parameters over them, and last the inputs gathered from the propellant and the run.
 * An unknown code returns before any layer is built, so a result that succeeds holds a model
 * pointer.
 */
#include "prediction/resolve_method.hpp"

#include <cmath>

#include "erosive/gather_inputs.hpp"
#include "propellant/erosive_set_json.hpp"

namespace ketterly {

Result<ResolvedMethod> resolve_erosive_method(const Propellant& propellant, std::string_view method,
                                              const std::optional<Json>& params,
                                              const std::optional<RunIn>& erosive_inputs) {
    const ErosiveModel* model = model_by_code(method);
    if (!model)
        return fail("Ketterly has no method " + std::string(method) +
                    ". The ones it can compute are in Help, Erosive Burning.");
    ResolvedMethod r;
    r.model = model;
    PredictionSettings& s = r.settings;
    s.method = std::string(method);
    if (const ErosiveSet* set = erosive_set_for(propellant, method)) s.params = split_erosive_params(*set);
    // Json objects iterate in name order.
    if (params && params->is_object()) {
        for (auto it = params->begin(); it != params->end(); ++it) {
            const Json& v = it.value();
            if (v.is_number()) {
                const double x = v.get<double>();
                // A number that is not finite is skipped, so the stored constant of that name
                // stays in force. Booleans, nulls and nested values are passed over in the same
                // way, without an error.
                if (std::isfinite(x)) s.params = with_number_param(std::move(s.params), it.key(), x);
            } else if (v.is_string()) {
                s.params.texts[it.key()] = v.get<std::string>();
            }
        }
    }
    GatheredInputs gathered = gather_method_inputs(propellant, erosive_inputs);
    // A c* entered for this prediction is the chamber's, as readiness takes it.
    if (const auto cstar = gathered.supplied.entered.find("cstar"); cstar != gathered.supplied.entered.end()) {
        const std::optional<double>& value = cstar->second.value;
        // An entry of 0, or one without a value, leaves the chamber c* setting as it was.
        if (value && std::isfinite(*value) && *value > 0.0) s.chamber_cstar = *value;
    }
    s.inputs = std::move(gathered.inputs);
    return r;
}

}  // namespace ketterly
