// The page's 3-D preview (mesh, split and JSON text of every grain, or the
// mandrel plan and pieces) and an export-detail grain written as binary STL.
#include <benchmark/benchmark.h>

#include "ballistics/test_motors.hpp"
#include "meshes/grain_mesh.hpp"
#include "meshes/mesh_parts.hpp"
#include "meshes/preview_meshes.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::test_motors;

// Three tapered six-point stars, 0.3 m each: a long motor with many rings.
Motor tapered_star_motor() {
    Motor m = bates_motor(3);
    for (Grain& g : m.grains) {
        g = star_grain(0.098, 0.3, Dims{0.045, 0.07, 0.0, 0.0});
        g.sections[0].count = 6;
        g.sections[0].start = Dims{0.03, 0.06, 0.0, 0.0};
    }
    return m;
}

void BM_PreviewMeshesGrains(benchmark::State& state) {
    const Motor m = tapered_star_motor();
    for (auto _ : state) {
        auto text = preview_meshes_command(m, "");
        if (!text) state.SkipWithError(text.error().c_str());
        benchmark::DoNotOptimize(text);
    }
}

void BM_PreviewMeshesMandrels(benchmark::State& state) {
    const Motor m = tapered_star_motor();
    for (auto _ : state) {
        auto text = preview_meshes_command(m, "mandrel");
        if (!text) state.SkipWithError(text.error().c_str());
        benchmark::DoNotOptimize(text);
    }
}

void BM_ExportGrainStl(benchmark::State& state) {
    const Grain g = tapered_star_motor().grains[0];
    for (auto _ : state) {
        const TaggedMesh mesh = mesh_grain(g, 0.0, true);
        auto bytes = write_binary_stl(std::vector<Mesh>{mesh}, 1000.0, "grain 1");
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_PreviewMeshesGrains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewMeshesMandrels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportGrainStl)->Unit(benchmark::kMillisecond);

}  // namespace
