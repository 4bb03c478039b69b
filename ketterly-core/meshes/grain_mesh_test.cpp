/*
 * Meshes small grains of known dimensions and compares the result with counts, tags, positions and
 * volumes worked out by hand. Most expectations are written in terms of n, the number of shared
 * angles: a ring has n vertices, a strip between two rings 2n triangles, and a disk fanned from a
 * centre n triangles. The tag checks also depend on the order in which mesh_grain emits its
 * surfaces: core, outer wall, head end, cap, nozzle end. A change to the angle count, the taper
 * steps or that order therefore breaks several tests together. The closedness check is itself
 * tested first, because the sweep over core shapes leans on it.
 */
#include "meshes/grain_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/section_shape.hpp"
#include "meshes/mesh_test_support.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

using namespace mesh_checks;
// A full turn in radians; the corner angles below are fractions of it.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// With its defaults this gives the simplest cored mesh: one section, so two core rings and no step
// or taper.
Grain round_grain(double length = 0.1, double core_d = 0.02) {
    return grain({section(CoreShape::round, length, {core_d, 0, 0, 0})});
}

// A grain with no core at all, so its end faces become full disks; the flags decide which of the
// two burns.
Grain solid_grain(bool inhibit_top, bool inhibit_bottom) {
    return grain({section(CoreShape::solid, 0.08, {})}, 0.054, inhibit_top, inhibit_bottom);
}

// The closedness check the mesh tests and the fuzzer lean on must itself
// catch each kind of fault: a tetrahedron, then broken copies of it.
TEST(ClosedSurfaceCheck, FindsEachKindOfFaultInATetrahedron) {
    // Three unit edges from the origin and the slanted face between them. The four triangles are
    // wound to face outward, so each of the six edges is walked once in each direction, which is
    // what the check relies on.
    const Mesh sound{{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}};
    EXPECT_EQ(closed_surface_fault(sound), "");
    EXPECT_GT(signed_volume(sound), 0.0);
    struct Case {
        std::vector<uint32_t> indices;
        std::string fault;
    };
    // The messages are compared whole, so the edge named is the one the checker reports first.
    // Leaving out 0-3-2 strips three edges of their twins, yet 0-2 is expected; doubling that face
    // repeats three edges, yet 2-0 is expected. The last case uses index 4 where the vertices run
    // from 0 to 3.
    const Case cases[] = {
        {{0, 2, 1, 0, 1, 3, 1, 2, 3}, "edge 0-2 has no twin"},                   // a face missing
        {{0, 1, 2, 0, 1, 3, 1, 2, 3, 0, 3, 2}, "edge 0-1 used twice the same way"},  // a face flipped
        {{0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2, 0, 3, 2}, "edge 2-0 used twice the same way"},  // a face twice
        {{0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 4}, "index beyond the vertices"},
    };
    for (const Case& c : cases) {
        // The positions stay those of the sound tetrahedron, so a fault can come from the indices
        // alone.
        EXPECT_EQ(closed_surface_fault(Mesh{sound.positions, c.indices}), c.fault);
    }
}

TEST(GrainMesh, PlainRoundGrainCountsAndTagsForExportAndPreview) {
    Grain g = round_grain();
    g.inhibit_top = true;  // head annulus non-burning, nozzle annulus burning
    const TaggedMesh m = mesh_grain(g, 0.0, true);
    ASSERT_EQ(mesh_angles(g.sections, true).size(), 360u);
    // Four rings of 360: the core and the outer wall at both ends. The four surfaces between them
    // take 2 × 360 triangles each, 2880 in all.
    EXPECT_EQ(m.vertex_count(), 1440u);
    ASSERT_EQ(m.triangle_count(), 2880u);
    ASSERT_EQ(m.tags.size(), 2880u);
    // core wall, outer wall, head annulus, nozzle annulus: 720 each, in order
    const uint8_t expected[4] = {kBurningTag, kNonBurningTag, kNonBurningTag, kBurningTag};
    // Dividing by 720 turns a triangle's index into its surface: triangle 1500 gives 2, the head
    // annulus, which is non-burning because the head end is inhibited.
    for (size_t t = 0; t < 2880; ++t) ASSERT_EQ(m.tags[t], expected[t / 720]) << "triangle " << t;

    EXPECT_EQ(mesh_angles(g.sections, false).size(), 96u);
    const TaggedMesh p = mesh_grain(g, 0.0, false);
    EXPECT_EQ(p.vertex_count(), 4u * 96);
    EXPECT_EQ(p.triangle_count(), 8u * 96);
}

// Every core shape closes into one consistently wound surface facing out of the
// propellant, enclosing the propellant's volume.
TEST(GrainMesh, EveryCoreShapeIsClosedOutwardAndHoldsThePropellantVolume) {
    const Dims star{0.012, 0.03, 0, 0};
    struct Case {
        const char* name;
        Grain g;
    };
    const std::vector<Case> cases = {
        {"round", round_grain()},
        {"round step", grain({section(CoreShape::round, 0.05, {0.02, 0, 0, 0}),
                              section(CoreShape::round, 0.05, {0.03, 0, 0, 0})})},
        {"round taper", grain({section(CoreShape::round, 0.1, {0.015, 0, 0, 0}, Dims{0.03, 0, 0, 0})})},
        {"star", grain({section(CoreShape::star, 0.1, star, std::nullopt, 5)})},
        {"star taper", grain({section(CoreShape::star, 0.1, star, Dims{0.016, 0.036, 0, 0}, 6)})},
        {"finocyl", grain({section(CoreShape::finocyl, 0.1, {0.016, 0.036, 0.003, 0}, std::nullopt, 6)})},
        {"moon", grain({section(CoreShape::moon, 0.1, {0.02, 0, 0, 0.008})})},
        {"moon touching wall", grain({section(CoreShape::moon, 0.1, {0.024, 0, 0, 0.015})})},
        {"solid", solid_grain(true, false)},
        {"solid then round", grain({section(CoreShape::solid, 0.02, {}), section(CoreShape::round, 0.08, {0.02, 0, 0, 0})})},
        {"solid then star", grain({section(CoreShape::solid, 0.02, {}), section(CoreShape::star, 0.08, star, std::nullopt, 5)})},
        {"solid then moon", grain({section(CoreShape::solid, 0.02, {}), section(CoreShape::moon, 0.08, {0.02, 0, 0, 0.008})})},
        {"cone from the head end", grain({section(CoreShape::round, 0.1, {0, 0, 0, 0}, Dims{0.03, 0, 0, 0})})},
        {"cone after solid", grain({section(CoreShape::solid, 0.02, {}),
                                    section(CoreShape::round, 0.08, {0, 0, 0, 0}, Dims{0.03, 0, 0, 0})})},
        {"d grain", grain({section(CoreShape::d_grain, 0.1, {0, 0, 0, 0.01})})},
        {"d grain past the axis", grain({section(CoreShape::d_grain, 0.1, {0, 0, 0, -0.008})})},
        {"d grain taper", grain({section(CoreShape::d_grain, 0.1, {0, 0, 0, 0.01}, Dims{0, 0, 0, 0.005})})},
        {"c slot", grain({section(CoreShape::c_slot, 0.1, {0, 0, 0.006, 0.0})})},
        {"c slot taper", grain({section(CoreShape::c_slot, 0.1, {0, 0, 0.006, 0.005}, Dims{0, 0, 0.004, -0.005})})},
    };
    for (const Case& c : cases) {
      for (bool for_export : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (for_export ? ", export" : ", preview"));
        // mesh_grain requires a validated grain, so a case with unusable dimensions stops here
        // instead of failing later as a mesh fault.
        ASSERT_EQ(validate_grain(c.g), std::nullopt);
        const TaggedMesh m = mesh_grain(c.g, 0.3, for_export);
        ASSERT_GT(m.triangle_count(), 0u);
        EXPECT_EQ(m.tags.size(), m.triangle_count());
        EXPECT_EQ(closed_surface_fault(m), "");
        EXPECT_LE(m.vertex_count(), grain_mesh_vertex_bound(c.g, for_export));
        const double expected = grain_propellant_volume(c.g);
        // Flat facets cut the corners off a circle, so the volume cannot match exactly. A 96-sided
        // polygon inscribed in a circle loses about 0.07 % of its area, well inside the 1 %
        // allowed.
        EXPECT_NEAR(signed_volume(m), expected, 0.01 * expected);
        float zmin = 1e9f, zmax = -1e9f;
        // Positions are packed x, y, z, so z sits at index 2 and every third value after it. The
        // offset of 0.3 must shift both ends: a grain 0.1 long runs from 0.3 to 0.4.
        for (size_t i = 2; i < m.positions.size(); i += 3) {
            zmin = std::min(zmin, m.positions[i]);
            zmax = std::max(zmax, m.positions[i]);
        }
        EXPECT_FLOAT_EQ(zmin, 0.3f);
        EXPECT_FLOAT_EQ(zmax, static_cast<float>(0.3 + c.g.length));
      }
    }
}

TEST(GrainMesh, SolidGrainIsTwoDisksAndAWall) {
    const Grain g = solid_grain(true, false);
    const TaggedMesh m = mesh_grain(g, 0.0, false);
    const size_t n = 96;
    // Two outer rings plus one centre vertex for each disk. The wall takes 2n triangles and the
    // disks n each, which makes the 4n expected next.
    EXPECT_EQ(m.vertex_count(), 2 * n + 2);
    ASSERT_EQ(m.triangle_count(), 4 * n);
    EXPECT_EQ(count_tag(m, kNonBurningTag), 3 * n);  // outer wall and inhibited head disk
    for (size_t t = 3 * n; t < 4 * n; ++t) EXPECT_EQ(m.tags[t], kBurningTag);  // nozzle disk last
}

TEST(GrainMesh, SectionJointsKeepOneRingStepsTwo) {
    const Grain same = grain({section(CoreShape::round, 0.05, {0.02, 0, 0, 0}),
                              section(CoreShape::round, 0.05, {0.02, 0, 0, 0})});
    const Grain step = grain({section(CoreShape::round, 0.05, {0.02, 0, 0, 0}),
                              section(CoreShape::round, 0.05, {0.03, 0, 0, 0})});
    const auto angles = mesh_angles(same.sections, false);
    // Equal diameters on both sides of the joint give rings at 0, 0.05 and 0.1. The step needs a
    // fourth ring, because the joint then has two radii at the same z.
    EXPECT_EQ(core_rings(same, angles, 0, 0.1, false).size(), 3u);
    const auto rings = core_rings(step, angles, 0, 0.1, false);
    ASSERT_EQ(rings.size(), 4u);
    EXPECT_EQ(rings[1].z, rings[2].z);
    // The strip between the two rings at the joint is the flat step face, part
    // of the burning core.
    const TaggedMesh m = mesh_grain(step, 0.0, false);
    const size_t n = angles.size();
    // Strip r covers triangles 2n·r up to 2n·(r + 1), so the second strip, between rings 1 and 2,
    // starts at 2n; the range tested also ends there, at 4n.
    for (size_t t = 2 * n; t < 4 * n; ++t) EXPECT_EQ(m.tags[t], kBurningTag);
    // Six bands of 2n triangles: three core strips, the outer wall and the two end annuli, 1152
    // for 96 angles.
    EXPECT_EQ(m.triangle_count(), 6 * 2 * n);
}

TEST(GrainMesh, StarAndFinocylRingsPassThroughTheirCorners) {
    for (bool for_export : {false, true}) {
        const std::vector<Section> star = {section(CoreShape::star, 0.1, {0.012, 0.03, 0, 0}, std::nullopt, 5)};
        const auto angles = mesh_angles(star, for_export);
        // The spacing of the uniform angles for a star, finer than the 96 and 360 a round core
        // gets.
        const double step = kTwoPi / (for_export ? 720 : 192);
        // Five star points make ten corners, tips and valleys alternating every tenth of a turn.
        for (int j = 0; j < 10; ++j) {
            const double feature = j * kTwoPi / 10;
            size_t exact = 0;
            for (double a : angles) {
                // A corner must appear once, with no other angle within a quarter step of it,
                // measured the short way round so that an angle just below a full turn counts as
                // near 0. In a uniform set of 192 starting at 0, the second corner falls at 19.2
                // steps, 0.2 from its neighbour, so that neighbour cannot stay.
                if (std::fabs(a - feature) < 1e-12) ++exact;
                else EXPECT_GE(std::min(std::fabs(a - feature), kTwoPi - std::fabs(a - feature)), 0.25 * step);
            }
            EXPECT_EQ(exact, 1u) << j;
        }
        EXPECT_TRUE(std::is_sorted(angles.begin(), angles.end()));
        EXPECT_GE(angles.front(), 0.0);
        EXPECT_LT(angles.back(), kTwoPi);
    }
    // A fin's corners, on both sides of each of the 6 fins.
    const Dims d{0.016, 0.036, 0.003, 0};
    const auto angles = mesh_angles({section(CoreShape::finocyl, 0.1, d, std::nullopt, 6)}, false);
    for (int j = 0; j < 6; ++j) {
        for (double side : {-1.0, 1.0}) {
            // Half the fin's width over half its span, 0.0015 / 0.018, puts the corner about 0.083
            // rad to either side of the fin's middle. Adding a full turn before fmod brings the
            // first fin's negative corner, -0.083, to about 6.200, inside the range the angles
            // use.
            double corner = std::fmod(j * kTwoPi / 6 + side * std::atan(0.0015 / 0.018) + kTwoPi, kTwoPi);
            EXPECT_TRUE(std::any_of(angles.begin(), angles.end(), [&](double a) { return std::fabs(a - corner) < 1e-12; }))
                << "fin " << j << " side " << side;
        }
    }
}

TEST(GrainMesh, TaperStepCounts) {
    struct Case {
        Section s;
        bool for_export;
        size_t rings;
    };
    const Section star_taper = section(CoreShape::star, 0.1, {0.012, 0.03, 0, 0}, Dims{0.014, 0.03, 0, 0}, 5);
    Section long_taper = star_taper;
    long_taper.length = 3.0;
    const Section round_taper = section(CoreShape::round, 0.5, {0.01, 0, 0, 0}, Dims{0.02, 0, 0, 0});
    // A taper of k steps has k + 1 rings. The star expects 20 steps for 0.1 m in export, 5 mm
    // each; at that pace 3 m would take 600, but 400 are expected, so the count does not simply
    // follow the length. The round taper has 8 steps at either level of detail.
    for (const Case& c : {Case{star_taper, true, 21}, Case{star_taper, false, 10}, Case{long_taper, true, 401},
                          Case{round_taper, true, 9}, Case{round_taper, false, 9}}) {
        const Grain g = grain({c.s});
        const auto rings = core_rings(g, mesh_angles(g.sections, c.for_export), 0, g.length, c.for_export);
        EXPECT_EQ(rings.size(), c.rings) << "length " << c.s.length << " export " << c.for_export;
        // Compared without a tolerance, since the end rings must lie exactly on the requested
        // positions.
        EXPECT_EQ(rings.front().z, 0.0);
        EXPECT_EQ(rings.back().z, g.length);
    }
}

TEST(GrainMesh, ConeFromZeroHasAnApexAndNoCap) {
    const Grain g = grain({section(CoreShape::round, 0.1, {0, 0, 0, 0}, Dims{0.03, 0, 0, 0})});
    const TaggedMesh m = mesh_grain(g, 0.0, false);
    const size_t n = 96;
    // 8 taper steps: 9 rings, the first replaced by the apex; the head-end
    // disk's centre sits on the apex.
    EXPECT_EQ(m.vertex_count(), 8 * n + 2 * n + 2);
    // In order: the fan from the apex, seven full core strips, the outer wall, the head disk and
    // the nozzle annulus, 20n in total. The apex and the disk's centre share a position but stay
    // separate vertices, at 10n and 10n + 1.
    EXPECT_EQ(m.triangle_count(), n + 7 * 2 * n + 2 * n + n + 2 * n);
    const size_t apex = 10 * n, centre = apex + 1;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.positions[3 * apex + k], m.positions[3 * centre + k]);
}

TEST(GrainMesh, SolidHeadThenCoreHasACapFromTheCoreCentre) {
    const Grain moon = grain({section(CoreShape::solid, 0.02, {}), section(CoreShape::moon, 0.08, {0.02, 0, 0, 0.008})},
                             0.054, true, false);
    const TaggedMesh m = mesh_grain(moon, 0.0, false);
    // A moon core is drawn with 192 angles in preview, twice as many as a round one.
    const size_t n = 192;
    // rings, outer rings, head centre, cap centre
    ASSERT_EQ(m.vertex_count(), 4 * n + 2);
    // The cap's centre is the last vertex, index 4n + 1. It must take the moon's offset of 0.008
    // and lie at the plug's end, z = 0.02, not on the axis or at the head face.
    const float* cap = &m.positions[3 * (4 * n + 1)];
    EXPECT_FLOAT_EQ(cap[0], 0.008f);
    EXPECT_FLOAT_EQ(cap[1], 0.0f);
    EXPECT_FLOAT_EQ(cap[2], 0.02f);
    // core 2n, outer 2n, head disk n (inhibited), cap n, nozzle annulus 2n
    ASSERT_EQ(m.triangle_count(), 8 * n);
    EXPECT_EQ(count_tag(m, kNonBurningTag), 3 * n);
    // Inhibiting the head end does not reach the cap: it faces the core, so it burns, while the
    // head disk just before it does not.
    for (size_t t = 5 * n; t < 6 * n; ++t) EXPECT_EQ(m.tags[t], kBurningTag);
}

TEST(GrainMesh, MoonTouchingTheWallIsPulledTenMicronsInside) {
    const Grain g = grain({section(CoreShape::moon, 0.1, {0.024, 0, 0, 0.015})});
    const auto rings = core_rings(g, mesh_angles(g.sections, true), 0, g.length, true);
    // The core's radius of 0.012 plus its offset of 0.015 reaches exactly the wall at 0.027. The
    // farthest sampled point must come out at 0.02699, which to this tolerance needs an angle
    // pointing straight along the offset.
    double farthest = 0;
    for (const auto& [x, y] : rings.front().points) farthest = std::max(farthest, std::hypot(x, y));
    EXPECT_NEAR(farthest, 0.027 - 1e-5, 1e-12);
    // The wall points move inward, but the recorded centre keeps the full offset.
    EXPECT_EQ(rings.front().centre.first, 0.015);
}

}  // namespace
}  // namespace ketterly
