// The whole `simulate` of typical designs: validation, burn map, throat
// sizing, the standard simulation and the compact answer; the writing of the
// answer alone; and the march alone with and without a stop token to look at
// between its steps.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>
#include <sys/resource.h>

#include "ballistics/run_motor.hpp"
#include "ballistics/sim_result.hpp"
#include "ballistics/simulate_command.hpp"
#include "ballistics/test_motors.hpp"
#include "support/cancel_token.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::test_motors;

Motor single_grain(Grain grain, Resolution resolution) {
    Motor m = bates_motor(1);
    m.grains = {grain};
    m.nozzle.throat_d = 0.0;
    m.nozzle.sizing = {ThroatSizingMode::peak_kn, 300};
    m.limits.resolution = resolution;
    return m;
}

void run(benchmark::State& state, const Motor& motor, int threads) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    for (auto _ : state) {
        auto answer = simulate_command(motor);
        if (!answer) state.SkipWithError(answer.error().c_str());
        benchmark::DoNotOptimize(answer);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SimulateBatesTwoGrainNormal(benchmark::State& state) { run(state, bates_motor(2), 1); }
void BM_SimulateEndBurnerNormal(benchmark::State& state) { run(state, end_burner_motor(), 1); }
void BM_SimulateStarNormal(benchmark::State& state) { run(state, single_grain(star_grain(), Resolution::normal), 1); }
void BM_SimulateFinocylNormal(benchmark::State& state) {
    run(state, single_grain(finocyl_grain(), Resolution::normal), 1);
}
void BM_SimulateTaperedStarFine(benchmark::State& state) {
    run(state, single_grain(star_grain(0.054, 0.1, Dims{0.02, 0.036, 0.0, 0.0}), Resolution::fine),
        static_cast<int>(state.range(0)));
}

// The standard run on its kept map, as a study runs each design: with
// `state.range(0)` 0 it has no stop token, with 1 a token never raised, which
// the march looks at before every step.
void march(benchmark::State& state, const Motor& motor) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    auto map = motor_burn_map(motor);
    if (!map) {
        state.SkipWithError(map.error().c_str());
        return;
    }
    const CancelToken never;
    const CancelToken* stop = state.range(0) ? &never : nullptr;
    for (auto _ : state) {
        auto run = run_motor(motor, {.rates = {.stop = stop}, .flux_snapshots = false, .from = {.map = map->get()}});
        if (!run) state.SkipWithError(run.error().c_str());
        benchmark::DoNotOptimize(run);
    }
}

void BM_MarchBatesTwoGrainNormal(benchmark::State& state) { march(state, bates_motor(2)); }
void BM_MarchEndBurnerNormal(benchmark::State& state) { march(state, end_burner_motor()); }

// The answer's text alone, of a run made once: its summary, steps, stations,
// snapshots and warnings written, nothing computed.
void write_answer(benchmark::State& state, const Motor& motor) {
    auto run = run_motor(motor);
    if (!run) {
        state.SkipWithError(run.error().c_str());
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = sim_result_json_text(run->result);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["steps"] = static_cast<double>(run->result.steps.size());
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_SimulateAnswerTextBatesTwoGrainNormal(benchmark::State& state) { write_answer(state, bates_motor(2)); }
void BM_SimulateAnswerTextEndBurnerNormal(benchmark::State& state) { write_answer(state, end_burner_motor()); }

BENCHMARK(BM_SimulateBatesTwoGrainNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateEndBurnerNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateStarNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateFinocylNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateAnswerTextBatesTwoGrainNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulateAnswerTextEndBurnerNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulateTaperedStarFine)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MarchBatesTwoGrainNormal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarchEndBurnerNormal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
