// The page's two heavy requests on each of the five templates a new design
// starts from, in process through the router as serve mode calls it: the
// `simulate` of an edit and the `predict_erosive` of Predict (M-LR, the
// template's own propellant), each with the size of its answer. An edit
// changes the grains, so the simulations alternate between the template and
// the template a nanometre longer and never find their burn map kept; Predict
// follows the simulation of the same design, as on the page.
#include <benchmark/benchmark.h>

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

void run(benchmark::State& state, const std::string& command) {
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
    std::size_t bytes = 0, turn = 0;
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
}

void BM_TemplateSimulate(benchmark::State& state) { run(state, "simulate"); }
void BM_TemplatePredict(benchmark::State& state) { run(state, "predict_erosive"); }

BENCHMARK(BM_TemplateSimulate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TemplatePredict)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
