/*
 * Produces the thrust curve for export, by one of two paths that both end in an `ExportCurve` or
 * an error. The standard path reads the curve, burn map and propellant mass from a single kept
 * run. The erosive path builds the burn map, picks a request with `flight_erosive_method`, runs
 * the prediction and converts its result to the standard form. A failure on the erosive path
 * returns an error, so it does not fall through to the standard curve.
 */
#include "flight_export/export_curve.hpp"

#include "ballistics/run_memo.hpp"
#include "burn_map/burn_map.hpp"
#include "prediction/prediction_curves.hpp"
#include "prediction/run_prediction.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// The base law alone predicts no erosive burning, so a run saved with it is
// nothing to send as an erosive curve.
constexpr std::string_view kBaseLawMethod = "M-SRV";

// Makes an empty object and no overrides the same thing. Only the page's overrides pass through
// here; params from a sent copy or the saved run are handed on as they are.
std::optional<Json> nonempty(const std::optional<Json>& params) {
    if (!params || params->empty()) return std::nullopt;
    return params;
}

}  // namespace

std::optional<ErosiveRequest> flight_erosive_method(const Motor& motor, const std::optional<Live>& live,
                                                    const std::optional<WrittenFlightMotor>& written) {
    const std::optional<ErosiveRun>& saved = motor.erosive_run;
    const bool saved_counts = saved && !is_blank(saved->method) && saved->method != kBaseLawMethod;
    // Stays empty for a copy with a standard curve or without a method, which leaves the page's
    // request free to win.
    const std::optional<std::string> sent =
        written && written->curve == "erosive" && written->method ? written->method : std::nullopt;
    // With "M-TL" sent and "M-LR" asked this is skipped and the sent method goes on below. When it
    // is taken, the inputs are the page's, even if it has none, and not the design's.
    if (live && !is_blank(live->method) && (!sent || live->method == *sent))
        return ErosiveRequest{live->method, nonempty(live->overrides), live->run};
    if (sent) {
        std::optional<Json> params;
        // The file's params win, even an empty object. The saved run's stand in only for the same
        // method, since overrides such as `k_G` or `beta` belong to one method.
        if (written->params) params = written->params;
        else if (saved_counts && saved->params && saved->method == *sent) params = saved->params;
        return ErosiveRequest{*sent, std::move(params), motor.erosive_inputs};
    }
    if (saved_counts) return ErosiveRequest{saved->method, saved->params, motor.erosive_inputs};
    return std::nullopt;
}

Result<ExportCurve> curve_for_export(const Motor& motor, std::string_view choice, const std::optional<Live>& live,
                                     const StandardRunSource& standard, const std::optional<WrittenFlightMotor>& written) {
    const double density = motor.propellant.density;
    // Without a run or a memo of the caller's, one for this curve alone: an
    // erosive curve's map and its prediction's baseline share it.
    RunMemo own;
    // `from` may point at `own`, so `own` has to outlive every call that takes `from`.
    const StandardRunSource from = standard.run || standard.memo ? standard : StandardRunSource{.memo = &own};
    if (choice != "erosive") {
        auto run = standard_run(motor, from);
        if (!run) return std::move(run).take_error();
        const MotorRun& kept = **run;
        const BurnMap& map = *kept.map;
        auto history = propellant_mass_history(standard_burn_states(kept.result, map), map, density);
        return ExportCurve{std::nullopt, kept.result, std::nullopt, std::move(history)};
    }

    // Built before the request is chosen, so a design whose map fails gets that error even when it
    // has no prediction to send either.
    auto built = motor_burn_map(motor, map_source_of(from));
    if (!built) return std::move(built).take_error();
    const std::shared_ptr<const BurnMap> map = std::move(*built);

    const std::optional<ErosiveRequest> request = flight_erosive_method(motor, live, written);
    if (!request) return fail(kNoErosivePredictionToSend);
    auto prediction = run_erosive_prediction(motor, request->method, request->params, request->inputs, nullptr, from);
    if (!prediction) {
        return fail("The erosive prediction (" + request->method + ") could not be run: " + prediction.error());
    }
    if (prediction->notice) {
        return fail("The erosive prediction uses made-up test data (" + *prediction->notice +
                    "), so Ketterly does not export it for flight simulation. Choose Without erosive burning, or "
                    "predict with measured data.");
    }
    std::optional<std::vector<MassPoint>> history;
    // Snapshots that cannot be read against the map's slices leave the history empty; the curve is
    // still exported.
    if (auto states = burn_states_from_prediction(*prediction, map->slices.size()))
        history = propellant_mass_history(*states, *map, density);
    return ExportCurve{request->params, prediction_to_sim_result(*prediction, motor.limits),
                       prediction->method + " v" + prediction->method_version, std::move(history)};
}

}  // namespace ketterly
