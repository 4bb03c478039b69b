// The page's two heavy requests on each of the five templates a new design
// starts from, in process through the router as serve mode calls it: the
// `simulate` of an edit and the `predict_erosive` of Predict (M-LR, the
// template's own propellant), each with the size of its answer. An edit
// changes the grains, so the simulations alternate between the template and
// the template a nanometre longer and never find their burn map kept; Predict
// follows the simulation of the same design, as on the page.
//
// `BM_TemplateSimulateOneThread` limits the data-parallel pool to one thread,
// so that the process's CPU time per request (`process_cpu_ms`) is the work
// itself, with no pool threads waiting for work: the figure that a machine
// loaded by other programs moves least.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "library/templates.hpp"
#include "serve_rig.hpp"

namespace {

using namespace ketterly;

bench::ServeRig& rig_of_file() {
    static bench::ServeRig rig;
    return rig;
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// threads: the pool's limit, 0 for the pool as the program has it.
void run(benchmark::State& state, const std::string& command, int threads = 0) {
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0)
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
    const std::vector<TemplateEntry> entries = template_entries();
    const TemplateEntry& entry = entries.at(static_cast<size_t>(state.range(0)));
    state.SetLabel(entry.name);
    Motor edited = entry.motor;
    edited.grains.front().length += 1e-9;
    const auto simulate_args = [](const Motor& m) { return *parse_json(R"({"motor":)" + write_motor_compact(m) + "}"); };
    const Json designs[2] = {simulate_args(entry.motor), simulate_args(edited)};
    Json predict_args = designs[0];
    predict_args["method"] = "M-LR";
    predict_args["overrides"] = nullptr;
    predict_args["run"] = nullptr;
    bench::ServeRig& rig = rig_of_file();
    const bool predict = command == "predict_erosive";
    if (predict && !bench::invoke_in_process(rig, "simulate", designs[0]).ok()) {
        state.SkipWithError("the template's simulation failed");
        return;
    }
    // Counted across repetitions too: a repetition starting on the design the
    // last one ended on would find its map kept.
    static std::size_t turn = 0;
    std::size_t bytes = 0;
    const double cpu_before = process_cpu_seconds();
    for (auto _ : state) {
        CommandAnswer answer = predict ? bench::invoke_in_process(rig, command, predict_args)
                                       : bench::invoke_in_process(rig, command, designs[turn++ % 2]);
        if (!answer.ok()) {
            state.SkipWithError(answer.error_text().c_str());
            return;
        }
        std::string text = answer.take_json_text();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["process_cpu_ms"] =
        1e3 * (process_cpu_seconds() - cpu_before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_TemplateSimulate(benchmark::State& state) { run(state, "simulate"); }
void BM_TemplatePredict(benchmark::State& state) { run(state, "predict_erosive"); }
void BM_TemplateSimulateOneThread(benchmark::State& state) { run(state, "simulate", 1); }

BENCHMARK(BM_TemplateSimulate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TemplatePredict)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TemplateSimulateOneThread)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
