/*
 * Runs small .ric texts through the whole import and checks the resulting design, its notes or the
 * exact refusal sentence, then tests the document, propellant and star helpers on their own. Most
 * motors are put together by `ric`, which wraps the given grains and nozzle in a complete document
 * with a fixed propellant. Notes are mostly compared as whole strings, so an extra or reworded
 * note fails a test even when the geometry is right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design/design_file.hpp"
#include "interop/openmotor_import.hpp"
#include "interop/openmotor_read.hpp"
#include "interop/openmotor_star.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

// The two-space indent makes this block a member of `data` once `ric` pastes it in. The spaces
// inside the quoted name are deliberate: they show that names are trimmed.
const std::string kPropellant = R"(
  propellant:
    name: ' KNSB '
    density: 1841
    tabs:
    - {a: 3.517054143255937e-05, n: 0.3273, minPressure: 0, maxPressure: 10300000.0, k: 1.1361, m: 39.9, t: 1600}
)";

// A .ric document as openMotor writes it, with one grain and the given nozzle.
std::string ric(const std::string& grains, const std::string& nozzle = "{throat: 0.01, exit: 0.03}",
                const std::string& version = "!!python/tuple [0, 6, 1]", const std::string& config = "") {
    // The pieces depend on their indentation: grains, nozzle and propellant sit two spaces in,
    // under `data`, while `type` and `version` return to the margin. A config passed in must bring
    // its own indent and final newline.
    return "data:\n" + config + "  grains:\n" + grains + "  nozzle: " + nozzle + "\n" + kPropellant +
           "type: !!python/object/apply:uilib.fileIO.fileTypes\n- 3\nversion: " + version + "\n";
}

// `extra` lands straight after the last property, so it has to start with its own comma.
std::string bates(const std::string& extra = "") {
  return "  - type: BATES\n    properties: {diameter: 0.075, length: 0.1, coreDiameter: 0.025, inhibitedEnds: Neither" +
         extra + "}\n";
}

TEST(OpenMotorImport, StarGrainKeepsTipsAndPortArea) {
    const std::string star =
        "  - type: Star Grain\n    properties: {diameter: 0.075, length: 0.1, numPoints: 5, pointLength: 0.02, "
        "pointWidth: 0.01, inhibitedEnds: Both}\n";
    auto motor = import_openmotor_motor(ric(star));
    ASSERT_TRUE(motor.ok()) << motor.error();
    const Section& s = motor->grains[0].sections[0];
    EXPECT_EQ(s.kind, CoreShape::star);
    EXPECT_EQ(s.count, 5u);
    // Twice the point length, since a tip lies one point length from the axis.
    EXPECT_DOUBLE_EQ(s.start.tip_d, 0.04);
    // The openMotor outline has an area of about 3.623e-4, so the valley radius is 3.623e-4 / (5 ·
    // 0.02 · sin 36°) = 0.00616, and the diameter is twice that.
    EXPECT_NEAR(s.start.core_d, 0.01233, 0.000005);
    // Recomputes the area from Ketterly's own star formula, so the tips and valleys are checked
    // together against the openMotor area.
    const double area = 5 * (s.start.tip_d / 2) * (s.start.core_d / 2) * std::sin(std::numbers::pi / 5);
    EXPECT_NEAR(area, 3.623e-4, 0.001e-4);
    EXPECT_TRUE(motor->grains[0].inhibit_top && motor->grains[0].inhibit_bottom);

    // With a half width of 0.05 on points only 0.01 long the outline is nearly round. The
    // straight-sided star of equal area would need a valley radius of about 0.01014, beyond its
    // own tips, so there is no star to draw.
    const std::string wide =
        "  - type: Star Grain\n    properties: {diameter: 0.1, length: 0.1, numPoints: 3, pointLength: 0.01, "
        "pointWidth: 0.1}\n";
    auto refused = import_openmotor_motor(ric(wide));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "The Star Grain grain: its points are too wide to be a star Ketterly can draw.");
}

TEST(OpenMotorImport, TextsThatAreNotUtf8AreMendedSoTheDesignSavesAndOpens) {
    std::string text = ric(bates());
    // The eight characters replaced are the name with its quotes. A lone E9 byte followed by a
    // space is not valid UTF-8.
    text.replace(text.find("' KNSB '"), 8, "'Bl\xE9 KNSB'");
    auto motor = import_openmotor_motor(text);
    ASSERT_TRUE(motor.ok()) << motor.error();
    // EF BF BD is U+FFFD, the replacement character, standing in for the one bad byte.
    EXPECT_EQ(motor->propellant.name, "Bl\xEF\xBF\xBD KNSB");
    auto written = write_design_file(*motor, std::nullopt);
    ASSERT_TRUE(written.ok()) << written.error();
    // The round trip is the point of mending: the name must come back from the saved design
    // exactly as it was held in memory.
    auto again = read_design_file(*written);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_TRUE(again->motor == *motor);

    // A grain type reaches the user only inside a refusal, so that sentence has to be valid UTF-8
    // as well.
    const std::string odd = "  - type: \"Tube\xFF\"\n    properties: {diameter: 0.075, length: 0.1}\n";
    auto refused = import_openmotor_motor(ric(odd));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("The motor has a grain of type \"Tube\xEF\xBF\xBD\", which Ketterly can't model."))
        << refused.error();
}

TEST(OpenMotorImport, NozzleEfficiencyAboveOneIsCappedWithANote) {
    // 1.05 is lowered to 1.0 and the user is told the original figure; the import is not refused.
    auto motor = import_openmotor_motor(ric(bates(), "{throat: 0.01, exit: 0.03, efficiency: 1.05}"));
    ASSERT_TRUE(motor.ok()) << motor.error();
    EXPECT_EQ(motor->nozzle.efficiency, 1.0);
    EXPECT_EQ(motor->notes,
              "Imported from openMotor.\nopenMotor's nozzle efficiency was 105.0%; Ketterly allows up to 100%.");

    // Exactly 1.0 is allowed and must not add a note. This nozzle also leaves out most keys, so
    // the checks below cover the defaults.
    auto clean = import_openmotor_motor(ric(bates(), "{throat: 0.01, efficiency: 1.0}"));
    ASSERT_TRUE(clean.ok());
    EXPECT_EQ(clean->notes, "Imported from openMotor.");
    EXPECT_EQ(clean->nozzle.exit_d, 0.01);  // no exit: the throat's size
    EXPECT_EQ(clean->nozzle.div_half_angle, 15.0);
    EXPECT_EQ(clean->nozzle.erosion.mode, ThroatErosionMode::none);
    // No config: openMotor's defaults.
    EXPECT_EQ(clean->limits.max_pressure, 6894757.293168);
    EXPECT_EQ(clean->limits.max_mass_flux, 703.0695796391593);
    EXPECT_EQ(clean->limits.min_port_throat, 1.0);
    EXPECT_EQ(clean->limits.ambient_pressure, 101325.0);
    EXPECT_EQ(clean->propellant.name, "KNSB");
    EXPECT_EQ(clean->propellant.source, "openMotor");
}

TEST(OpenMotorImport, RefusalsNameTheGrainAndKey) {
    struct Case {
        std::string grains;
        std::string message;
    };
    // Has no coreDiameter, a key a BATES grain cannot do without.
    const std::string bates_no_core =
        "  - type: BATES\n    properties: {diameter: 0.075, length: 0.1}\n";
    // A motor with one grain names it by type alone; with several, the sentence adds the position
    // counted from 1. The star with two points also lacks a point length, yet the refusal must
    // name the count. The Moon Burner has a core radius of 0.01 and an offset of 0.01, which puts
    // the axis exactly on the core's edge, and that is already refused.
    const Case cases[] = {
        {bates_no_core, "The BATES grain in the openMotor file has no coreDiameter."},
        {bates() + bates_no_core + bates(), "Grain 2 (BATES) in the openMotor file has no coreDiameter."},
        {"  - properties: {diameter: 0.075, length: 0.1}\n",
         "The motor has a grain of type \"unknown\", which Ketterly can't model. It handles BATES, Conical, Finocyl, "
         "Star Grain, Moon Burner, D Grain, C Grain and End Burner grains."},
        {"  - type: Finocyl\n    properties: {diameter: 0.075, length: 0.1, invertedFins: true}\n",
         "The Finocyl grain has inverted fins, which Ketterly can't model."},
        {"  - type: Star Grain\n    properties: {diameter: 0.075, length: 0.1, numPoints: 2}\n",
         "The Star Grain grain has fewer than 3 points, which Ketterly can't model."},
        {"  - type: Star Grain\n    properties: {diameter: 0.075, length: 0.1, numPoints: 100000000}\n",
         "The Star Grain grain has more than 100 points, which Ketterly can't model."},
        {"  - type: Moon Burner\n    properties: {diameter: 0.075, length: 0.1, coreDiameter: 0.02, coreOffset: 0.01}\n",
         "The Moon Burner grain: its core is offset so far that it no longer covers the grain axis, which Ketterly "
         "needs."},
        {"  []\n", "The openMotor motor has no grains."},
    };
    for (const auto& c : cases) {
        // `ric` puts grains on the lines after their key, so the empty list is written by
        // replacing the key's line with `grains: []`. The "  []" entry in the table is only a
        // marker for this.
        const std::string text = c.grains == "  []\n" ? ric("").replace(ric("").find("grains:\n"), 8, "grains: []\n")
                                                      : ric(c.grains);
        auto motor = import_openmotor_motor(text);
        ASSERT_FALSE(motor.ok()) << c.message;
        EXPECT_EQ(motor.error(), c.message);
    }
}

TEST(OpenMotorImport, GrainShapesAndEnds) {
    // Each grain bends one rule: a fractional fin count, a negative offset, a number given as
    // quoted text, and a Finocyl with no fins.
    const std::string grains =
        "  - type: Finocyl\n    properties: {diameter: 0.075, length: 0.1, coreDiameter: 0.02, numFins: 2.5, "
        "finLength: 0.01, finWidth: 0.004}\n"
        "  - type: Moon Burner\n    properties: {diameter: 0.075, length: 0.1, coreDiameter: 0.02, coreOffset: -0.005}\n"
        "  - type: Conical\n    properties: {diameter: 0.075, length: 0.1, forwardCoreDiameter: '0.02', "
        "aftCoreDiameter: 0.03, inhibitedEnds: Top}\n"
        "  - type: Finocyl\n    properties: {diameter: 0.075, length: 0.1, coreDiameter: 0.02, numFins: 0}\n";
    // The version is a plain list here, without the tuple tag, and it is one patch before the
    // change in how conical ends are read.
    auto motor = import_openmotor_motor(ric(grains, "{throat: 0.01, erosionCoeff: 1e-12}", "[0, 6, 0]"));
    ASSERT_TRUE(motor.ok()) << motor.error();
    const auto& g = motor->grains;
    EXPECT_EQ(g[0].sections[0].kind, CoreShape::finocyl);
    // 2.5 fins become 3, so the count is neither cut down to 2 nor rounded to the even number.
    EXPECT_EQ(g[0].sections[0].count, 3u);
    // The fin starts at the core's edge: 2 · (0.01 + 0.01) = 0.04.
    EXPECT_DOUBLE_EQ(g[0].sections[0].start.tip_d, 0.04);
    // The sign of the offset is dropped, since shifting the core to either side gives the same
    // grain mirrored.
    EXPECT_EQ(g[1].sections[0].start.offset, 0.005);
    EXPECT_EQ(g[2].sections[0].start.core_d, 0.02);  // quoted number
    ASSERT_TRUE(g[2].sections[0].end.has_value());
    EXPECT_EQ(g[2].sections[0].end->core_d, 0.03);
    EXPECT_TRUE(g[2].inhibit_top && g[2].inhibit_bottom);  // old file
    // With zero fins only the round core is left, and the missing fin length and width are not
    // asked for.
    EXPECT_EQ(g[3].sections[0].kind, CoreShape::round);
    EXPECT_EQ(motor->nozzle.erosion.mode, ThroatErosionMode::pressure);
    EXPECT_EQ(motor->nozzle.erosion.value, 1e-12);
    EXPECT_EQ(motor->notes,
              "Imported from openMotor.\nGrain 3 (Conical): openMotor before 0.6.1 always inhibited both ends of a "
              "conical grain, so they are inhibited here too.");

    // The same grains from version 0.6.1: now `Top` is taken at its word and the aft end stays
    // open.
    auto newer = import_openmotor_motor(ric(grains, "{throat: 0.01}", "[0, 6, 1]"));
    ASSERT_TRUE(newer.ok());
    EXPECT_TRUE(newer->grains[2].inhibit_top);
    EXPECT_FALSE(newer->grains[2].inhibit_bottom);
}

// openMotor holds a grain closed at its head end behind an end burner as a
// grain of its own; Ketterly burns a grain closed at its head end only at the
// head of the motor, so the end burner and what follows it in the same
// diameter are read as one grain, solid end first. Anything else stays a
// grain of its own.
TEST(OpenMotorImport, AGrainClosedAtItsHeadEndGoesOnTheEndBurnerBeforeIt) {
    const std::string end_burner = "  - type: End Burner\n    properties: {diameter: 0.038, length: 0.13}\n";
    // A forward core diameter of 0.0 closes the cone at its head end, which is what makes it a
    // candidate for joining.
    const auto cone = [](const std::string& diameter, const std::string& ends) {
        return "  - type: Conical\n    properties: {diameter: " + diameter +
               ", length: 0.02, forwardCoreDiameter: 0.0, aftCoreDiameter: 0.025, inhibitedEnds: " + ends + "}\n";
    };
    const std::string bates_38 =
        "  - type: BATES\n    properties: {diameter: 0.038, length: 0.1, coreDiameter: 0.012, inhibitedEnds: Neither}\n";
    // Starts with a colon because each expected note puts the grain's label in front of it.
    const std::string joined_note =
        ": read as one grain with the end burner before it, which Ketterly holds as the grain's solid head end. "
        "openMotor burns the end burner's whole face from ignition; Ketterly burns that face only where the flame "
        "reaches it, so it starts with less burning area than openMotor.";
    struct Case {
        std::string what, grains;
        // The outer list is the grains of the finished design and the inner one the sections of
        // each, head end first.
        std::vector<std::vector<CoreShape>> kinds;  // per grain read
        std::string notes;
    };
    // In the two end burner case the second is itself closed at its head, so it joins the first
    // and the cone then joins both, with one note for each join. Notes number grains as the
    // openMotor file lists them, not as the design ends up. The last two cases fail one condition
    // each, an open core or 0.04 against 0.038, and then neither a join nor a note may appear.
    const Case cases[] = {
        {"a cone from nothing", end_burner + cone("0.038", "Top"), {{CoreShape::solid, CoreShape::round}},
         "Imported from openMotor.\nGrain 2 (Conical)" + joined_note},
        {"its forward face left bare", end_burner + cone("0.038", "Neither"), {{CoreShape::solid, CoreShape::round}},
         "Imported from openMotor.\nGrain 2 (Conical)" + joined_note},
        {"two end burners", end_burner + end_burner + cone("0.038", "Top"),
         {{CoreShape::solid, CoreShape::solid, CoreShape::round}},
         "Imported from openMotor.\nGrain 2 (End Burner)" + joined_note + "\nGrain 3 (Conical)" + joined_note},
        {"an open core", end_burner + bates_38, {{CoreShape::solid}, {CoreShape::round}}, "Imported from openMotor."},
        {"another diameter", end_burner + cone("0.04", "Top"), {{CoreShape::solid}, {CoreShape::round}},
         "Imported from openMotor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto motor = import_openmotor_motor(ric(c.grains));
        ASSERT_TRUE(motor.ok()) << motor.error();
        std::vector<std::vector<CoreShape>> kinds;
        for (const Grain& g : motor->grains) {
            // Opens an empty list for every grain first, so a grain without sections would still
            // show up in the comparison.
            kinds.emplace_back();
            for (const Section& s : g.sections) kinds.back().push_back(s.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(motor->notes, c.notes);
    }
    // The kinds alone would not show a wrong size or end, so one joined grain is checked in full.
    auto motor = import_openmotor_motor(ric(end_burner + cone("0.038", "Neither")));
    ASSERT_TRUE(motor.ok()) << motor.error();
    ASSERT_EQ(motor->grains.size(), 1u);
    const Grain& g = motor->grains[0];
    EXPECT_EQ(g.od, 0.038);
    // The sum of both sections, 0.13 + 0.02, compared with a tolerance because the addition can
    // round.
    EXPECT_DOUBLE_EQ(g.length, 0.15);
    // Inhibited although the cone says Neither: the head of the joined grain is the end burner's
    // solid end. The aft end follows the cone and stays open.
    EXPECT_TRUE(g.inhibit_top);
    EXPECT_FALSE(g.inhibit_bottom);
    EXPECT_EQ(g.sections[0].length, 0.13);
    EXPECT_EQ(g.sections[1].length, 0.02);
    EXPECT_EQ(g.sections[1].start.core_d, 0.0);
    EXPECT_EQ(g.sections[1].end, (Dims{0.025, 0, 0, 0}));
    // The joined grain must also pass Ketterly's own motor validation, where nullopt means no
    // complaint.
    EXPECT_EQ(validate_motor(*motor), std::nullopt);
}

TEST(OpenMotorRead, DocumentsAndVersions) {
    auto doc = read_ric_document(ric(bates()));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->version_major, 0);
    EXPECT_EQ(doc->version_minor, 6);
    EXPECT_EQ(doc->version_patch, 1);

    // With no third element the patch stays unset, not zero, so an unknown patch can be told from
    // 0.6.0.
    auto two = read_ric_document("data: {}\nversion: [0, 6]\n");
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two->version_minor, 6);
    EXPECT_EQ(two->version_patch, std::nullopt);
    // When the major number cannot be read, the numbers after it are ignored: minor keeps its
    // default of 0 although the text says 6.
    auto odd = read_ric_document("data: {}\nversion: [x, 6, 1]\n");
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(odd->version_minor, 0);
    EXPECT_EQ(odd->version_patch, std::nullopt);

    EXPECT_EQ(read_ric_document("type: !!python/object/apply:uilib.fileIO.fileTypes\n- 2\ndata: {}\n").error(),
              "This is openMotor's propellant library, not a motor file. Import it as propellants instead.");
    // `2.0` is a float, not a YAML integer, so the file does not count as a propellant library,
    // and a type that cannot be read is no reason to refuse.
    EXPECT_TRUE(read_ric_document("type: 2.0\ndata: {}\n").ok());
    // In turn: no data, data that is a list, data that is text, broken YAML, and a root that is
    // not a mapping. All end in the same sentence.
    for (const char* bad : {"version: [0, 6, 1]\n", "data: [1, 2]\n", "data: text\n", "{[", "- 1\n- 2\n"})
        EXPECT_EQ(read_ric_document(bad).error(), "This is not an openMotor motor file.") << bad;
}

TEST(OpenMotorRead, PropellantRanges) {
    const auto read = [](const std::string& yaml) { return read_openmotor_propellant(YAML::Load(yaml)); };
    // 1.21 and 1.2100001 differ by 1e-7, inside the relative tolerance of 1e-6 (about 1.2e-6
    // here), so no note is due. Neither range gives a maximum pressure, so 1e9 is filled in.
    auto close = read("{name: X, density: 1800, tabs: [{a: 1, n: 0.3, k: 1.21, m: 40, t: 1600}, "
                      "{a: 1, n: 0.3, minPressure: 1e6, k: 1.2100001, m: 40, t: 1600}]}");
    ASSERT_TRUE(close.ok());
    EXPECT_TRUE(close->notes.empty());
    EXPECT_EQ(close->tabs[0].max_pressure, 1e9);

    // The range starting at 0 is listed second, so a gamma of 1.21 shows that the lowest start
    // decides, not the order in the file.
    auto apart = read("{density: 1800, tabs: [{a: 1, n: 0.3, minPressure: 1e6, k: 1.25, m: 40, t: 1600}, "
                      "{a: 1, n: 0.3, minPressure: 0, k: 1.21, m: 40, t: 1600}]}");
    ASSERT_TRUE(apart.ok());
    EXPECT_EQ(apart->gamma, 1.21);
    EXPECT_FALSE(apart->notes.empty());

    // Without `tabs`, the propellant's own mapping is read as its single range.
    auto single = read("{name: S, density: '1800', a: 1, n: 0.3, k: 1.2, m: 40, t: 1600}");
    ASSERT_TRUE(single.ok());
    EXPECT_EQ(single->tabs.size(), 1u);
    EXPECT_EQ(single->density, 1800);

    // Density is checked before the ranges, so it is named even though the empty list is also an
    // error.
    EXPECT_EQ(read("{tabs: []}").error(), "A propellant in the openMotor file has no usable density.");
    EXPECT_EQ(read("{name: ' KNSB ', density: 1800, tabs: [{a: 1, n: 0.3, k: 1.2, m: 40}]}").error(),
              "Propellant \"KNSB\" in the openMotor file has no usable temperature.");
}

TEST(OpenMotorStar, MatchKeepsTipsAndArea) {
    std::vector<std::string> notes;
    // Tips 0.05 across give points 0.025 long, and the bisection then finds the width whose area
    // equals Ketterly's star.
    const auto points = match_openmotor_star(0.02, 0.05, 5, 0.1, notes);
    EXPECT_EQ(points.point_length, 0.025);
    EXPECT_NEAR(points.point_width, 0.018399, 0.000001);
    const double target = 5 * std::sin(std::numbers::pi / 5) * 0.01 * 0.025;
    EXPECT_NEAR(target, 7.3473e-4, 0.0001e-4);
    // Half the returned width, and a back distance worked out from the grain diameter as the match
    // does it; a different value here would give another area.
    const double area = openmotor_star_area({5, points.point_width / 2, 0.025, 0.1 * 0.025 * 0.5});
    EXPECT_NEAR(area / target, 1.0, 1e-9);
    ASSERT_EQ(notes.size(), 1u);
    // The valleys cannot agree once tips and area do, so the note must state both sizes, here in
    // the default SI units.
    EXPECT_NE(notes[0].find("come out 19.25 mm across against Ketterly's 20 mm."), std::string::npos) << notes[0];
}

}  // namespace
}  // namespace ketterly
