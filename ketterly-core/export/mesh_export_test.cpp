/*
 * Runs collect_export_parts on small motors and checks what comes back for grains and for
 * mandrels: the labels, the place of each mesh along the stack, the notes and the refusals. The
 * helpers build the grains in metres, and motor_of sets them into a ready test motor. Each success
 * test asserts that the result is ok before it reads the parts, and the refusal test asserts the
 * opposite before it reads the error.
 */
#include "export/mesh_export.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ballistics/test_motors.hpp"
#include "meshes/mesh_test_support.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

using mesh_checks::section;

// Only the grains differ from the BATES test motor; everything else in it stays, so a case is
// described fully by its grain list.
Motor motor_of(std::vector<Grain> grains) {
    Motor m = test_motors::bates_motor(0);
    m.grains = std::move(grains);
    return m;
}

// The core diameter sits in the first of the four dimensions. With end_d the core tapers to that
// diameter at the section's far end; without it no end dimensions are passed.
Grain round_grain(double length, double core_d, std::optional<double> end_d = std::nullopt) {
    return mesh_checks::grain({section(CoreShape::round, length, {core_d, 0, 0, 0},
                                       end_d ? std::optional<Dims>(Dims{*end_d, 0, 0, 0}) : std::nullopt)});
}

// A waist: the mandrel splits in two at 50 mm.
Grain waisted_grain() {
    // The core runs from 30 mm down to 20 mm and back to 30 mm. Neither wide end of a mandrel
    // could pass the 20 mm waist, hence two pieces that leave by opposite ends.
    return mesh_checks::grain({section(CoreShape::round, 0.05, {0.03, 0, 0, 0}, Dims{0.02, 0, 0, 0}),
                               section(CoreShape::round, 0.05, {0.02, 0, 0, 0}, Dims{0.03, 0, 0, 0})});
}

Grain end_burner() { return mesh_checks::grain({section(CoreShape::solid, 0.1, {})}); }

std::vector<std::string> labels(const MeshExport& e) {
    std::vector<std::string> out;
    for (const ExportPart& p : e.parts) out.push_back(p.label);
    return out;
}

// Positions are packed as x, y, z, so the z values start at index 2 and come every third float. A
// mesh without vertices gives (inf, -inf), which fails the range checks instead of passing
// unnoticed.
std::pair<float, float> z_range(const Mesh& m) {
    float lo = INFINITY, hi = -INFINITY;
    for (size_t i = 2; i < m.positions.size(); i += 3) {
        lo = std::min(lo, m.positions[i]);
        hi = std::max(hi, m.positions[i]);
    }
    return {lo, hi};
}

TEST(MeshExport, PartsAreLabelledAndPlacedAlongTheStack) {
    struct Case {
        const char* name;
        std::vector<Grain> grains;
        MeshBody body;
        std::vector<std::string> labels;
        std::vector<std::pair<float, float>> z;
    };
    // The z ranges add up along the stack: with a 100 mm grain ahead of it, the waisted grain's
    // pieces cover 0.1 to 0.15 and 0.15 to 0.2. A piece number appears only when a mandrel is
    // split, and a grain number only when the motor has several grains.
    const Case cases[] = {
        {"one grain", {round_grain(0.1, 0.02)}, MeshBody::grains, {"Grain"}, {{0, 0.1f}}},
        {"two grains", {round_grain(0.1, 0.02), round_grain(0.05, 0.02)}, MeshBody::grains, {"Grain 1", "Grain 2"},
         {{0, 0.1f}, {0.1f, 0.15f}}},
        {"one mandrel", {round_grain(0.1, 0.02)}, MeshBody::mandrels, {"Mandrel"}, {{0, 0.1f}}},
        {"a split mandrel", {waisted_grain()}, MeshBody::mandrels,
         {"Mandrel piece 1 (out the head end)", "Mandrel piece 2 (out the nozzle end)"}, {{0, 0.05f}, {0.05f, 0.1f}}},
        {"the second grain's mandrel split", {round_grain(0.1, 0.02), waisted_grain()}, MeshBody::mandrels,
         {"Mandrel 1", "Mandrel 2 piece 1 (out the head end)", "Mandrel 2 piece 2 (out the nozzle end)"},
         {{0, 0.1f}, {0.1f, 0.15f}, {0.15f, 0.2f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = collect_export_parts(motor_of(c.grains), c.body, 0.0);
        ASSERT_TRUE(e.ok()) << e.error();
        EXPECT_EQ(labels(*e), c.labels);
        EXPECT_TRUE(e->notes.empty());
        // The sizes must agree before the loop, because it indexes the parts by the expected
        // ranges.
        ASSERT_EQ(e->parts.size(), c.z.size());
        for (size_t i = 0; i < c.z.size(); ++i) {
            const auto [lo, hi] = z_range(e->parts[i].mesh);
            EXPECT_NEAR(lo, c.z[i].first, 1e-6);
            EXPECT_NEAR(hi, c.z[i].second, 1e-6);
            EXPECT_EQ(mesh_checks::closed_surface_fault(e->parts[i].mesh), "");
        }
    }
}

TEST(MeshExport, RoundGrainEnclosesItsAnnulus) {
    auto e = collect_export_parts(motor_of({round_grain(0.1, 0.02)}), MeshBody::grains, 0.0);
    ASSERT_TRUE(e.ok()) << e.error();
    // The outer radius is 27 mm and the core's 10 mm, which gives about 0.000198 cubic metres.
    // Flat facets only approximate the circles, hence the half percent of room. The ratio must be
    // near +1, so a mesh turned inside out, whose signed volume is negative, fails as well.
    const double exact = std::numbers::pi * (0.027 * 0.027 - 0.01 * 0.01) * 0.1;
    EXPECT_NEAR(mesh_checks::signed_volume(e->parts[0].mesh) / exact, 1.0, 0.005);
}

TEST(MeshExport, HandlesLengthenOnlyMandrels) {
    const Motor m = motor_of({round_grain(0.1, 0.02)});
    auto with = collect_export_parts(m, MeshBody::mandrels, 0.02);
    ASSERT_TRUE(with.ok()) << with.error();
    // The handle grows out ahead of the head end, towards negative z, so 20 mm of handle moves the
    // lowest point from 0 to -0.02.
    EXPECT_NEAR(z_range(with->parts[0].mesh).first, -0.02f, 1e-6);
    // A negative handle means none.
    auto negative = collect_export_parts(m, MeshBody::mandrels, -0.02);
    ASSERT_TRUE(negative.ok()) << negative.error();
    EXPECT_NEAR(z_range(negative->parts[0].mesh).first, 0.0f, 1e-6);
    // Grains ignore the handle, however long.
    EXPECT_TRUE(collect_export_parts(m, MeshBody::grains, 1e300).ok());
}

TEST(MeshExport, MandrelsThatCannotBeFollowedAddTheirNotes) {
    // The end burner comes first so that the label shows the numbering rule: the mandrel keeps its
    // grain's number, 2, although it is the only part exported.
    auto burner = collect_export_parts(motor_of({end_burner(), round_grain(0.1, 0.02)}), MeshBody::mandrels, 0.0);
    ASSERT_TRUE(burner.ok()) << burner.error();
    EXPECT_EQ(labels(*burner), std::vector<std::string>{"Mandrel 2"});
    EXPECT_EQ(burner->notes, std::vector<std::string>{"Grain 1: An end burner has no core, so it needs no mandrel."});
    // A closed head that narrows: one piece that cannot come out.
    const Grain closed =
        mesh_checks::grain({section(CoreShape::solid, 0.02, {}), round_grain(0.08, 0.03, 0.02).sections[0]});
    // The core is 30 mm wide behind the closed head and 20 mm at the nozzle end. The note's 5.0 mm
    // is half of that 10 mm difference, the excess on each side. The mandrel is still exported,
    // with the note beside it.
    auto e = collect_export_parts(motor_of({closed}), MeshBody::mandrels, 0.0);
    ASSERT_TRUE(e.ok()) << e.error();
    EXPECT_EQ(labels(*e), std::vector<std::string>{"Mandrel"});
    EXPECT_EQ(e->notes, std::vector<std::string>{
                            "The core is closed at the head end, so its mandrel can only come out the nozzle end, and "
                            "it is 5.0 mm too big to come out; use a printed or lost core, or drill or turn it after "
                            "casting."});
    // A slot split at its first station: its empty forward piece is no part.
    const Grain slot = mesh_checks::grain({section(CoreShape::d_grain, 0.05, {0, 0, 0, 0.01}, Dims{0, 0, 0, 0.0}),
                                           section(CoreShape::d_grain, 0.05, {0, 0, 0, 0.0}, Dims{0, 0, 0, 0.005})});
    // The fourth dimension shrinks from 10 mm to 0 and then grows to 5 mm. The remaining part
    // keeps the name "piece 2", so pieces are numbered before the empty one is left out.
    auto split = collect_export_parts(motor_of({slot}), MeshBody::mandrels, 0.0);
    ASSERT_TRUE(split.ok()) << split.error();
    EXPECT_EQ(labels(*split), std::vector<std::string>{"Mandrel piece 2 (out the nozzle end)"});
    EXPECT_EQ(split->notes, std::vector<std::string>{
                                "This slot cannot be pulled out in two pieces; use a printed or lost core. The best "
                                "split is at 0 mm."});
}

TEST(MeshExport, RefusesBeforeMeshing) {
    // Four tapered metres of a 100-point star: 200 axial steps each.
    Grain long_taper = test_motors::star_grain(0.3, 1.0, Dims{0.05, 0.2, 0, 0});
    long_taper.sections[0].count = 100;
    long_taper.sections.resize(4, long_taper.sections[0]);
    long_taper.length = 4.0;
    // The grain must pass validation, so that the refusal below can only come from the export's
    // own limit on mesh points.
    ASSERT_EQ(validate_grain(long_taper), std::nullopt);
    struct Case {
        const char* name;
        std::vector<Grain> grains;
        MeshBody body;
        double handle;
        std::string refusal;
        UnitSystem units = UnitSystem::si;
    };
    // Lengths too large to print usefully, 1e300 and infinity, share the "far too long" wording,
    // while 1.5 m is quoted in the caller's units: 1500 mm, or 1.5 / 0.0254 = 59.06 in. The 1000
    // mm limit likewise becomes 39.37 in.
    const Case cases[] = {
        {"an end burner's mandrel", {end_burner()}, MeshBody::mandrels, 0,
         "There is no mandrel to export (end burners need none)."},
        {"a handle of 1e300", {round_grain(0.1, 0.02)}, MeshBody::mandrels, 1e300,
         "The mandrel handle is far too long; Ketterly adds handles of at most 1000 mm."},
        {"a handle of 1.5 m", {round_grain(0.1, 0.02)}, MeshBody::mandrels, 1.5,
         "The mandrel handle is 1500 mm long; Ketterly adds handles of at most 1000 mm."},
        {"a handle of 1.5 m, in imperial", {round_grain(0.1, 0.02)}, MeshBody::mandrels, 1.5,
         "The mandrel handle is 59.06 in long; Ketterly adds handles of at most 39.37 in.", UnitSystem::imperial},
        {"an endless handle", {round_grain(0.1, 0.02)}, MeshBody::mandrels, INFINITY,
         "The mandrel handle is far too long; Ketterly adds handles of at most 1000 mm."},
        {"a long taper of many points", {long_taper}, MeshBody::grains, 0,
         "Grain 1 is too detailed to export: it could need up to 1879204 mesh points, and an export holds at most "
         "1000000. Check its number of sections and of star points or fins."},
    };
    for (const Case& c : cases) {
        auto e = collect_export_parts(motor_of(c.grains), c.body, c.handle, c.units);
        ASSERT_FALSE(e.ok()) << c.name;
        EXPECT_EQ(e.error(), c.refusal) << c.name;
    }
}

}  // namespace
}  // namespace ketterly
