// Design studies on a two-grain BATES at draft: the parallel candidate set of
// a two-variable search, the whole search with refinement and finishing, and
// an 11 x 11 sweep, and a comparison of four grain types.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include "ballistics/test_motors.hpp"
#include "studies/parallel_map.hpp"
#include "studies/study_compare.hpp"
#include "studies/study_search.hpp"
#include "studies/sweep.hpp"
#include "studies/target_solving.hpp"

namespace {

using namespace ketterly;

// Core diameter of both grains and the throat, for the most impulse.
Request bates_study() {
    Request r;
    r.motor = test_motors::bates_motor(2);
    // Draft is set here on the motor's own limits and again below on the request. They are
    // separate fields, so a change of resolution has to be made in both places.
    r.motor.limits.resolution = Resolution::draft;
    // Core drives two paths at once, so both grains keep the same core diameter and the search has
    // two variables although three numbers of the motor change. Bounds are in metres: 16 to 34 mm
    // for the core, 8 to 16 mm for the throat.
    r.variables = {
        {"Core", {"grains.0.sections.0.start.core_d", "grains.1.sections.0.start.core_d"}, 0.016, 0.034},
        {"Throat", {"nozzle.throat_d"}, 0.008, 0.016},
    };
    r.objective = {ObjectiveKind::max_impulse, Metric::total_impulse, 0.0, {}};
    // The peak pressure has no lower bound, and its upper bound is 5e6 Pa, which is 5 MPa.
    r.targets = {{Metric::peak_pressure, std::nullopt, 5e6}};
    r.resolution = Resolution::draft;
    return r;
}

void BM_StudyCandidateSet(benchmark::State& state) {
    // The limit holds for as long as this object lives, so it must stay a named local that covers
    // the whole timing loop. The benchmark's argument is the thread count.
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    const Request request = bates_study();
    const ErosiveRunner erosive;
    const PointEvaluator evaluate = study_point_evaluator(request, erosive);
    const SearchSpace space = search_space(request);
    std::vector<UnitPoint> candidates = candidate_set(space.searched.size());
    // The unchanged base design joins the candidates as one more point, so the "points" counter is
    // the size of the candidate set plus one.
    candidates.push_back(unit_coordinates(request, space, space.base));
    for (auto _ : state) {
        auto points = parallel_map(candidates, [&](const UnitPoint& u) {
            return solve_for_target(request, values_from_unit(request, space, u), false, request.resolution, evaluate);
        });
        if (!points.front().ok) state.SkipWithError(points.front().error->c_str());
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(candidates.size());
}

void BM_StudyOptimize(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    const Request request = bates_study();
    size_t evaluations = 0;
    for (auto _ : state) {
        auto result = optimize_design(request, StudyContext{}, {});
        // SkipWithError does not leave the loop by itself. Without the break, the lines below
        // would read a result that does not exist.
        if (!result) {
            state.SkipWithError(result.error().c_str());
            break;
        }
        // Assigned and not added up, so the counter tells the evaluations of one search, however
        // many iterations the library runs.
        evaluations = result->history.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
}

// The default 11 x 11 grid of the same two variables.
void BM_StudySweep121(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    const Request request = bates_study();
    for (auto _ : state) {
        auto points = study_sweep(request, StudyContext{});
        if (!points) {
            state.SkipWithError(points.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(points);
    }
}

// Round, star, finocyl and moon cores in the same two-grain casing, each
// sized together with the throat for the most impulse under 5 MPa.
void BM_StudyCompare(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    CompareRequest request{bates_study(), {{CoreShape::round, 0, 0},
                                           {CoreShape::star, 5, 0},
                                           {CoreShape::finocyl, 6, 0},
                                           {CoreShape::moon, 0, 0}}};
    size_t evaluations = 0;
    for (auto _ : state) {
        auto rows = study_compare(request, StudyContext{}, {});
        if (!rows) {
            state.SkipWithError(rows.error().c_str());
            break;
        }
        // Reset for each iteration because the loop below adds over the rows; the counter is then
        // the total of one comparison.
        evaluations = 0;
        for (const auto& row : *rows) {
            // A core shape can fail while the comparison as a whole succeeds, so each row is
            // checked, and its error is read only when it has no result.
            if (!row.result) state.SkipWithError(row.error->c_str());
            else evaluations += row.result->history.size();
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
}

// Wall time is what counts here, because the work is spread over pool threads; the arguments 1 and
// 8 compare one thread with up to eight.
BENCHMARK(BM_StudyCandidateSet)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StudyOptimize)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StudySweep121)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StudyCompare)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
