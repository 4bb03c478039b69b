// The file exports of the Export page, each from the design to the bytes in
// memory (no disk): a STEP solid and an STL of a four-grain finocyl motor at
// export detail, and the core-profile table of a one-metre grain.
#include <benchmark/benchmark.h>

#include "ballistics/test_motors.hpp"
#include "export/export_tables.hpp"
#include "export/mesh_export.hpp"
#include "export/step_file.hpp"
#include "meshes/mesh_parts.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::test_motors;

// Four six-fin finocyls of 0.15 m, the last 50 mm of each tapering its fins.
Motor four_grain_finocyl() {
    Motor m = bates_motor(4);
    for (Grain& g : m.grains) {
        g = finocyl_grain(0.054, 0.15);
        Section aft = g.sections[0];
        g.sections[0].length = 0.1;
        aft.length = 0.05;
        aft.end = Dims{0.016, 0.024, 0.003, 0.0};
        g.sections.push_back(aft);
    }
    return m;
}

void BM_ExportStepFourGrainFinocyl(benchmark::State& state) {
    const Motor m = four_grain_finocyl();
    const MeshBody body = state.range(0) == 0 ? MeshBody::grains : MeshBody::mandrels;
    for (auto _ : state) {
        auto parts = collect_export_parts(m, body, 0.01);
        if (!parts) state.SkipWithError(parts.error().c_str());
        std::string text = write_step_file(parts->parts, 1000.0, false);
        benchmark::DoNotOptimize(text);
        state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    }
}

void BM_ExportStlFourGrainFinocyl(benchmark::State& state) {
    const Motor m = four_grain_finocyl();
    for (auto _ : state) {
        auto parts = collect_export_parts(m, MeshBody::grains, 0.0);
        if (!parts) state.SkipWithError(parts.error().c_str());
        std::vector<const Mesh*> meshes;
        for (const ExportPart& p : parts->parts) meshes.push_back(&p.mesh);
        auto bytes = binary_stl_of(meshes, 1000.0, "Motor");
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_ExportCoreProfileOneMetre(benchmark::State& state) {
    Grain g = finocyl_grain(0.098, 1.0);
    g.sections[0].end = Dims{0.03, 0.06, 0.004, 0.0};
    for (auto _ : state) {
        std::string text = core_profile_csv({g});
        benchmark::DoNotOptimize(text);
    }
}

}  // namespace

BENCHMARK(BM_ExportStepFourGrainFinocyl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportStlFourGrainFinocyl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCoreProfileOneMetre)->Unit(benchmark::kMillisecond);
