/*
 * Runs the selected firings through each erosive method whose requirements say it is characterized
 * by validation, and gathers the reports. The inputs and firings are selected once and shared by
 * the methods, so their reports rest on the same data. A method that fails becomes a caution on
 * the reports of those that succeed, which is why cautions and basis are filled in only after the
 * last method has run.
 */
#include "fitting/validation_run.hpp"

#include "eb/requirements.hpp"
#include "erosive/erosive_model.hpp"
#include "erosive/gather_inputs.hpp"
#include "firings/select_for_fit.hpp"
#include "fitting/result_basis_fill.hpp"
#include "fitting/validation.hpp"

namespace ketterly {

Result<std::vector<ValidationReport>> validate_erosive_body(const AppHandle& app, const ValidationRequest& request,
                                                            const CancelToken* stop,
                                                            const ValidationProgress& compared) {
    if (request.traces.empty()) return fail("A validation needs at least one erosive firing to compare against.");
    const double tolerance = validation_tolerance(request.tolerance_pc);
    const GatheredInputs gathered = gather_method_inputs(request.motor.propellant, request.run);
    auto selection = select_firings_for_fit(app, request.motor, request.traces, gathered.inputs, request.hardware);
    if (!selection) return std::move(selection).take_error();
    // A sample rate the check objects to ends the whole run before any method is tried, since the
    // firings are common to all of them.
    if (auto slow = check_validation_sample_rate(selection->firings)) return fail(std::move(*slow));

    const LibraryListing library = propellant_library_or_empty(app);
    std::vector<ValidationReport> reports;
    // Methods that compute and still could not be validated on these firings,
    // each with its reason.
    std::vector<std::string> dropped;
    // The control and a method that computes nothing can never be
    // validated: they are left out without a word.
    std::vector<const ErosiveModel*> validated;
    // The list is completed before any comparison starts, because progress reports its size as the
    // total.
    for (const ErosiveModel* model : all_models()) {
        const MethodDescriptor& d = model->descriptor();
        if (d.code == std::string_view("M-SRV") || !d.computes) continue;
        // A method without a requirements entry is passed over, as is one characterized in another
        // way.
        const MethodRequirements* requirements = requirements_for(d.code);
        if (requirements && requirements->characterized_requires == CharacterizedBy::validation)
            validated.push_back(model);
    }
    for (std::size_t i = 0; i < validated.size(); ++i) {
        const ErosiveModel* model = validated[i];
        const std::string_view code = model->descriptor().code;
        // The count starts again at zero for each method, so progress reads as a firing count
        // within the method at place `i`.
        uint64_t comparisons = 0;
        auto report = validate_erosive_model(*model, false, selection->inputs, selection->firings, tolerance, stop,
                                             [&] {
                                                 if (compared) compared(++comparisons, i, validated.size());
                                             });
        // Tested before the report is looked at, so a cancelled comparison ends the run instead of
        // being listed as a method that could not be validated.
        if (stop && stop->cancelled()) return fail(std::string(kValidationStoppedText));
        if (report)
            reports.push_back(std::move(*report));
        else
            dropped.push_back(std::string(code) + " could not be validated against these firings: " + report.error());
    }
    if (reports.empty())
        return fail("No method could be validated against these firings. Mukunda-Paul and Ma are the ones that are "
                    "validated rather than calibrated; Lenoir-Robillard and threshold-linear are calibrated, and King "
                    "computes nothing.");
    // The selection's cautions come first, then the dropped methods, added to whatever cautions
    // the report already has.
    for (ValidationReport& report : reports) {
        for (const auto& caution : selection->cautions) report.cautions.push_back(caution);
        for (const auto& caution : dropped) report.cautions.push_back(caution);
        fill_result_basis(request.motor.propellant, library, report.basis, report.basis_missing);
    }
    return reports;
}

}  // namespace ketterly
