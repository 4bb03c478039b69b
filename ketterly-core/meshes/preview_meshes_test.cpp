/*
 * Checks the preview from design to JSON text: which meshes and notes each mode gives, where they
 * lie along the axis, and which designs are refused. Most tests call preview_meshes_body on a
 * ready-made motor with its grains changed, and compare triangle counts, lowest z values or whole
 * messages. The last one compares the text itself and reads a real preview back through the JSON
 * parser.
 */
#include "meshes/preview_meshes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "json/parse.hpp"
#include "meshes/mandrel.hpp"
#include "meshes/mesh_test_support.hpp"

namespace ketterly {
namespace {

using namespace mesh_checks;

Grain end_burner_grain() {
    Grain g = grain({section(CoreShape::solid, 0.08, {})});
    g.inhibit_top = true;
    return g;
}

// All but the grains comes from bates_motor, so a refusal can be put down to the grains under
// test.
Motor motor_of(std::vector<Grain> grains) {
    Motor m = test_motors::bates_motor(1);
    m.grains = std::move(grains);
    return m;
}

// Reads every third float, the z values. An empty mesh gives infinity, so a comparison with a real
// position fails instead of passing unnoticed.
float min_z(const Mesh& m) {
    float z = std::numeric_limits<float>::infinity();
    for (size_t i = 2; i < m.positions.size(); i += 3) z = std::min(z, m.positions[i]);
    return z;
}

TEST(PreviewMeshes, GrainModeGivesBurningThenNonBurningPerGrainStackedAlongTheAxis) {
    const Motor m = test_motors::bates_motor(2);
    const auto p = preview_meshes_body(m, "grains");
    ASSERT_TRUE(p) << p.error();
    // Two grains with two meshes each: 0 and 1 are the first grain's, 2 and 3 the second's.
    ASSERT_EQ(p->meshes.size(), 4u);
    EXPECT_TRUE(p->notes.empty());
    // BATES with both faces burning: the outer wall alone is non-burning.
    EXPECT_EQ(p->meshes[1].triangle_count(), 2u * 96);
    // The core wall and the two ring-shaped end faces take two triangles for each of the 96
    // points, 576 together.
    EXPECT_EQ(p->meshes[0].triangle_count(), 6u * 96);
    EXPECT_FLOAT_EQ(min_z(p->meshes[0]), 0.0f);
    // Both parts of the second grain must start where the first grain ends.
    EXPECT_FLOAT_EQ(min_z(p->meshes[2]), static_cast<float>(m.grains[0].length));
    EXPECT_FLOAT_EQ(min_z(p->meshes[3]), static_cast<float>(m.grains[0].length));
}

TEST(PreviewMeshes, EndBurnerSplitsIntoNozzleDiskAndTheRest) {
    // The empty mode counts as grain mode.
    const auto p = preview_meshes_body(motor_of({end_burner_grain()}), "");
    ASSERT_TRUE(p) << p.error();
    ASSERT_EQ(p->meshes.size(), 2u);
    EXPECT_EQ(p->meshes[0].triangle_count(), 96u);      // nozzle-end disk
    EXPECT_EQ(p->meshes[1].triangle_count(), 3u * 96);  // outer wall and head-end disk
    const std::string text = mesh_preview_json_text(*p);
    EXPECT_TRUE(text.starts_with(R"({"meshes":[{"positions":[)")) << text.substr(0, 80);
    // Grain mode leaves the notes list empty, but the field is still written.
    EXPECT_TRUE(text.ends_with(R"(]}],"notes":[]})"));
}

TEST(PreviewMeshes, OnlyTheExactWordMandrelShowsMandrels) {
    const Motor m = test_motors::bates_motor(1);
    // Other case, a plural, nothing and a leading space: each falls back to the two grain meshes.
    for (const char* mode : {"Mandrel", "mandrels", "", " mandrel"}) {
        const auto p = preview_meshes_body(m, mode);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->meshes.size(), 2u) << mode;
        EXPECT_TRUE(p->notes.empty()) << mode;
    }
    const auto p = preview_meshes_body(m, "mandrel");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->meshes.size(), 1u);
    // With a single grain the note carries no "Grain 1: " prefix.
    EXPECT_EQ(p->notes, std::vector<std::string>{"One piece: the mandrel slides out the head end."});
}

TEST(PreviewMeshes, MandrelNotesAreNumberedWhenThereAreSeveralGrains) {
    Motor m = test_motors::bates_motor(3);
    m.grains[0] = end_burner_grain();  // an end burner only at the head end
    const auto p = preview_meshes_body(m, "mandrel");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->notes, (std::vector<std::string>{"Grain 1: An end burner has no core, so it needs no mandrel.",
                                                  "Grain 2: One piece: the mandrel slides out the head end.",
                                                  "Grain 3: One piece: the mandrel slides out the head end."}));
    ASSERT_EQ(p->meshes.size(), 2u);  // the end burner adds no mesh
    // Placed after the grains ahead: z shifted by their lengths, x and y kept.
    const double ahead = m.grains[0].length + m.grains[1].length;
    EXPECT_FLOAT_EQ(min_z(p->meshes[1]), static_cast<float>(ahead));
    // The same mandrel at offset zero, as a reference for the one placed in the stack.
    const MandrelPlan own = mesh_mandrel(m.grains[2], 0.0, false);
    ASSERT_EQ(own.pieces[0].mesh.positions.size(), p->meshes[1].positions.size());
    for (size_t i = 0; i < own.pieces[0].mesh.positions.size(); i += 3) {
        EXPECT_EQ(p->meshes[1].positions[i], own.pieces[0].mesh.positions[i]);
        // The sum is formed in double and narrowed once. Exact equality holds the shift to the
        // same arithmetic, as adding in float could differ in the last bit.
        EXPECT_EQ(p->meshes[1].positions[i + 2],
                  static_cast<float>(double{own.pieces[0].mesh.positions[i + 2]} + ahead));
    }
    // Moving the piece must leave its triangles joined as they were, so the surface is still
    // closed.
    EXPECT_EQ(closed_surface_fault(p->meshes[1]), "");
}

TEST(PreviewMeshes, AnInvalidDesignIsRefusedWithItsFirstProblem) {
    for (const char* mode : {"mandrel", "grains"}) {
        // No grains at all. Validation runs before the mode is looked at, so both modes give the
        // same sentence.
        const auto p = preview_meshes_body(motor_of({}), mode);
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error(), "Add at least one grain.");
    }
}

TEST(PreviewMeshes, AGrainOfAbsurdlyManyPointsIsRefusedNotDrawn) {
    Motor m = test_motors::bates_motor(2);
    // Every section long and tapered, with as many star points as a valid
    // design may have: each adds hundreds of rings of a thousand points.
    Grain& g = m.grains[1];
    g = test_motors::star_grain(0.1, 3.0, Dims{0.02, 0.03, 0, 0});
    g.sections[0].count = 100;
    g.sections[0].start.tip_d = 0.022;
    // Two sections of 1.5 keep the total at the 3.0 given to star_grain above.
    g.sections[0].length = 1.5;
    // Appending a vector's own element is allowed even when the storage grows: push_back still
    // copies the right value.
    g.sections.push_back(g.sections[0]);
    const auto p = preview_meshes_body(m, "mandrel");
    ASSERT_FALSE(p);
    // The estimate is 3956 points over the limit for one grain. The message names grain 2,
    // counting from one, though the BATES grain ahead of it is fine.
    EXPECT_EQ(p.error(),
              "Grain 2 is too detailed to draw in the 3D view: it could need up to 253956 mesh points, and the "
              "view draws at most 250000. Check its number of sections and of star points or fins.");
    // A long tapered star, as detailed as real designs get, is drawn.
    m.grains[1] = test_motors::star_grain(0.1, 1.0, Dims{0.02, 0.05, 0, 0});
    m.grains[1].sections[0].count = 12;
    EXPECT_TRUE(preview_meshes_body(m, "")) << preview_meshes_body(m, "").error();
}

// Each grain within its own cap, but the stack as a whole too much to build
// and send: refused before any grain is meshed.
TEST(PreviewMeshes, AStackOfTooManyGrainsIsRefusedNotDrawn) {
    // An empty message means that the motor must be drawn.
    struct Case { const char* name; Grain grain; size_t grains; const char* message; };
    Grain tapered_star = test_motors::star_grain(0.1, 1.0, Dims{0.02, 0.05, 0, 0});
    tapered_star.sections[0].count = 12;
    // The totals come to 484 points a BATES grain and 21124 a tapered star, each far below the
    // limit of 250000 for one grain. Thirty stars pass the 500000 for the whole motor, while ten
    // need 211240 and fit.
    const Case cases[] = {
        {"ten thousand BATES grains", test_motors::bates_grain(), 10000,
         "The motor is too detailed to draw in the 3D view: its grains together could need up to 4840000 mesh "
         "points, and the view draws at most 500000 for the whole motor. Check its number of grains, and of their "
         "sections and star points or fins."},
        {"thirty long tapered stars", tapered_star, 30,
         "The motor is too detailed to draw in the 3D view: its grains together could need up to 633720 mesh "
         "points, and the view draws at most 500000 for the whole motor. Check its number of grains, and of their "
         "sections and star points or fins."},
        {"ten long tapered stars", tapered_star, 10, ""},
    };
    for (const auto& c : cases) {
        Motor m = test_motors::bates_motor(1);
        m.grains.assign(c.grains, c.grain);
        // The budget is checked before the modes part, so the answer must not depend on the mode.
        for (const char* mode : {"grains", "mandrel"}) {
            const auto p = preview_meshes_body(m, mode);
            EXPECT_EQ(p ? "" : p.error(), c.message) << c.name << ' ' << mode;
        }
    }
}

TEST(PreviewMeshes, AnswerTextIsCompactWithShortestFloatsAndNullForNonFinite) {
    MeshPreview p;
    Mesh m;
    // Covers a fraction that has no exact binary form, a negative, an exponent, a zero that keeps
    // its ".0", and the two kinds of non-finite value that become null.
    m.positions = {0.1f, -2.5f, std::numeric_limits<float>::quiet_NaN(), 1e-7f, 0.0f,
                   std::numeric_limits<float>::infinity()};
    m.indices = {0, 1, 0};
    // The second mesh is empty and must still appear, with two empty lists.
    p.meshes = {m, Mesh{}};
    p.notes = {"Grain 1: \"quoted\"", "two"};
    EXPECT_EQ(mesh_preview_json_text(p),
              R"({"meshes":[{"positions":[0.1,-2.5,null,1e-7,0.0,null],"indices":[0,1,0]},)"
              R"({"positions":[],"indices":[]}],"notes":["Grain 1: \"quoted\"","two"]})");
    EXPECT_EQ(mesh_preview_json_text(MeshPreview{}), R"({"meshes":[],"notes":[]})");
    // The text of a real preview parses, and each float reads back exactly.
    const auto real = preview_meshes_command(test_motors::bates_motor(1), "");
    ASSERT_TRUE(real);
    const auto parsed = parse_json(*real);
    ASSERT_TRUE(parsed) << parsed.error();
    const auto body = preview_meshes_body(test_motors::bates_motor(1), "");
    const Json& positions = (*parsed)["meshes"][0]["positions"];
    ASSERT_EQ(positions.size(), body->meshes[0].positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        // The parser gives a double; narrowing it must return the very float that was written, so
        // the shortest text loses nothing.
        ASSERT_EQ(static_cast<float>(positions[i].get<double>()), body->meshes[0].positions[i]);
    }
}

}  // namespace
}  // namespace ketterly
