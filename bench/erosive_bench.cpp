// One station's erosive ratio for each method, on one core: the prediction
// calls it once per station and pass, so it is the inner loop of every
// erosive prediction and of the comparison of models.
#include <benchmark/benchmark.h>

#include "erosive/erosive_model.hpp"

namespace {

using namespace ketterly;

// An AP composite at a strongly erosive station, so that every model takes
// its full road (no early answer of 1).
ModelInputs reference_inputs() {
    return {.cp_gas = 1900, .mu_gas = 8.5e-5, .Pr = 0.72, .T_flame = 2900, .T_surface = 850, .T_initial = 298.15,
            .c_solid = 1250, .surface_roughness_m = 0.0, .rho_p = 1750};
}

void run(benchmark::State& state, const ErosiveModel& model, ParamValues params) {
    const ModelInputs inputs = reference_inputs();
    double G = 1500.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(G);
        auto ratio = model.erosive_ratio({inputs, params, 5e6, G, 0.025, 0.007, 0.6});
        if (!ratio) state.SkipWithError(ratio_error_text(ratio.error()).c_str());
        benchmark::DoNotOptimize(ratio);
    }
}

void BM_RatioBaseLaw(benchmark::State& state) { run(state, base_law_model(), {}); }
void BM_RatioThresholdLinear(benchmark::State& state) {
    run(state, threshold_linear_model(), ParamValues{{{"G_th", 300.0}, {"k_G", 0.001}}, {}});
}
void BM_RatioMukundaPaul(benchmark::State& state) { run(state, mukunda_paul_model(), {}); }
// The same with the five constants given, as a propellant's erosive set gives them.
void BM_RatioMukundaPaulGivenConstants(benchmark::State& state) {
    run(state, mukunda_paul_model(),
        ParamValues{{{"g_th", 35.0}, {"coef", 0.023}, {"exp", 0.8}, {"re_ref", 1000.0}, {"re_exp", -0.125}}, {}});
}
// The same five given, prepared once as a prediction prepares its set.
void BM_RatioMukundaPaulPrepared(benchmark::State& state) {
    const ErosiveModel& model = mukunda_paul_model();
    const ModelInputs inputs = reference_inputs();
    const ParamValues params{{{"g_th", 35.0}, {"coef", 0.023}, {"exp", 0.8}, {"re_ref", 1000.0}, {"re_exp", -0.125}},
                             {}};
    const PreparedParams prepared = model.prepare(params);
    double G = 1500.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(G);
        auto ratio = model.prepared_ratio({inputs, params, 5e6, G, 0.025, 0.007, 0.6}, prepared);
        if (!ratio) state.SkipWithError(ratio_error_text(ratio.error()).c_str());
        benchmark::DoNotOptimize(ratio);
    }
}
void BM_RatioLenoirRobillard(benchmark::State& state) { run(state, lenoir_robillard_model(), {}); }
void BM_RatioMa2020(benchmark::State& state) { run(state, ma2020_model(), {}); }

BENCHMARK(BM_RatioBaseLaw);
BENCHMARK(BM_RatioThresholdLinear);
BENCHMARK(BM_RatioMukundaPaul);
BENCHMARK(BM_RatioMukundaPaulGivenConstants);
BENCHMARK(BM_RatioMukundaPaulPrepared);
BENCHMARK(BM_RatioLenoirRobillard);
BENCHMARK(BM_RatioMa2020);

}  // namespace
