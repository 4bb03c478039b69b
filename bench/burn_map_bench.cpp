// The burn map's heavy parts: the exact distance transform on the raster
// sizes of the normal and fine resolutions, the burn map of a tapered star and
// the burn field at fine detail.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "burn_map/burn_field.hpp"
#include "burn_map/burn_map.hpp"
#include "burn_map/distance_transform.hpp"
#include "burn_map/raster.hpp"
#include "library/templates.hpp"
#include "studies/parallel_map.hpp"

namespace {

using namespace ketterly;

Grain tapered_star() {
    Grain g{0.098, 0.5, false, false, {}};
    g.sections.push_back({0.5, CoreShape::star, 6, {0.03, 0.06}, Dims{0.045, 0.07}});
    return g;
}

// The port mask of the tapered star on a grid of nx × nx/2 × nz cells.
std::vector<float> star_mask(size_t nx, size_t nz) {
    const Grain g = tapered_star();
    const GrainGrid grid = make_grain_grid(g, nx, nz);
    std::vector<float> mask(grid.cells(), kNotSource);
    for (size_t k = 0; k < nz; ++k) {
        const SectionShape s = grain_shape_at(g, (k + 0.5) * grid.hz);
        for (size_t j = 0; j < grid.ny; ++j)
            for (size_t i = 0; i < grid.nx; ++i)
                if (raster_cell_is_port(s, grid.x_of(i), grid.y_of(j))) mask[i + nx * j + grid.plane() * k] = 0.0f;
    }
    return mask;
}

void BM_DistanceTransform(benchmark::State& state) {
    const size_t nx = state.range(0), nz = state.range(1);
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, state.range(2));
    const std::vector<float> mask = star_mask(nx, nz);
    std::vector<float> values;
    std::vector<uint32_t> nearest(mask.size());
    for (auto _ : state) {
        state.PauseTiming();
        values = mask;
        state.ResumeTiming();
        distance_transform_grid(values, nearest, nx, nx / 2, nz, 0.098 / nx, 0.5 / nz);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(mask.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DistanceTransform)
    ->Args({128, 160, 1})
    ->Args({128, 160, 8})
    ->Args({224, 300, 1})
    ->Args({224, 300, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BurnMapTaperedStar(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, state.range(1));
    const std::vector<Grain> grains{tapered_star()};
    for (auto _ : state) {
        auto map = build_burn_map(grains, static_cast<Resolution>(state.range(0)));
        if (!map) state.SkipWithError(map.error().c_str());
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_BurnMapTaperedStar)->Args({1, 8})->Args({2, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BurnFieldFineTaperedStar(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, state.range(0));
    const std::vector<Grain> grains{tapered_star()};
    for (auto _ : state) {
        auto bytes = build_burn_field(grains, "fine");
        if (!bytes) state.SkipWithError(bytes.error().c_str());
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BurnFieldFineTaperedStar)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grain of the Taper + finocyl template: a tapered round core at the head
// end, a finocyl at the nozzle end.
std::vector<Grain> taper_finocyl_grains() {
    for (const TemplateEntry& entry : template_entries())
        if (entry.name == "Taper + finocyl") return entry.motor.grains;
    return {};
}

// Stop during the fine burn map of Taper + finocyl, `state.range(0)` tenths
// of the way through the whole build: the time from the raise to the build's
// end (`stop_s`, the worst of the iterations), against the whole build
// (`build_s`). With `state.range(1)` 1, 26 of them are built at once on the
// pool, as a search's candidates are at fine, and Stop ends them all.
void BM_BurnMapStopTaperFinocylFine(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::vector<Grain> grains = taper_finocyl_grains();
    const std::vector<int> builds(state.range(1) == 1 ? 26 : 1);
    const auto build_all = [&](const CancelToken* stop) {
        parallel_map(builds, [&](int) { return build_burn_map(grains, Resolution::fine, stop).ok() ? 1 : 0; });
    };
    const auto started = Clock::now();
    build_all(nullptr);
    const auto whole = Clock::now() - started;
    double latency = 0.0;
    for (auto _ : state) {
        CancelToken stop;
        std::thread build([&] { build_all(&stop); });
        std::this_thread::sleep_for(whole * state.range(0) / 10);
        const auto raised = Clock::now();
        stop.cancel();
        build.join();
        latency = std::max(latency, std::chrono::duration<double>(Clock::now() - raised).count());
    }
    state.counters["stop_s"] = latency;
    state.counters["build_s"] = std::chrono::duration<double>(whole).count();
}
BENCHMARK(BM_BurnMapStopTaperFinocylFine)
    ->ArgsProduct({{1, 3, 5, 7, 9}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
