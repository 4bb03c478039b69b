/*
 * Checks mesh_mandrel on small grains, each shaped to force one outcome: a single piece through a
 * chosen end, two pieces, or a plan that misses and says by how much. Plans are compared by note,
 * extents and exit end; meshes by z range, closedness and volume. Round cores are given as
 * diameters in metres while the misses are radial, so 30 mm against 20 mm reads as 5.0 mm. The
 * last test calls nozzle_excess directly on a grain's rings.
 */
#include "meshes/mandrel.hpp"

#include <gtest/gtest.h>

#include "meshes/mesh_test_support.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

using namespace mesh_checks;

const std::string kHeadNote = "One piece: the mandrel slides out the head end.";
const std::string kNozzleNote = "One piece: the mandrel slides out the nozzle end.";

// Both arguments after the length are diameters. Leaving out d1 passes no end dimensions, which
// makes the section straight; giving it makes a taper from d0 to d1.
Section round(double length, double d0, std::optional<double> d1 = std::nullopt) {
    return section(CoreShape::round, length, {d0, 0, 0, 0}, d1 ? std::optional<Dims>(Dims{*d1, 0, 0, 0}) : std::nullopt);
}

// The limits start far outside the size of these grains, so the first vertex replaces both. A mesh
// without vertices returns 1e9 and -1e9, so callers must rule out an empty one first.
std::pair<float, float> z_range(const Mesh& m) {
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 2; i < m.positions.size(); i += 3) {
        lo = std::min(lo, m.positions[i]);
        hi = std::max(hi, m.positions[i]);
    }
    return {lo, hi};
}

void expect_closed_pieces(const MandrelPlan& plan) {
    for (const MandrelPiece& p : plan.pieces) {
        // A piece of zero extent has no triangles, and its volume of 0 would fail the check below
        // although the plan is as expected.
        if (p.mesh.indices.empty()) continue;
        EXPECT_EQ(closed_surface_fault(p.mesh), "");
        // Closedness alone does not tell inside from outside. With triangles wound
        // counter-clockwise seen from outside the volume is positive, so a piece turned inside out
        // fails here.
        EXPECT_GT(signed_volume(p.mesh), 0.0);
    }
}

struct PlanCase {
    const char* name;
    Grain g;
    std::string note;
    bool extractable;
    std::vector<std::tuple<double, double, bool>> pieces;  // from, to, aft
};

TEST(Mandrel, PlansForTheCoreShapes) {
    const Dims star{0.012, 0.03, 0, 0};
    const std::string no_split = "This slot cannot be pulled out in two pieces; use a printed or lost core. ";
    // Worked examples from the table: "closed head narrowing" has a 30 mm core that must pass a 20
    // mm opening, so it misses by 15 - 10 = 5.0 mm. "straight waist" is equally narrow from 40 to
    // 60 mm, and the split is expected at the later end, 60 mm. A cone starting at diameter 0
    // counts as closed at the head end, so its piece leaves by the nozzle end.
    const std::vector<PlanCase> cases = {
        {"solid", grain({section(CoreShape::solid, 0.1, {})}), "An end burner has no core, so it needs no mandrel.", true, {}},
        {"round", grain({round(0.1, 0.02)}), kHeadNote, true, {{0, 0.1, false}}},
        {"star", grain({section(CoreShape::star, 0.1, star, std::nullopt, 5)}), kHeadNote, true, {{0, 0.1, false}}},
        {"finocyl", grain({section(CoreShape::finocyl, 0.1, {0.016, 0.036, 0.003, 0}, std::nullopt, 6)}), kHeadNote, true,
         {{0, 0.1, false}}},
        {"moon", grain({section(CoreShape::moon, 0.1, {0.02, 0, 0, 0.008})}), kHeadNote, true, {{0, 0.1, false}}},
        {"d grain", grain({section(CoreShape::d_grain, 0.1, {0, 0, 0, 0.01})}), kHeadNote, true, {{0, 0.1, false}}},
        {"c slot", grain({section(CoreShape::c_slot, 0.1, {0, 0, 0.006, 0})}), kHeadNote, true, {{0, 0.1, false}}},
        {"widening taper", grain({round(0.1, 0.02, 0.03)}), kNozzleNote, true, {{0, 0.1, true}}},
        {"narrowing taper", grain({round(0.1, 0.03, 0.02)}), kHeadNote, true, {{0, 0.1, false}}},
        {"waist", grain({round(0.05, 0.03, 0.02), round(0.05, 0.02, 0.03)}),
         "Two pieces, split at 50 mm: the forward piece comes out the head end, the aft piece out the nozzle end.", true,
         {{0, 0.05, false}, {0.05, 0.1, true}}},
        {"straight waist: the later middle candidate",
         grain({round(0.04, 0.03, 0.02), round(0.02, 0.02), round(0.04, 0.02, 0.03)}),
         "Two pieces, split at 60 mm: the forward piece comes out the head end, the aft piece out the nozzle end.", true,
         {{0, 0.06, false}, {0.06, 0.1, true}}},
        {"step to a wider core", grain({round(0.05, 0.02), round(0.05, 0.03)}), kNozzleNote, true, {{0, 0.1, true}}},
        {"solid plug", grain({section(CoreShape::solid, 0.02, {}), round(0.08, 0.02)}),
         "One piece: the plug for the end of the grain slides out the nozzle end.", true, {{0.02, 0.1, true}}},
        {"cone from the head end", grain({round(0.1, 0.0, 0.03)}),
         "One piece: the plug for the end of the grain slides out the nozzle end.", true, {{0, 0.1, true}}},
        {"closed head narrowing", grain({section(CoreShape::solid, 0.02, {}), round(0.08, 0.03, 0.02)}),
         "The core is closed at the head end, so its mandrel can only come out the nozzle end, and it is 5.0 mm too big "
         "to come out; use a printed or lost core, or drill or turn it after casting.",
         false, {{0.02, 0.1, true}}},
        {"c slot widening", grain({section(CoreShape::c_slot, 0.1, {0, 0, 0.004, 0}, Dims{0, 0, 0.008, 0})}), kNozzleNote,
         true, {{0, 0.1, true}}},
        {"slot shallowest at its head end",
         grain({section(CoreShape::d_grain, 0.05, {0, 0, 0, 0.01}, Dims{0, 0, 0, 0.0}),
                section(CoreShape::d_grain, 0.05, {0, 0, 0, 0.0}, Dims{0, 0, 0, 0.005})}),
         no_split + "The best split is at 0 mm.", false, {{0, 0, false}, {0, 0.1, true}}},
        {"no sections", grain({}), "The core could not be meshed.", false, {}},
    };
    for (const PlanCase& c : cases) {
      // Preview and export place a different number of steps along and around the core, yet the
      // note and the extents must come out the same for both.
      for (bool for_export : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (for_export ? ", export" : ", preview"));
        // The grain without sections skips this check but still goes to mesh_mandrel, which has to
        // answer it with a note and no pieces.
        if (!c.g.sections.empty()) {
            ASSERT_EQ(validate_grain(c.g), std::nullopt);
        }
        const MandrelPlan plan = mesh_mandrel(c.g, 0.0, for_export);
        EXPECT_EQ(plan.note, c.note);
        EXPECT_EQ(plan.extractable, c.extractable);
        // A wrong count ends the test here, because the loop below indexes both lists together.
        ASSERT_EQ(plan.pieces.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const auto& [from, to, aft] = c.pieces[i];
            EXPECT_DOUBLE_EQ(plan.pieces[i].from, from);
            EXPECT_DOUBLE_EQ(plan.pieces[i].to, to);
            EXPECT_EQ(plan.pieces[i].aft, aft);
            // A best split at the very end of the grain leaves one piece with no length. It stays
            // in the plan with an empty mesh, for which z_range would have nothing to measure.
            if (from == to) {
                EXPECT_TRUE(plan.pieces[i].mesh.positions.empty());
            } else {
                // The extents are doubles but mesh positions are 32-bit floats, so the expected
                // values are narrowed before they are compared. The handle is 0 here, so the mesh
                // ends exactly at the piece's faces.
                const auto [lo, hi] = z_range(plan.pieces[i].mesh);
                EXPECT_FLOAT_EQ(lo, static_cast<float>(from));
                EXPECT_FLOAT_EQ(hi, static_cast<float>(to));
            }
        }
        expect_closed_pieces(plan);
        size_t vertices = 0;
        for (const MandrelPiece& p : plan.pieces) vertices += p.mesh.vertex_count();
        // The pieces are summed, so a split mandrel too must stay within the vertex bound of its
        // grain at the same level of detail.
        EXPECT_LE(vertices, grain_mesh_vertex_bound(c.g, for_export));
      }
    }
}

// The core is 20 mm at both ends and 30 mm in the middle. Wherever it is cut, one piece holds the
// 15 mm radius and has to pass a 10 mm one, so the miss is 5.0 mm for any split. The whole mandrel
// would miss by the same amount, and the split is still the plan shown.
TEST(Mandrel, WidestInTheMiddleHasNoGoodSplit) {
    const MandrelPlan plan = mesh_mandrel(grain({round(0.05, 0.02, 0.03), round(0.05, 0.03, 0.02)}), 0.0, false);
    EXPECT_FALSE(plan.extractable);
    EXPECT_TRUE(plan.note.starts_with(
        "This core cannot be pulled out in two pieces; use a printed or lost core. The best split, at "))
        << plan.note;
    EXPECT_TRUE(plan.note.ends_with(" mm, still leaves a piece 5.0 mm too big to slide out.")) << plan.note;
    ASSERT_EQ(plan.pieces.size(), 2u);
    // The position of the split is not fixed by this test, only that the two pieces meet there
    // without a gap or overlap.
    EXPECT_EQ(plan.pieces[0].to, plan.pieces[1].from);
    expect_closed_pieces(plan);
}

// The taper + finocyl grain with its taper ending at 1.501 in against the
// fins' 1.500 in core: every split leaves a piece with a fin in it to draw
// past the round core (some 0.6 mm), while the whole mandrel drawn out the
// nozzle end misses only by the taper's last half thousandth of an inch.
// The note names that plan and its miss, and the piece is that plan's.
TEST(Mandrel, AOnePiecePlanThatMissesLeastIsTheOneShown) {
    const double in = 0.0254;
    const Grain g = grain({round(10 * in, 1.1 * in, 1.501 * in),
                           section(CoreShape::finocyl, 6 * in, {1.5 * in, 2.4 * in, 0.25 * in, 0}, std::nullopt, 6)},
                          3.0 * in, true);
    ASSERT_EQ(validate_grain(g), std::nullopt);
    const std::string lead = "This core cannot be pulled out in one piece or two; use a printed or lost core. The "
                             "nearest plan, the whole mandrel out the nozzle end, still leaves it ";
    // Half of the 0.001 in difference in diameter is 0.0005 in, or 0.0127 mm, which the note
    // rounds to 0.013 mm. The inch text keeps two significant digits in the same way.
    for (const auto& [units, miss] : {std::pair{UnitSystem::si, "0.013 mm"}, std::pair{UnitSystem::imperial, "0.00050 in"}}) {
        for (bool for_export : {false, true}) {
            const MandrelPlan plan = mesh_mandrel(g, 0.01, for_export, units);
            EXPECT_EQ(plan.note, lead + miss + " too big to slide out.");
            EXPECT_FALSE(plan.extractable);
            ASSERT_EQ(plan.pieces.size(), 1u);
            EXPECT_TRUE(plan.pieces[0].aft);
            EXPECT_EQ(plan.pieces[0].from, 0.0);
            EXPECT_EQ(plan.pieces[0].to, g.length);
            // The handle is on the exit end, the nozzle end.
            EXPECT_FLOAT_EQ(z_range(plan.pieces[0].mesh).second, static_cast<float>(g.length + 0.01));
            expect_closed_pieces(plan);
        }
    }
    // The same core turned end for end misses least out the head end.
    const Grain reversed = grain({section(CoreShape::finocyl, 6 * in, {1.5 * in, 2.4 * in, 0.25 * in, 0}, std::nullopt, 6),
                                  round(10 * in, 1.501 * in, 1.1 * in)},
                                 3.0 * in);
    ASSERT_EQ(validate_grain(reversed), std::nullopt);
    // The opening is now the fins' 1.500 in core at the head end, and the taper's 1.501 in start
    // has to pass it, so the miss is the same and only the exit changes.
    const MandrelPlan head = mesh_mandrel(reversed, 0.0, false);
    EXPECT_EQ(head.note, "This core cannot be pulled out in one piece or two; use a printed or lost core. The nearest "
                         "plan, the whole mandrel out the head end, still leaves it 0.013 mm too big to slide out.");
    ASSERT_EQ(head.pieces.size(), 1u);
    EXPECT_FALSE(head.pieces[0].aft);
}

// A taper of 0.901 in against 0.900 in overhangs by half a thousandth of an
// inch: the note says by how much, in the chosen units, rather than "0.0 mm".
TEST(Mandrel, ANotesLengthsAreInTheChosenUnitsAndASmallOverhangStillShows) {
    const double in = 0.0254;
    const Grain closed_head = grain({section(CoreShape::solid, 0.5 * in, {}), round(3.5 * in, 0.901 * in, 0.900 * in)});
    const Grain widest_inside = grain({round(2 * in, 0.900 * in, 0.901 * in), round(2 * in, 0.901 * in, 0.900 * in)});
    // The fourth dimension runs down to 0 and up again, and the best split lands on the head face,
    // which checks that a position of zero is written as "0.00 in".
    const Grain slot = grain({section(CoreShape::d_grain, 0.05, {0, 0, 0, 0.01}, Dims{0, 0, 0, 0.0}),
                              section(CoreShape::d_grain, 0.05, {0, 0, 0, 0.0}, Dims{0, 0, 0, 0.005})});
    struct Case {
        // Held by reference so that the loop can recognise widest_inside by its address. The grain
        // built inside the table lives as long as the array, because brace initialization of a
        // reference member extends the temporary's life.
        const Grain& g;
        UnitSystem units;
        std::string note;
    };
    const std::string closed = "The core is closed at the head end, so its mandrel can only come out the nozzle end, and it is ";
    const std::string after = " too big to come out; use a printed or lost core, or drill or turn it after casting.";
    const std::string no_split = "This core cannot be pulled out in two pieces; use a printed or lost core. The best split, at ";
    // Where the widest core splits depends on where its rings fall, so only
    // the note's end is asked of it.
    const Case cases[] = {
        {closed_head, UnitSystem::si, closed + "0.013 mm" + after},
        {closed_head, UnitSystem::imperial, closed + "0.00050 in" + after},
        {widest_inside, UnitSystem::si, " mm, still leaves a piece 0.013 mm too big to slide out."},
        {widest_inside, UnitSystem::imperial, " in, still leaves a piece 0.00050 in too big to slide out."},
        {grain({round(0.05, 0.03, 0.02), round(0.05, 0.02, 0.03)}), UnitSystem::imperial,
         "Two pieces, split at 1.97 in: the forward piece comes out the head end, the aft piece out the nozzle end."},
        {slot, UnitSystem::imperial,
         "This slot cannot be pulled out in two pieces; use a printed or lost core. The best split is at 0.00 in."},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(validate_grain(c.g), std::nullopt);
        for (bool for_export : {false, true}) {
            const std::string note = mesh_mandrel(c.g, 0.0, for_export, c.units).note;
            // A copy of the grain in Case would never match this address, and the exact comparison
            // below would then be applied to a note that holds only an ending.
            if (&c.g == &widest_inside) {
                EXPECT_TRUE(note.starts_with(no_split) && note.ends_with(c.note)) << note;
            } else {
                EXPECT_EQ(note, c.note);
            }
        }
    }
}

TEST(Mandrel, AStepInsideSplitsOnItsTwoSides) {
    // wide, narrow, wide: the forward piece ends with the narrow ring at the
    // second step, the aft piece starts with the wide one.
    const Grain g = grain({round(0.04, 0.03), round(0.02, 0.02), round(0.04, 0.03)});
    // The steps are at 0.04 and 0.06 m. Cutting at 0.06 leaves a forward piece going from 30 to 20
    // mm, which slides out the head end, and a straight 30 mm aft piece.
    const MandrelPlan plan = mesh_mandrel(g, 0.0, false);
    ASSERT_EQ(plan.pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(plan.pieces[0].to, 0.06);
    EXPECT_TRUE(plan.extractable);
    // Gives the largest distance from the axis among vertices at exactly this 32-bit z. If none
    // lies there the result is 0, so the radius checks fail rather than pass unnoticed.
    auto radius_at_z = [](const Mesh& m, float z) {
        float r = 0;
        for (size_t i = 0; i < m.positions.size(); i += 3) {
            if (m.positions[i + 2] == z) r = std::max(r, std::hypot(m.positions[i], m.positions[i + 1]));
        }
        return r;
    };
    // Two rings share this z, one on each side of the step. The forward piece must end on the 20
    // mm one and the aft piece start on the 30 mm one; swapped, each piece would carry a face of
    // the wrong size.
    EXPECT_FLOAT_EQ(radius_at_z(plan.pieces[0].mesh, 0.06f), 0.01f);
    EXPECT_FLOAT_EQ(radius_at_z(plan.pieces[1].mesh, 0.06f), 0.015f);
}

TEST(Mandrel, HandleLengthensOnlyTheExitEnd) {
    const Grain forward = grain({round(0.1, 0.02)});
    // The slot widens from 4 to 8 mm and so leaves by the nozzle end. Together with the straight
    // round core this covers both exit ends, and both the round-family and the slot way of
    // building a piece.
    const Grain aft_slot = grain({section(CoreShape::c_slot, 0.1, {0, 0, 0.004, 0}, Dims{0, 0, 0.008, 0})});
    for (const Grain& g : {forward, aft_slot}) {
        const MandrelPlan plain = mesh_mandrel(g, 0.0, false);
        const MandrelPlan handled = mesh_mandrel(g, 0.015, false);
        EXPECT_EQ(handled.note, plain.note);
        EXPECT_EQ(handled.extractable, plain.extractable);
        ASSERT_EQ(handled.pieces.size(), 1u);
        const MandrelPiece& p = handled.pieces[0];
        // The extents leave out the handle, so they stay at 0 and 0.1 while the mesh itself grows.
        EXPECT_EQ(p.from, 0.0);
        EXPECT_EQ(p.to, 0.1);
        const auto [lo, hi] = z_range(p.mesh);
        // With a 15 mm handle the forward piece spans -0.015 to 0.1 and the aft one 0 to 0.115.
        // The end that stays inside the grain must not move.
        EXPECT_FLOAT_EQ(lo, p.aft ? 0.0f : -0.015f);
        EXPECT_FLOAT_EQ(hi, p.aft ? 0.115f : 0.1f);
        expect_closed_pieces(handled);
    }
}

TEST(Mandrel, NozzleExcessLooksFromTheNozzleEnd) {
    const Grain g = grain({round(0.1, 0.03, 0.02)});
    const auto rings = core_rings(g, mesh_angles(g.sections, false), 0, 0.1, false);
    const auto excess = nozzle_excess(rings);
    ASSERT_EQ(excess.size(), rings.size());
    // Nothing lies beyond the last ring, so its excess is exactly 0 and needs no tolerance.
    EXPECT_EQ(excess.back(), 0.0);
    // The first ring has a radius of 15 mm and the narrowest one after it 10 mm, which leaves 5 mm
    // that cannot pass.
    EXPECT_NEAR(excess.front(), 0.005, 1e-12);
}

}  // namespace
}  // namespace ketterly
