/*
 * Carries out the page's prediction commands: predict, compare models, export and save. Predict,
 * export and save share one path that reads the arguments and runs the erosive prediction; export
 * and save then turn the result into a document. Comparison gathers its own inputs and does not
 * use that path. Every step can fail, and the first failure becomes the command's error answer, so
 * later steps such as the save dialog are not reached.
 */
#include "prediction/prediction_commands.hpp"

#include "case_link/case_id.hpp"
#include "case_link/design_stamp.hpp"
#include "design/design_id.hpp"
#include "eb/input_facts.hpp"
#include "erosive/gather_inputs.hpp"
#include "export/export_file.hpp"
#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/shared_folders.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "platform/save_dialog.hpp"
#include "prediction/model_comparison.hpp"
#include "prediction/prediction_document.hpp"
#include "prediction/prediction_json.hpp"
#include "prediction/run_prediction.hpp"
#include "support/exchange_folders.hpp"
#include "support/read_file.hpp"
#include "support/utc_time.hpp"

namespace ketterly {

namespace {

// Turns a JSON null into an empty optional, so the prediction sees "no overrides" and not a null
// value.
std::optional<Json> json_or_none(const Args& args, std::string_view key) {
    const Json& v = args.json(key);
    if (v.is_null()) return std::nullopt;
    return v;
}

// Passes the application's kept runs along as the memo, as the comparison does too.
Result<PredictionResult> predict(const CommandCall& call) {
    const Args& a = call.args;
    return run_erosive_prediction(a.motor(), a.text("method"), json_or_none(a, "overrides"), a.run_in_or_null(),
                                  registry_input_facts, {.memo = runs_of(call.app)});
}

// The saved id and revision still name this design only while its content is
// what was saved.
bool design_identity_holds(const Motor& motor) {
    const auto stamp = saved_design_stamp(motor);
    // Checked from left to right: a design without a stamp, or with a malformed id, is rejected
    // before its content is hashed. A design edited since it was saved hashes differently, and so
    // no longer counts as the saved one.
    return stamp && is_design_id(stamp->id) && compute_design_id(motor) == stamp->content_sha256;
}

// The prediction runs first; if it fails, its error is handed on and no document is built.
Result<PredictionDocument> build_document(const CommandCall& call, std::optional<uint64_t> points) {
    auto prediction = predict(call);
    if (!prediction) return std::move(prediction).take_error();
    const Motor& motor = call.args.motor();
    return build_prediction_document(motor, *prediction, document_point_target(points), utc_now_text(),
                                      design_identity_holds(motor));
}

}  // namespace

CommandAnswer predict_erosive_command(const CommandCall& call) {
    auto prediction = predict(call);
    if (!prediction) return CommandAnswer::error(prediction.error());
    return CommandAnswer::written(prediction_json_text(*prediction));
}

CommandAnswer compare_models_command(const CommandCall& call) {
    const Motor& motor = call.args.motor();
    const auto gathered = gather_method_inputs(motor.propellant, call.args.run_in_or_null());
    auto comparison = compare_models_body(motor, gathered.inputs, registry_input_facts, runs_of(call.app));
    if (!comparison) return CommandAnswer::error(comparison.error());
    return CommandAnswer::written(model_comparison_json_text(*comparison));
}

CommandAnswer export_prediction_command(const CommandCall& call) {
    // Read before the prediction runs, so a bad value is reported without the cost of a
    // simulation. Null leaves the choice to document_point_target.
    const Json& given = call.args.json("points");
    std::optional<uint64_t> points;
    if (!given.is_null()) {
        auto read = read_usize(given);
        if (!read) return CommandAnswer::error(invalid_args_text(call.name, "points", read.error()));
        points = *read;
    }
    auto document = build_document(call, points);
    if (!document) return CommandAnswer::error(document.error());
    return CommandAnswer::value(write_prediction_document(*document));
}

CommandAnswer save_prediction_command(const CommandCall& call) {
    auto document = build_document(call, std::nullopt);
    if (!document) return CommandAnswer::error(document.error());
    const std::string text = prediction_document_file_text(*document);
    // Checked before the dialog opens, so the user is not asked for a place for a file that will
    // not be written. A text of exactly the limit still passes.
    if (text.size() > kMaxPredictionFileBytes)
        return CommandAnswer::error(
            too_large_to_open_again_text("prediction", text.size(), kMaxPredictionFileBytes, "Tamsel can open") +
            "; shorten the names of the design and its propellant and save again.");
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    const auto folder = exchange::subfolder(*shared, exchange::kPredictions);
    (void)create_folder(folder);  // the dialog opens wherever it can
    // The design name goes through dialog_file_stem alone, then again joined with the method, so
    // the method's text is treated as well.
    const std::string& name = call.args.motor().name;
    const std::string stem = dialog_file_stem(dialog_file_stem(name, "prediction") + " " + call.args.text("method"),
                                              "prediction");
    auto chosen = ask_save_path(call.app, "Save the prediction for Tamsel", stem + ".json", "Prediction (*.json)",
                                {"json"}, folder);
    // Two layers: a failed dialog is an error, while an empty choice means no path was picked and
    // answers null with nothing written.
    if (!chosen) return CommandAnswer::error(chosen.error());
    if (!*chosen) return CommandAnswer::value(nullptr);
    // The path is answered only once the write has succeeded, so the page can take a path to mean
    // a saved file.
    if (auto written = write_file_atomic(**chosen, text); !written) return CommandAnswer::error(written.error());
    return CommandAnswer::value(page_text_of_path((*chosen)->native()));
}

}  // namespace ketterly
