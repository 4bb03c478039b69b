// The case link's two costly reads: the liner exposure of a four-grain
// finocyl (one 64 x 64 cross-section per station), and the listing of a Cases
// folder of 200 case design files.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ballistics/run_motor.hpp"
#include "ballistics/test_motors.hpp"
#include "case_link/case_design.hpp"
#include "case_link/case_list.hpp"
#include "liner/liner_exposure.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::test_motors;
namespace fs = std::filesystem;

void BM_LinerExposureFourGrainFinocylNormal(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    Motor m = bates_motor(4);
    for (auto& g : m.grains) g = finocyl_grain();
    m.limits.resolution = Resolution::normal;
    for (auto _ : state) {
        // The whole command: the standard simulation and the exposure from it.
        auto run = run_motor(m);
        if (!run) {
            state.SkipWithError(run.error().c_str());
            break;
        }
        std::vector<std::pair<double, double>> curve;
        for (const auto& step : run->result.steps) curve.emplace_back(step.t, step.web);
        auto liner = liner_exposure_times(m, run->map->slices, curve, run->result.summary.burn_time);
        benchmark::DoNotOptimize(liner);
    }
}

void BM_CasesList(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("ketterly-bench-cases-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < state.range(0); ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "wcc_%024x", i);
        std::ofstream(folder / (std::string(id) + ".wndl"))
            << R"({"format":"brennock.wendle.design","version":1,"saved_utc":"2026-01-01T00:00:00Z","case":{"id":")"
            << id << R"(","revision":3,"name":"Case )" << i
            << R"("},"interface":{"pressure_basis":"gauge","case_od":0.0635,"case_id":0.0575,"liner_thickness":0.001,)"
               R"("bore_d":0.0545,"grain_length":0.4,"meop":6000000,"meop_basis":"1.5 on yield","design_pressure":7000000,)"
               R"("proof_pressure":9000000,"burst_pressure":14000000,"df_ultimate":2,"df_yield":1.5,)"
               R"("nozzle_throat_max_d":0.02,"material":"6061-T6","retention":"snap_ring","proof_tested":true,)"
               R"("hardware_mass":0.9,"overall_length":0.5},"motor":{"id":"ktd_0123456789abcdef01234567","revision":2,)"
               R"("name":"M"}})";
    }
    for (auto _ : state) {
        auto text = write_cases_list(read_case_design(folder));
        benchmark::DoNotOptimize(text);
    }
    fs::remove_all(folder);
}

BENCHMARK(BM_LinerExposureFourGrainFinocylNormal)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CasesList)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
