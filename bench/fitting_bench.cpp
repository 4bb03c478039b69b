// A calibration as fit_erosive runs it: Lenoir-Robillard's beta fitted to
// three firings of a narrow-cored reference motor (50 mm grains, 14.5 mm core,
// three segments, normal resolution) at three throats, with the calibration's
// budget of 600 evaluations, on the whole pool. The firings are the motor's
// own predictions at beta 120, so the search has a true answer to find.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "ballistics/test_motors.hpp"
#include "context/app_context.hpp"
#include "erosive/gather_inputs.hpp"
#include "fitting/calibration_run.hpp"
#include "fitting/fitting_fixtures.hpp"

namespace {

using namespace ketterly;

Motor reference_motor() {
    Motor m;
    m.name = "REF-EB-50-HI";
    m.id = "ktd_0123456789abcdef01234567";
    for (int i = 0; i < 3; ++i) m.grains.push_back(test_motors::bates_grain(0.05, 0.1, 0.0145));
    m.nozzle.throat_d = 0.011;
    m.nozzle.exit_d = 0.031;
    m.propellant = test_motors::knsb();
    struct Property {
        const char* key;
        double value;
        const char* unit;
    };
    for (const Property& p : {Property{"cp_gas", 1700.0, "J/(kg K)"}, Property{"mu_gas", 6.5e-5, "Pa s"},
                              Property{"Pr", 0.75, "-"}, Property{"T_flame", 1600.0, "K"},
                              Property{"T_surface", 700.0, "K"}, Property{"c_solid", 1300.0, "J/(kg K)"}}) {
        Quantity q;
        q.value = p.value;
        q.unit = p.unit;
        q.provenance = ProvenanceKind::measured;
        m.propellant.properties[p.key] = q;
    }
    return m;
}

LoadedTrace firing(const Motor& on_screen, double throat_d, std::string id) {
    Motor fired = on_screen;
    fired.nozzle.throat_d = throat_d;
    const ModelInputs inputs = gather_method_inputs(fired.propellant, std::nullopt).inputs;
    const SelectedFiring f = fitting_fixtures::predicted_firing(fired, lenoir_robillard_model(),
                                                                ParamValues{{{"beta", 120.0}}, {}}, id, 0.001, inputs);
    LoadedTrace t;
    t.id = f.id;
    t.dt = f.dt;
    t.p_head = f.p_head;
    t.p_amb = f.p_amb;
    t.provenance = ProvenanceKind::synthetic;
    t.path = "/nowhere/" + id + "/samples.csv";
    t.design_id = *on_screen.id;
    t.throat_d_m = throat_d;
    return t;
}

void BM_FitErosiveLenoirRobillardThreeFirings(benchmark::State& state) {
    const auto documents = std::filesystem::temp_directory_path() / ("ketterly-fit-bench-" + std::to_string(::getpid()));
    AppHandle app;
    app.documents_folder = [&]() -> Result<std::filesystem::path> { return documents; };
    CalibrationRequest request;
    request.motor = reference_motor();
    request.method = "M-LR";
    request.traces = {firing(request.motor, 0.0105, "HI"), firing(request.motor, 0.0115, "MID"),
                      firing(request.motor, 0.0125, "LO")};
    double beta = 0.0;
    uint64_t evaluations = 0;
    // The longest the page waits for word of the calibration: from the start
    // to the first progress report, between reports, and from the last to the end.
    double longest_silence = 0.0;
    for (auto _ : state) {
        auto last = std::chrono::steady_clock::now();
        const auto heard = [&] {
            const auto now = std::chrono::steady_clock::now();
            longest_silence = std::max(longest_silence, std::chrono::duration<double>(now - last).count());
            last = now;
        };
        auto fit = calibrate_erosive_body(app, request, nullptr, [&](const FitProgressReport&) { heard(); });
        heard();
        if (!fit) {
            state.SkipWithError(fit.error().c_str());
            return;
        }
        beta = fit->params.at("beta");
        evaluations = fit->evaluations;
    }
    state.counters["beta"] = beta;
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.counters["longest_silence_s"] = longest_silence;
}
BENCHMARK(BM_FitErosiveLenoirRobillardThreeFirings)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
