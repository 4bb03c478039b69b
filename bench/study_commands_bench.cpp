// The study commands as the page meets them, through the router: how often
// "study-progress" reaches the page during a long search, and how long a
// study goes on after study_cancel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "json/parse.hpp"
#include "library/templates.hpp"
#include "router/router.hpp"

namespace {

using namespace ketterly;
using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A long search: core, throat and grain length of the eroding BATES at normal
// resolution, every point an erosive prediction.
Json long_optimize_request() {
    Json r = Json::parse(R"({
        "variables":[
            {"label":"Core","paths":["grains.0.sections.0.start.core_d","grains.1.sections.0.start.core_d"],
             "min":0.016,"max":0.03},
            {"label":"Throat","paths":["nozzle.throat_d"],"min":0.008,"max":0.014},
            {"label":"Length","paths":["grains.0.length","grains.1.length"],"min":0.06,"max":0.12}],
        "objective":{"kind":"max_impulse"},
        "targets":[{"metric":"peak_pressure","max":6e6}],
        "resolution":"normal","model":"erosive","erosive":{"method":"M-TL"}})");
    r["motor"] = motor_to_value(test_motors::tl_bates_motor());
    return r;
}

// An n x n sweep of core and throat at draft on the standard model.
Json sweep_request(int n) {
    Json r = Json::parse(R"({
        "variables":[
            {"label":"Core","paths":["grains.0.sections.0.start.core_d","grains.1.sections.0.start.core_d"],
             "min":0.016,"max":0.034},
            {"label":"Throat","paths":["nozzle.throat_d"],"min":0.008,"max":0.016}],
        "objective":{"kind":"max_impulse"},"resolution":"draft"})");
    r["motor"] = motor_to_value(test_motors::tl_bates_motor());
    r["steps"] = n;
    return r;
}

// A template as a new design starts from it, its own resolution set to fine.
Motor fine_template(std::string_view name) {
    for (const TemplateEntry& entry : template_entries())
        if (entry.name == name) {
            Motor motor = entry.motor;
            motor.limits.resolution = Resolution::fine;
            return motor;
        }
    return {};
}

// The page's search on Taper + finocyl at fine: its outside diameter and the
// finocyl's core diameter, for the most impulse within its limits, searched
// at draft as the page asks, or at `resolution`.
Json taper_finocyl_request(const char* resolution = "draft") {
    Json r = Json::parse(R"({
        "variables":[
            {"label":"Outside diameter","paths":["grains.0.od"],"min":0.0648,"max":0.0762},
            {"label":"Core diameter, section 2","paths":["grains.0.sections.1.start.core_d"],
             "min":0.02286,"max":0.05334}],
        "objective":{"kind":"max_impulse"},"resolution":"draft","steps":41,
        "limit_flux":true,"limit_pressure":true})");
    r["motor"] = motor_to_value(fine_template("Taper + finocyl"));
    r["resolution"] = resolution;
    return r;
}

Json taper_finocyl_tradeoff() {
    return {{"base", taper_finocyl_request()}, {"against", "peak_flux"}, {"lower_is_better", true}, {"points", 6}};
}

// The constant-flux taper of the Double taper template's round core at fine.
Json double_taper_flux_taper() {
    return {{"motor", motor_to_value(fine_template("Double taper"))}, {"grain", 0}, {"target", 500.0},
            {"minCoreD", 0.02}, {"points", 8}};
}

// A router whose page records when each progress event came.
struct StudyRig {
    AppState state;
    std::mutex mutex;
    std::vector<Clock::time_point> reports;
    std::unique_ptr<Router> router;

    StudyRig() {
        AppHandle app;
        app.state = &state;
        app.emit = [this](std::string_view event, const Json&) -> Status {
            if (event == kEventStudyProgress) {
                std::lock_guard lock(mutex);
                reports.push_back(Clock::now());
            }
            return {};
        };
        router = std::make_unique<Router>(app);
    }

    // `payload`: the request record, or with `whole` the command's arguments.
    std::future<CommandAnswer> start(std::string name, Json payload, bool whole = false) {
        {
            std::lock_guard lock(mutex);
            reports.clear();
        }
        auto answered = std::make_shared<std::promise<CommandAnswer>>();
        auto future = answered->get_future();
        Json args = whole ? std::move(payload) : Json{{"request", std::move(payload)}};
        router->invoke({std::move(name), std::move(args)},
                       [answered](CommandAnswer a) { answered->set_value(std::move(a)); });
        return future;
    }
    void cancel() {
        router->invoke({"study_cancel", Json::object()}, [](CommandAnswer) {});
    }
};

// The whole long search; counters: seconds to the first report, the longest
// time without a report (start and answer included), and the reports.
void BM_StudyOptimizeProgress(benchmark::State& state) {
    StudyRig rig;
    const Json request = long_optimize_request();
    double first = 0.0, gap = 0.0, reports = 0.0;
    for (auto _ : state) {
        const auto started = Clock::now();
        CommandAnswer answer = rig.start("study_optimize", request).get();
        const auto answered = Clock::now();
        if (!answer.ok()) {
            state.SkipWithError(answer.error_text().c_str());
            break;
        }
        std::lock_guard lock(rig.mutex);
        auto last = started;
        gap = 0.0;
        for (auto t : rig.reports) {
            gap = std::max(gap, seconds_between(last, t));
            last = t;
        }
        gap = std::max(gap, seconds_between(last, answered));
        first = rig.reports.empty() ? seconds_between(started, answered) : seconds_between(started, rig.reports[0]);
        reports = static_cast<double>(rig.reports.size());
    }
    state.counters["first_report_s"] = first;
    state.counters["longest_gap_s"] = gap;
    state.counters["reports"] = reports;
}

// study_cancel `state.range(0)` ms after the start; the counter is the time
// from the cancel to the answer.
void stop_after(benchmark::State& state, const char* command, const Json& request, bool whole = false) {
    StudyRig rig;
    double latency = 0.0;
    for (auto _ : state) {
        auto future = rig.start(command, request, whole);
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        const auto cancelled = Clock::now();
        rig.cancel();
        CommandAnswer answer = future.get();
        latency = std::max(latency, seconds_between(cancelled, Clock::now()));
        if (!answer.ok()) {
            state.SkipWithError(answer.error_text().c_str());
            break;
        }
    }
    state.counters["stop_s"] = latency;  // the worst of the iterations
}

void BM_StudyOptimizeStop(benchmark::State& state) { stop_after(state, "study_optimize", long_optimize_request()); }
void BM_StudySweep21Stop(benchmark::State& state) { stop_after(state, "study_sweep", sweep_request(21)); }
void BM_StudySweep101Stop(benchmark::State& state) { stop_after(state, "study_sweep", sweep_request(101)); }
void BM_TaperFinocylOptimizeStop(benchmark::State& state) {
    stop_after(state, "study_optimize", taper_finocyl_request());
}
void BM_TaperFinocylTradeoffStop(benchmark::State& state) {
    stop_after(state, "study_tradeoff", taper_finocyl_tradeoff());
}
void BM_TaperFinocylFineSearchStop(benchmark::State& state) {
    stop_after(state, "study_optimize", taper_finocyl_request("fine"));
}
void BM_TaperFinocylSweepStop(benchmark::State& state) { stop_after(state, "study_sweep", taper_finocyl_request()); }
void BM_DoubleTaperFluxTaperStop(benchmark::State& state) {
    stop_after(state, "flux_taper", double_taper_flux_taper(), true);
}

BENCHMARK(BM_StudyOptimizeProgress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StudyOptimizeStop)->Arg(100)->Arg(400)->Arg(1500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StudySweep21Stop)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StudySweep101Stop)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Heavy studies of the templates at fine: Stop early (within the first
// candidates), mid-way and late.
BENCHMARK(BM_TaperFinocylOptimizeStop)->Arg(200)->Arg(700)->Arg(1200)->Arg(3000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);
BENCHMARK(BM_TaperFinocylTradeoffStop)->Arg(200)->Arg(1200)->Arg(4000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);
BENCHMARK(BM_TaperFinocylFineSearchStop)->Arg(200)->Arg(1200)->Arg(3000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);
BENCHMARK(BM_TaperFinocylSweepStop)->Arg(700)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DoubleTaperFluxTaperStop)->Arg(200)->Arg(1200)->Arg(3000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);

}  // namespace
