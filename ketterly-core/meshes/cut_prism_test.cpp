/*
 * Checks the prism mesher at both resolutions: exact point and triangle counts, the split of side
 * tags, where stations fall at tapers, joints and clipped ends, and where the cap fans are
 * centred. Grains go through mesh_grain where the whole path matters, while port-side meshes are
 * built directly from hand-written stations. Closedness and a positive signed volume stand in for
 * checking each triangle's winding.
 */
#include "meshes/cut_prism.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "meshes/grain_mesh.hpp"
#include "meshes/mesh_test_support.hpp"

namespace ketterly {
namespace {

using namespace mesh_checks;

Grain slot_grain(CoreShape kind, Dims start, std::optional<Dims> end = std::nullopt) {
    return grain({section(kind, 0.1, start, end)});
}

TEST(CutPrism, DGrainCountsAndSideTags) {
    const Grain g = slot_grain(CoreShape::d_grain, {0, 0, 0, 0.01});
    struct Case {
        bool for_export;
        size_t outline, arc_side, flat_side;
    };
    // The preview outline has 96 arc and 4 flat segments, the export one 360 and 8. Each segment
    // gives two side triangles: 2 * 96 = 192 and 2 * 4 = 8, or 720 and 16.
    for (const Case& c : {Case{false, 100, 192, 8}, Case{true, 368, 720, 16}}) {
        SCOPED_TRACE(c.for_export);
        const auto stations = cut_profile(g.sections, 0, g.length);
        ASSERT_EQ(stations.size(), 2u);
        EXPECT_EQ(cut_outline(0.027, 0.01, false, 0, false, c.for_export).size(), c.outline);
        const TaggedMesh m = mesh_grain(g, 0.0, c.for_export);
        // Two rings plus one fan centre per cap. The sides take two triangles per outline point
        // and each cap one, four in all.
        EXPECT_EQ(m.vertex_count(), 2 * c.outline + 2);
        ASSERT_EQ(m.triangle_count(), 4 * c.outline);
        size_t arc = 0, flat = 0;
        // Side triangles are pushed before the caps, so the first 2 * outline tags cover just the
        // sides.
        for (size_t t = 0; t < 2 * c.outline; ++t) (m.tags[t] == kNonBurningTag ? arc : flat)++;
        EXPECT_EQ(arc, c.arc_side);
        EXPECT_EQ(flat, c.flat_side);
    }
}

TEST(CutPrism, CSlotOutlineAndEarClippedCaps) {
    for (bool for_export : {false, true}) {
        // Arc segments plus five runs: 96 + 5 * 4 = 116 and 360 + 5 * 8 = 400.
        const size_t p = for_export ? 400 : 116;
        EXPECT_EQ(cut_outline(0.027, 0.0, true, 0.003, false, for_export).size(), p);
        EXPECT_EQ(cut_outline(0.027, 0.0, true, 0.003, true, for_export).size(), p);
        const Grain g = slot_grain(CoreShape::c_slot, {0, 0, 0.006, 0.0});
        const TaggedMesh m = mesh_grain(g, 0.0, for_export);
        EXPECT_EQ(m.vertex_count(), 2 * p);  // ear clipping adds no vertex
        EXPECT_EQ(m.triangle_count(), 2 * p + 2 * (p - 2));
        EXPECT_EQ(closed_surface_fault(m), "");
    }
}

TEST(CutPrism, TaperAddsEightStepsAndAJointKeepsTheEarlierSectionsStation) {
    Grain g = slot_grain(CoreShape::d_grain, {0, 0, 0, 0.01}, Dims{0, 0, 0, 0.002});
    // Eight steps have nine ends.
    EXPECT_EQ(cut_profile(g.sections, 0, g.length).size(), 9u);
    Section second = g.sections[0];
    second.start = {0, 0, 0, 0.004};
    second.end.reset();
    g.sections.push_back(second);
    g.length = 0.2;
    const auto st = cut_profile(g.sections, 0, g.length);
    // The straight second section has two stations, but its first falls on the joint and is
    // dropped: 9 + 1 = 10.
    ASSERT_EQ(st.size(), 10u);
    EXPECT_EQ(st[8].z, 0.1);
    EXPECT_DOUBLE_EQ(st[8].offset, 0.002);  // the taper's end, not the next section's start
    EXPECT_EQ(st[9].offset, 0.004);
    // Clipped to an inner span, the ends land exactly on it.
    const auto part = cut_profile(g.sections, 0.03, 0.15);
    EXPECT_EQ(part.front().z, 0.03);
    EXPECT_EQ(part.back().z, 0.15);
    EXPECT_TRUE(cut_profile(g.sections, 0.15, 0.15).empty());
}

TEST(CutPrism, PortSideCapsFanFromTheMiddleOfThePort) {
    const double r = 0.027;
    struct Case {
        bool c_slot, port_side;
        double offset, half_width, centre_x;
    };
    // The x where the slot's walls meet the outer circle.
    const double v = std::sqrt(r * r - 0.003 * 0.003);
    for (const Case& c : {Case{true, true, 0.005, 0.003, (0.005 + v) / 2}, Case{false, true, 0.01, 0, (0.01 + r) / 2},
                          Case{false, false, 0.01, 0, (0.01 - r) / 2}}) {
        const std::vector<CutStation> st = {{0.0, c.offset, c.half_width}, {0.1, c.offset, c.half_width}};
        const TaggedMesh m = mesh_cut_profile(r, st, c.c_slot, 0.5, c.port_side, false, 0, 0);
        EXPECT_EQ(closed_surface_fault(m), "");
        EXPECT_GT(signed_volume(m), 0.0);
        // The centres are the last two vertices, head then nozzle. With three floats each, + 2 is
        // the head's z and + 5 the nozzle's, 0.5 + 0.1.
        const size_t head_centre = m.vertex_count() - 2;
        EXPECT_FLOAT_EQ(m.positions[3 * head_centre], static_cast<float>(c.centre_x));
        EXPECT_FLOAT_EQ(m.positions[3 * head_centre + 2], 0.5f);
        EXPECT_FLOAT_EQ(m.positions[3 * head_centre + 5], 0.6f);
    }
    // A single station has no neighbour to join, so no triangles come out.
    EXPECT_EQ(mesh_cut_profile(r, {{0.0, 0.01, 0}}, false, 0, true, false, 0, 0).triangle_count(), 0u);
}

}  // namespace
}  // namespace ketterly
