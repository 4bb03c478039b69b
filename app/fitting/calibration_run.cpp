/*
 * Turns a calibration request into a finished fit, or into the first refusal met on the way. The
 * method is looked up first, its inputs are gathered, and the firings are selected with them;
 * sample rate, fittable constants and number of firings are then checked in that order before the
 * search starts. The selection's cautions and the propellant basis are added only to a fit that
 * succeeded.
 */
#include "fitting/calibration_run.hpp"

#include "eb/fitted_constants.hpp"
#include "eb/requirements.hpp"
#include "erosive/erosive_model.hpp"
#include "erosive/gather_inputs.hpp"
#include "firings/select_for_fit.hpp"
#include "fitting/fit_search.hpp"
#include "fitting/result_basis_fill.hpp"
#include "fitting/validation.hpp"

namespace ketterly {

namespace {

// Completes the sentence "has no constants to fit: …", so each answer is a lower-case clause
// without a full stop. A code not listed gets the general last one.
std::string_view no_constants_reason(std::string_view code) {
    if (code == "M-MP") return "its constants are the paper's own single fit across many propellants";
    if (code == "M-MA") return "it has no erosive constant at all";
    if (code == "M-KG") return "it is provisional, and nobody has read King's papers";
    return "its constants are published with the method";
}

}  // namespace

Result<Fit> calibrate_erosive_body(const AppHandle& app, const CalibrationRequest& request, const CancelToken* stop,
                                   const FitProgress& progress) {
    const ErosiveModel* model = model_by_code(request.method);
    if (!model) return fail("Ketterly has no method " + request.method + ".");
    const GatheredInputs gathered = gather_method_inputs(request.motor.propellant, request.run);

    auto selection = select_firings_for_fit(app, request.motor, request.traces, gathered.inputs, request.hardware);
    if (!selection) return std::move(selection).take_error();

    // Holds a sentence only when a firing is too slow: a dt of 0.002 s is 500 samples a second,
    // under the 1000 needed. Being first, it also answers for methods with nothing to fit.
    if (auto slow = check_validation_sample_rate(selection->firings, "an erosive calibration", "fit"))
        return fail(std::move(*slow));

    const std::string code(model->descriptor().code);
    const MethodRequirements* requirements = requirements_for(code);
    if (requirements && requirements->characterized_requires == CharacterizedBy::validation)
        return fail(code + " has no constants to fit: " + std::string(no_constants_reason(code)) +
                    ". Validate it against a firing instead, which answers the question that actually matters for "
                    "it — whether its prediction is right for this propellant.");
    std::vector<FitParam> params = method_fitted_constants(code);
    if (params.empty()) return fail(code + " has no calibratable constants.");

    // Counted after selection, so an empty request arrives here as 0 and reads "none".
    const std::size_t count = selection->firings.size();
    if (count < 2)
        return fail(std::string(
                        "A calibration needs at least two erosive firings at different mass fluxes from the same batch, "
                        "and this is ") +
                    (count == 1 ? "one" : "none") +
                    ". One firing fixes a point; two fix a slope, which is what a constant needs. Fire REF-EB-50-HI "
                    "and REF-EB-50-MID.");

    FitSetup setup;
    setup.params = std::move(params);
    setup.max_evaluations = kCalibrationEvaluations;
    setup.early_window = true;
    setup.log_metric = true;
    // Runs on the inputs the selection hands back, not on those gathered above. A stopped search
    // comes back as an error, without notes or basis.
    auto fit = fit_erosive_constants(selection->firings, *model, selection->inputs, setup, stop, progress);
    if (!fit) return fit;
    for (auto& caution : selection->cautions) fit->notes.push_back(std::move(caution));
    fill_result_basis(request.motor.propellant, propellant_library_or_empty(app), fit->basis, fit->basis_missing);
    return fit;
}

}  // namespace ketterly
