/*
 * Resolves the method, runs the design through predict_design and adds the notices about the burn
 * law to the cautions of a successful result. A failure in either step is returned as it is, with
 * no notices.
 */
#include "prediction/run_prediction.hpp"

#include "prediction/prediction_march.hpp"
#include "prediction/resolve_method.hpp"
#include "propellant/propellant_class.hpp"

namespace ketterly {

Result<PredictionResult> run_erosive_prediction(const Motor& design, std::string_view method,
                                                const std::optional<Json>& params,
                                                const std::optional<RunIn>& erosive_inputs,
                                                InputFieldLookup field_facts, const StandardRunSource& standard) {
    auto resolved = resolve_erosive_method(design.propellant, method, params, erosive_inputs);
    if (!resolved) return std::move(resolved).take_error();
    // resolve_erosive_method does not fill this in, so it has to be set before the settings are
    // passed on.
    resolved->settings.field_facts = field_facts;
    auto prediction = predict_design(design, *resolved->model, resolved->settings, {}, standard);
    if (!prediction) return prediction;

    const bool overridden = params && params->is_object() && !params->empty();
    for (auto& notice : burn_law_basis_notices(design.propellant, method)) {
        // One entry in params is enough to drop these notices. They are recognised by their
        // wording, so rephrasing them where they are made would let them through again.
        if (overridden && notice.find("calibrated against") != std::string::npos) continue;
        prediction->cautions.push_back(std::move(notice));
    }
    return prediction;
}

}  // namespace ketterly
