// The case link's costly reads: the liner exposure of a four-grain finocyl
// (one 64 x 64 cross-section per station), the listing of a Cases folder of
// 200 case design files, and the look at Wendle's suggestions that names
// another design from the files of a library of 50 designs.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ballistics/run_motor.hpp"
#include "ballistics/test_motors.hpp"
#include "case_link/case_design.hpp"
#include "case_link/case_list.hpp"
#include "case_requests/case_suggestion_commands.hpp"
#include "design/design_file.hpp"
#include "liner/liner_exposure.hpp"
#include "support/exchange_folders.hpp"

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

// `case_suggestions` as it runs on each grain-diameter keystroke while a
// suggestion for another design waits: no case loads name that design, so
// the library's design files are scanned for its name. The argument is the
// number of designs in the library; with none, the scan finds an empty
// folder and the suggestion's design goes unnamed.
void BM_CaseSuggestionsNamingAnotherDesign(benchmark::State& state) {
    const fs::path shared = fs::temp_directory_path() / ("ketterly-bench-suggestions-" + std::to_string(::getpid()));
    fs::remove_all(shared);
    const fs::path motors = exchange::subfolder(shared, exchange::kMotors);
    const fs::path inbox = exchange::inbox_folder(shared, exchange::kOwnProgram);
    fs::create_directories(motors);
    fs::create_directories(inbox);
    Motor design = bates_motor(4);
    std::string other_id = "ktd_eeeeeeeeeeeeeeeeeeeeeeee";
    for (int i = 0; i < state.range(0); ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "ktd_%024x", i);
        other_id = id;
        design.id = other_id;
        design.revision = 3;
        design.name = "Design " + std::to_string(i);
        std::ofstream(motors / (design.name + ".kty")) << *write_design_file(design, std::nullopt);
    }
    std::ofstream(inbox / "wnd_0123456789abcdef01234567.json")
        << R"({"format":"brennock.case-suggestion","version":1,"id":"wnd_0123456789abcdef01234567",)"
           R"("case":{"id":"wcc_0123456789abcdef01234567","name":"Tube","revision":4},)"
           R"("motor":{"id":")" << other_id << R"(","revision":3},)"
           R"("values":[{"key":"grain_od","value":0.05,"unit":"m"},)"
           R"({"key":"max_pressure","value":6500000,"unit":"Pa"}],)"
           R"("reason":"Liner","created_utc":"2026-12-16T10:00:00Z"})";
    const std::string named = state.range(0) > 0 ? R"("motor_name":")" + design.name + '"' : R"("motor_name":null)";
    Motor open = bates_motor(2);
    open.id = "ktd_ffffffffffffffffffffffff";
    for (auto _ : state) {
        auto text = case_suggestions_body(open, shared);
        if (text.find(named) == std::string::npos) {
            state.SkipWithError("the other design is not named as it should be");
            break;
        }
        benchmark::DoNotOptimize(text);
    }
    fs::remove_all(shared);
}

BENCHMARK(BM_LinerExposureFourGrainFinocylNormal)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CasesList)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseSuggestionsNamingAnotherDesign)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
