/*
 * Builds small grain stacks by hand, runs describe_stepped_grain on them and checks the pieces,
 * their inhibited ends and the wording of the notes. The expected step counts follow from the
 * largest relative change divided by 0.02, rounded up and capped at 20. Since the function appends
 * to the notes it is given, a test that calls it again on the same vector clears it first. The
 * last test covers dedupe_notes alone.
 */
#include "interop/stepped_cores.hpp"

#include <gtest/gtest.h>

#include "ballistics/test_motors.hpp"
#include "meshes/mesh_test_support.hpp"

namespace ketterly {
namespace {

using test_motors::round_section;

Grain one_section_grain(Section s, double od = 0.1) { return mesh_checks::grain({s}, od); }

// The count stays 0 for shapes without repeated parts; the finocyl tapers below pass 6.
Section taper(CoreShape kind, Dims start, Dims end, double length = 0.17, std::uint32_t count = 0) {
    return mesh_checks::section(kind, length, start, end, count);
}

TEST(SteppedCores, RoundTaperIsStepsForBurnSimAndOneConeForOpenMotor) {
    const Grain grain = one_section_grain(taper(CoreShape::round, {0.020}, {0.030}));
    std::vector<std::string> notes;
    const auto steps = describe_stepped_grain({grain}, false, "BurnSim", notes);
    // 0.010 / 0.030 = 0.333, and 0.333 / 0.02 = 16.7, which rounds up to 17.
    ASSERT_EQ(steps.size(), 17u);
    // The middle of the first step is half a step in: 10 mm / 34 = 0.294 mm above the 20 mm end.
    // The last step mirrors this below the 30 mm end.
    EXPECT_NEAR(std::get<RoundCore>(steps[0].shape).core_d, 0.020 + 0.010 / 34.0, 1e-15);
    EXPECT_NEAR(std::get<RoundCore>(steps[0].shape).core_d * 1000.0, 20.294, 5e-4);
    EXPECT_NEAR(std::get<RoundCore>(steps[16].shape).core_d, 0.030 - 0.010 / 34.0, 1e-15);
    for (const ExportGrain& g : steps) {
        EXPECT_DOUBLE_EQ(g.length, 0.17 / 17.0);
        EXPECT_EQ(g.od, 0.1);
    }
    // The grain's own faces burn; the faces between steps are inhibited.
    EXPECT_FALSE(steps.front().inhibit_top);
    // With the check above, this shows that the grain's own setting replaces just the outer face
    // of the end piece.
    EXPECT_TRUE(steps.front().inhibit_bottom);
    EXPECT_TRUE(steps.back().inhibit_top);
    EXPECT_FALSE(steps.back().inhibit_bottom);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "The grain: BurnSim has no tapered Round core, so the taper is written as 17 straight grains "
                        "10 mm long, each with the size at its middle and its ends inhibited.");

    // Without this the note from the first call would still be there, and the check for no notes
    // would fail.
    notes.clear();
    const auto cones = describe_stepped_grain({grain}, true, "openMotor", notes);
    ASSERT_EQ(cones.size(), 1u);
    const auto cone = std::get<ConeCore>(cones[0].shape);
    // Both diameters are copied, not computed, so they compare exactly.
    EXPECT_EQ(cone.core_d_top, 0.020);
    EXPECT_EQ(cone.core_d_bottom, 0.030);
    EXPECT_TRUE(notes.empty());
}

TEST(SteppedCores, StepCountFollowsTheLargestChangeUpToTwenty) {
    // A step count of 0 marks a row without a taper: one constant grain and no note is expected.
    struct Case {
        Dims start, end;
        std::size_t steps;
        const char* ending;  // the note's last words
    };
    const char* plain = "its ends inhibited.";
    // The second row has r = 0.40024, which asks for 21 steps and is capped at 20 of 2.0012%,
    // under the limit for the extra sentence. In the fourth row a single step is enough, yet the
    // note is still written because the taper is lost.
    const Case cases[] = {
        {{0.020}, {0.040}, 20, "inhibited. Each step still changes the size by up to 2.5%."},  // r = 0.5
        {{0.0300}, {0.050020}, 20, plain},   // r just above 0.4, below 0.4004
        {{0.030}, {0.050}, 20, plain},       // r = 0.4
        {{0.0300}, {0.0306}, 1, plain},      // r = 0.0196
        {{0.020, 0.0}, {0.020, 0.0}, 0, ""},  // equal ends: no taper
    };
    for (const Case& c : cases) {
        // A moon core is stepped even with cones allowed; a round one would become a single cone
        // and leave no steps to count.
        Grain grain = one_section_grain(taper(CoreShape::moon, c.start, c.end, 0.2), 0.12);
        std::vector<std::string> notes;
        const auto out = describe_stepped_grain({grain}, true, "openMotor", notes);
        SCOPED_TRACE(c.end.core_d);
        if (c.steps == 0) {
            EXPECT_EQ(out.size(), 1u);
            EXPECT_TRUE(notes.empty());
            continue;
        }
        EXPECT_EQ(out.size(), c.steps);
        ASSERT_EQ(notes.size(), 1u);
        // For the rows ending in "inhibited." this also proves that the sentence about the
        // remaining change is absent.
        EXPECT_TRUE(notes[0].ends_with(c.ending)) << notes[0];
        EXPECT_TRUE(notes[0].starts_with("The grain: openMotor has no tapered Moon core")) << notes[0];
    }
}

// Covers the boundaries between sections: a step between two cores, a difference too small to
// note, a solid head before a core, and a core before a solid end.
TEST(SteppedCores, StepsInTheCoreAndEndBurnerHeadsAreNoted) {
    Grain stepped;
    stepped.od = 0.1;
    stepped.length = 0.2;
    stepped.inhibit_top = true;
    stepped.sections = {round_section(0.08, 0.02), round_section(0.12, 0.03)};
    std::vector<std::string> notes;
    const auto out = describe_stepped_grain({stepped}, false, "BurnSim", notes);
    ASSERT_EQ(out.size(), 2u);
    // The top is inhibited by the design and the bottom because it meets the next section.
    EXPECT_TRUE(out[0].inhibit_top && out[0].inhibit_bottom);
    EXPECT_TRUE(out[1].inhibit_top);
    EXPECT_FALSE(out[1].inhibit_bottom);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "The grain: the step in the core 80 mm from its forward end bares a ring of propellant face "
                        "that Ketterly burns. BurnSim cannot burn part of a face, so that face is inhibited and its "
                        "burning area at ignition is a little lower.");

    // Port areas within 1% of each other make no step.
    Grain close = stepped;
    // Area grows with the square of the diameter, so the square root makes the areas differ by
    // 0.99%, just under the 1% limit.
    close.sections = {round_section(0.08, 0.02), round_section(0.12, 0.02 * std::sqrt(1.0099))};
    notes.clear();
    describe_stepped_grain({close}, false, "BurnSim", notes);
    EXPECT_TRUE(notes.empty());

    Section solid;
    solid.kind = CoreShape::solid;
    solid.length = 0.05;
    Grain end_burner = stepped;
    // The boundary between the two solids must stay silent, so this grain gives one note and not
    // two.
    end_burner.sections = {solid, solid, round_section(0.1, 0.02)};
    Grain cored_then_solid = stepped;
    // The solid counts as a port of zero area, so the core's end is reported as a step, 150 mm
    // from the forward end.
    cored_then_solid.sections = {round_section(0.15, 0.02), solid};
    notes.clear();
    describe_stepped_grain({end_burner, cored_then_solid}, true, "openMotor", notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "Grain 1: openMotor burns an end burner's whole face from ignition, but here only the bottom "
                        "of the cone or hole in its end is bare until the flame reaches the rest, so openMotor starts "
                        "with more burning area than Ketterly.");
    EXPECT_TRUE(notes[1].starts_with("Grain 2: the step in the core 150 mm from its forward end")) << notes[1];
}

// The notes give their lengths in the unit system the user chose.
TEST(SteppedCores, NotesGiveTheirLengthsInTheChosenUnits) {
    constexpr double in = 0.0254;
    Grain g = test_motors::bates_grain(3.0 * in, 16.0 * in);
    // The tips shrink from 2.4 to 2.0 in, a change of 0.167, which needs 9 steps. Each is 6 / 9 =
    // 0.6667 in, or 16.93 mm, and the boundary lies at 10 in, or 254 mm.
    g.sections = {round_section(10.0 * in, 1.5 * in),
                  taper(CoreShape::finocyl, {1.5 * in, 2.4 * in, 0.25 * in}, {1.5 * in, 2.0 * in, 0.25 * in}, 6.0 * in, 6)};
    struct Case {
        UnitSystem units;
        std::string steps, boundary;
    };
    const Case cases[] = {
        {UnitSystem::si, "written as 9 straight grains 16.93 mm long", "the step in the core 254 mm from its forward end"},
        {UnitSystem::imperial, "written as 9 straight grains 0.6667 in long", "the step in the core 10 in from its forward end"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        describe_stepped_grain({g}, true, "openMotor", notes, c.units);
        // The taper's note comes first because boundary notes are added after all sections of a
        // grain are written.
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_NE(notes[0].find(c.steps), std::string::npos) << notes[0];
        EXPECT_NE(notes[1].find(c.boundary), std::string::npos) << notes[1];
    }
}

TEST(SteppedCores, NotesNameTheGrainAndSection) {
    Grain plain = test_motors::bates_grain(0.1, 0.3, 0.03);
    Grain tapered = plain;
    // The first two sections have equal cores and so no step between them, which leaves the
    // taper's note at the front of the list.
    tapered.sections = {round_section(0.1, 0.03), round_section(0.1, 0.03),
                        taper(CoreShape::finocyl, {0.03, 0.05, 0.004}, {0.03, 0.06, 0.004}, 0.1, 6)};
    std::vector<std::string> notes;
    const auto out = describe_stepped_grain({plain, tapered}, true, "openMotor", notes);
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(notes[0].starts_with("Grain 2, section 3: openMotor has no tapered Finocyl core, so the taper is "
                                     "written as 9 straight grains 11.11 mm long"))
        << notes[0];
    // The finocyl's tips grow from 50 to 60 mm; each step keeps the count.
    EXPECT_EQ(std::get<FinocylCore>(out.back().shape).count, 6u);
    // One piece for the plain grain, two for the constant sections and nine for the taper: 10 / 60
    // = 0.167 again needs 9 steps.
    EXPECT_EQ(out.size(), 1u + 2u + 9u);
}

TEST(DedupeNotes, KeepsFirstOccurrencesInOrder) {
    // The repeats are not neighbours, so dropping only adjacent equals would not pass.
    std::vector<std::string> notes{"b", "a", "b", "c", "a", "b"};
    dedupe_notes(notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"b", "a", "c"}));
}

}  // namespace
}  // namespace ketterly
