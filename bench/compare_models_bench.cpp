// The comparison of erosive models on a two-grain BATES at normal resolution:
// validation and one burn map, the baseline simulation, the march of every
// computing method on that map, the refusals and the compact answer, on one
// core and on eight threads.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include "ballistics/test_motors.hpp"
#include "knsb_inputs.hpp"
#include "prediction/model_comparison.hpp"

namespace {

using namespace ketterly;

void BM_CompareModelsBates(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    const Motor motor = test_motors::tl_bates_motor();
    const ModelInputs inputs = bench_inputs::knsb_model_inputs();
    size_t computed = 0, refused = 0, bytes = 0;
    for (auto _ : state) {
        auto comparison = compare_models_body(motor, inputs);
        if (!comparison) {
            state.SkipWithError(comparison.error().c_str());
            return;
        }
        const std::string answer = model_comparison_json_text(*comparison);
        computed = comparison->models.size();
        refused = comparison->refused.size();
        bytes = answer.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["computed"] = static_cast<double>(computed);
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_CompareModelsBates)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
