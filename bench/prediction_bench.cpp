// The erosive prediction of a two-grain BATES at normal resolution on one
// core: the march with its passes, the baseline simulation and the liner
// exposure, with the burn map built once outside the timed loop and, for the
// whole road a caller takes, inside it; and the writing of the answer alone.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include "ballistics/test_motors.hpp"
#include "knsb_inputs.hpp"
#include "burn_map/burn_map.hpp"
#include "erosive/erosive_model.hpp"
#include "prediction/prediction_json.hpp"
#include "prediction/prediction_march.hpp"
#include "support/result.hpp"

namespace {

using namespace ketterly;

PredictionSettings knsb_settings(std::string_view method) {
    return prediction_settings_for_fit(method, {}, bench_inputs::knsb_model_inputs());
}

void run(benchmark::State& state, const ErosiveModel& model, bool map_inside) {
    // Single-threaded, as the figure is asked for one core; the burn map
    // would otherwise spread over the pool.
    tbb::global_control one_core(tbb::global_control::max_allowed_parallelism, 1);
    const Motor motor = test_motors::bates_motor();
    const PredictionSettings settings = knsb_settings(model.descriptor().code);
    Result<BurnMap> outside = build_burn_map(motor.grains, motor.limits.resolution);
    if (!outside) {
        state.SkipWithError(outside.error().c_str());
        return;
    }
    size_t steps = 0, passes = 0;
    for (auto _ : state) {
        Result<PredictionResult> r = map_inside ? predict_design(motor, model, settings)
                                                : predict_design(motor, model, settings, {.map = &*outside});
        if (!r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        steps = r->steps.size();
        passes = 0;
        for (const auto& step : r->steps) passes += step.passes;
        benchmark::DoNotOptimize(r);
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["passes"] = static_cast<double>(passes);
}

void BM_PredictBatesBaseLaw(benchmark::State& state) { run(state, base_law_model(), false); }
void BM_PredictBatesLenoirRobillard(benchmark::State& state) { run(state, lenoir_robillard_model(), false); }
void BM_PredictBatesMa2020(benchmark::State& state) { run(state, ma2020_model(), false); }
void BM_PredictDesignBatesLenoirRobillard(benchmark::State& state) { run(state, lenoir_robillard_model(), true); }
void BM_PredictDesignBatesMa2020(benchmark::State& state) { run(state, ma2020_model(), true); }

BENCHMARK(BM_PredictBatesBaseLaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredictBatesLenoirRobillard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredictBatesMa2020)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredictDesignBatesLenoirRobillard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredictDesignBatesMa2020)->Unit(benchmark::kMillisecond);

// The answer's text alone, of a prediction made once.
void BM_PredictionAnswerTextBatesLenoirRobillard(benchmark::State& state) {
    const Motor motor = test_motors::bates_motor();
    Result<PredictionResult> r = predict_design(motor, lenoir_robillard_model(), knsb_settings("M-LR"));
    if (!r) {
        state.SkipWithError(r.error().c_str());
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = prediction_json_text(*r);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["steps"] = static_cast<double>(r->steps.size());
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_PredictionAnswerTextBatesLenoirRobillard)->Unit(benchmark::kMicrosecond);

}  // namespace
