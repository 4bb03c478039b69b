#include "prediction/run_prediction.hpp"

#include <cmath>

#include "erosive/resolve_method.hpp"
#include "prediction/prediction_march.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/propellant_class.hpp"

namespace ketterly {

bool replaces_every_calibrated_constant(const Propellant& propellant, std::string_view method,
                                        const std::optional<Json>& params) {
    const ErosiveSet* set = erosive_set_for(propellant, method);
    if (!set || !params || !params->is_object()) return false;
    for (const auto& [name, value] : split_erosive_params(*set).numbers) {
        (void)value;
        const auto it = params->find(name);
        if (it == params->end() || !it->is_number() || !std::isfinite(it->get<double>())) return false;
    }
    return true;
}

PredictionSettings prediction_settings_of(ResolvedMethod resolved) {
    PredictionSettings settings;
    settings.inputs = std::move(resolved.inputs);
    settings.port_length = resolved.L_port;
    settings.method = std::move(resolved.method);
    settings.params = std::move(resolved.params);
    settings.caution_flux = resolved.caution_flux;
    settings.settle_tolerance = resolved.settle_tolerance;
    settings.pass_limit = static_cast<unsigned>(resolved.max_passes);
    return settings;
}

Result<PredictionResult> run_erosive_prediction(const Motor& design, std::string_view method,
                                                const std::optional<Json>& params,
                                                const std::optional<RunIn>& erosive_inputs) {
    auto resolved = resolve_erosive_method(design.propellant, method, params, erosive_inputs);
    if (!resolved) return std::move(resolved).take_error();
    const ErosiveModel& model = *resolved->model;
    auto prediction = predict_design(design, model, prediction_settings_of(std::move(*resolved)));
    if (!prediction) return prediction;

    const bool recalibrated = replaces_every_calibrated_constant(design.propellant, method, params);
    for (auto& notice : burn_law_basis_notices(design.propellant, method)) {
        if (recalibrated && notice.find("calibrated against") != std::string::npos) continue;
        prediction->cautions.push_back(std::move(notice));
    }
    return prediction;
}

}  // namespace ketterly
