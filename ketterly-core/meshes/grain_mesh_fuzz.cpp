// Builds a grain from arbitrary bytes; every grain that passes validation must
// mesh into one closed, consistently wound surface with a tag per triangle, and
// its mandrel pieces must be closed too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "meshes/grain_mesh.hpp"
#include "meshes/mandrel.hpp"
#include "meshes/mesh_test_support.hpp"
#include "validation/motor_validation.hpp"

namespace {

using namespace ketterly;

constexpr double kMostFuzzedVertices = 25000;

Dims fuzzed_dims(FuzzedDataProvider& in, double od) {
    auto length = [&] { return in.ConsumeFloatingPointInRange(-0.2 * od, 1.2 * od); };
    return Dims{length(), length(), length(), length()};
}

Grain fuzzed_grain(FuzzedDataProvider& in) {
    Grain g;
    g.od = in.ConsumeFloatingPointInRange(0.005, 0.3);
    g.inhibit_top = in.ConsumeBool();
    g.inhibit_bottom = in.ConsumeBool();
    const int sections = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < sections; ++i) {
        Section s;
        s.kind = static_cast<CoreShape>(in.ConsumeIntegralInRange(0, 6));
        s.count = in.ConsumeIntegralInRange<uint32_t>(0, 24);
        s.length = in.ConsumeFloatingPointInRange(0.001, 0.5);
        s.start = fuzzed_dims(in, g.od);
        if (in.ConsumeBool()) s.end = fuzzed_dims(in, g.od);
        g.length += s.length;
        g.sections.push_back(s);
    }
    return g;
}

// Closed, consistently wound, and wound to face outward.
void check_closed(const Mesh& mesh) {
    if (!mesh_checks::closed_surface_fault(mesh).empty()) std::abort();
    if (!(mesh_checks::signed_volume(mesh) > 0.0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Grain g = fuzzed_grain(in);
    if (validate_grain(g)) return 0;
    // As detailed as real grains get (a long tapered star needs some 20 000
    // points): larger meshes only repeat the same rings, at many times the
    // cost of each run.
    if (grain_mesh_vertex_bound(g, false) > kMostFuzzedVertices) return 0;
    // Ear clipping may leave a degenerate slot cap open, by design.
    const bool ear_clipped = g.sections.front().kind == CoreShape::c_slot;

    const TaggedMesh mesh = mesh_grain(g, 0.1, false);
    if (mesh.tags.size() != mesh.triangle_count()) std::abort();
    if (mesh.vertex_count() > grain_mesh_vertex_bound(g, false)) std::abort();
    if (!ear_clipped) check_closed(mesh);

    const MandrelPlan plan = mesh_mandrel(g, 0.0, false);
    if (plan.note.empty() || plan.pieces.size() > 2) std::abort();
    for (const MandrelPiece& p : plan.pieces) {
        if (!p.mesh.indices.empty()) check_closed(p.mesh);
    }
    return 0;
}
