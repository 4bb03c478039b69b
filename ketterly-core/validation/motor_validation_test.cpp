/*
 * Checks which sentence validation gives for a broken motor or grain, and that usable designs give
 * none. Most tests are tables whose rows build or edit a design and name the exact message
 * expected, with an empty string meaning that it passes. Some rows break two things at once, which
 * pins the order of the checks as well as the checks themselves. The tests of extreme sizes also
 * run the simulation command to see that it refuses with the same sentence. Changing a message or
 * reordering checks in validation therefore means changing these tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ballistics/simulate_command.hpp"
#include "ballistics/test_motors.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

using namespace test_motors;

// The dimensions are given by position: core diameter, tip diameter, width, offset. So {0, 0,
// 0.01, -0.026} is a slot 0.01 wide at offset -0.026, and trailing values left out are zero. A
// test that needs a taper sets the section's end itself afterwards.
Section shaped(CoreShape kind, double length, Dims start, uint32_t count = 0) {
    Section s;
    s.kind = kind;
    s.length = length;
    s.start = start;
    s.count = count;
    return s;
}

// The grain takes its length from the section, so the rule that sections add up to the grain
// length can't fail here. It also means a section of zero length makes a grain of zero length, and
// the grain's own message comes first.
Grain one_section_grain(Section s, double od = 0.054) {
    Grain g;
    g.od = od;
    g.length = s.length;
    g.sections = {s};
    return g;
}

// Each call edits a freshly built motor, so no row sees changes made by another.
std::string validate(const std::function<void(Motor&)>& edit, int grains = 1) {
    Motor m = bates_motor(grains);
    edit(m);
    return validate_motor(m).value_or("");
}

TEST(MotorValidation, FirstProblemInOrder) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; int grains; std::function<void(Motor&)> edit; const char* message; };
    const Case cases[] = {
        {"valid", 2, [](Motor&) {}, ""},
        {"no grains", 1, [](Motor& m) { m.grains.clear(); }, "Add at least one grain."},
        {"single grain has no prefix", 1, [](Motor& m) { m.grains[0].od = 0; },
         "Each grain needs an outside diameter and a length above zero."},
        {"first of two is numbered", 2, [](Motor& m) { m.grains[0].length = nan; },
         "Grain 1: Each grain needs an outside diameter and a length above zero."},
        {"second grain", 2, [](Motor& m) { m.grains[1].sections.clear(); },
         "Grain 2: Each grain needs at least one core section."},
        {"end burner at head end passes", 2,
         [](Motor& m) {
             // The new section is 0.1 long because the lengths must still add up to the grain's
             // length. The head-end face has to be inhibited as well, or the grain would be
             // refused for a burning face with no way out for its gas.
             m.grains[0].sections[0] = shaped(CoreShape::solid, 0.1, {});
             m.grains[0].inhibit_top = true;
         },
         ""},
        {"end burner behind another grain", 2,
         [](Motor& m) {
             // Taken alone this grain is valid, so validate_grain passes it and only its place
             // behind another grain is refused. Without the inhibited face, the message would be
             // about the face instead.
             m.grains[1].sections[0] = shaped(CoreShape::solid, 0.1, {});
             m.grains[1].inhibit_top = true;
         },
         "Grain 2: an end burner (a grain with no core at its head end) must be the grain at the head end: gas from "
         "grains forward of it would have no way out."},
        {"propellant after grains", 1, [](Motor& m) { m.propellant.density = 0; },
         "The propellant needs a density above zero."},
        {"grain before propellant", 1,
         [](Motor& m) {
             // Two problems at once: no density, and a core wider than the grain. The grain's
             // message must win, and it has no number because the motor has just one grain.
             m.propellant.density = 0;
             m.grains[0].sections[0].start.core_d = 0.06;
         },
         "Round section: the core reaches the outside of the grain."},
        {"fixed throat of zero", 1, [](Motor& m) { m.nozzle.throat_d = 0; }, "The nozzle needs a throat diameter above zero."},
        {"propellant before nozzle", 1,
         [](Motor& m) {
             // Both the throat and the burn rate are unusable here; the propellant is checked
             // before the nozzle, so the burn rate is reported.
             m.nozzle.throat_d = 0;
             m.propellant.tabs.clear();
         },
         "The propellant needs a burn rate (a and n)."},
        {"sized throat may be zero", 1,
         [](Motor& m) {
             // With a sizing rule the throat diameter is worked out later, so a stored zero must
             // not be refused.
             m.nozzle.throat_d = 0;
             m.nozzle.sizing = {ThroatSizingMode::peak_kn, 300};
         },
         ""},
        {"exit", 1, [](Motor& m) { m.nozzle.exit_d = nan; }, "The nozzle needs an exit diameter above zero."},
        {"efficiency 1 passes", 1, [](Motor& m) { m.nozzle.efficiency = 1.0; }, ""},
        {"efficiency 0 fails", 1, [](Motor& m) { m.nozzle.efficiency = 0.0; },
         "The nozzle efficiency must be between 0 and 100%."},
        // A sizing target that is no usable number would size the throat to
        // zero or NaN and answer with nulls: refused.
        {"initial Kn target zero", 1, [](Motor& m) { m.nozzle.sizing = {ThroatSizingMode::initial_kn, 0}; },
         "The throat sizing needs a target initial Kn above zero."},
        {"peak Kn target negative", 1, [](Motor& m) { m.nozzle.sizing = {ThroatSizingMode::peak_kn, -250}; },
         "The throat sizing needs a target peak Kn above zero."},
        {"peak pressure target NaN", 1, [](Motor& m) { m.nozzle.sizing = {ThroatSizingMode::peak_pressure, nan}; },
         "The throat sizing needs a target peak pressure above zero."},
        {"peak pressure target infinite", 1,
         [](Motor& m) { m.nozzle.sizing = {ThroatSizingMode::peak_pressure, HUGE_VAL}; },
         "The throat sizing needs a target peak pressure above zero."},
    };
    for (const auto& c : cases) EXPECT_EQ(validate(c.edit, c.grains), c.message) << c.name;
}

// Covers validate_grain directly, so no message carries a grain number. A few rows hold two faults
// to fix the order: the star with a core diameter of zero and only 2 points must report the
// diameter, not the points.
TEST(GrainValidation, SectionRulesAndOrder) {
    struct Case { const char* name; std::function<Grain()> grain; const char* message; };
    // Sets the grain length to the sum of both sections, so rows fail on the length rule only when
    // they overwrite that length.
    auto two = [](Section a, Section b, double od = 0.054) {
        Grain g;
        g.od = od;
        g.length = a.length + b.length;
        g.sections = {a, b};
        return g;
    };
    // The touching fins differ from the passing row only in number. Six fins 0.019 wide need 0.114
    // of width, while the circumference of a 0.02 core is about 0.063; a single fin has no
    // neighbour to touch.
    const Case cases[] = {
        {"star 2 points after core", [] { return one_section_grain(shaped(CoreShape::star, 0.1, {0.01, 0.03}, 2)); },
         "Star section: use at least 3 points."},
        {"star core first", [] { return one_section_grain(shaped(CoreShape::star, 0.1, {0, 0.03}, 2)); },
         "Star section: the core diameter must be above zero."},
        {"star tip", [] { return one_section_grain(shaped(CoreShape::star, 0.1, {0.03, 0.03}, 5)); },
         "Star section: the tip diameter must be larger than the valley diameter."},
        {"one fin skips touching", [] { return one_section_grain(shaped(CoreShape::finocyl, 0.1, {0.02, 0.04, 0.019}, 1)); }, ""},
        {"fins touch", [] { return one_section_grain(shaped(CoreShape::finocyl, 0.1, {0.02, 0.04, 0.019}, 6)); },
         "Finocyl section: the fins are so wide they touch each other at the core."},
        {"fin reaches outside", [] { return one_section_grain(shaped(CoreShape::finocyl, 0.1, {0.02, 0.054, 0.004}, 4)); },
         "Finocyl section: the core reaches the outside of the grain."},
        {"moon offset -0", [] { return one_section_grain(shaped(CoreShape::moon, 0.1, {0.02, 0, 0, -0.0})); }, ""},
        {"moon offset negative", [] { return one_section_grain(shaped(CoreShape::moon, 0.1, {0.02, 0, 0, -0.001})); },
         "Moon section: the offset must be zero or more."},
        {"d grain flat outside", [] { return one_section_grain(shaped(CoreShape::d_grain, 0.1, {0, 0, 0, -0.0265})); },
         "D grain: the flat must sit inside the grain: its offset from the axis must be less than the grain's radius, "
         "either side of the axis."},
        {"c-slot cuts in two", [] { return one_section_grain(shaped(CoreShape::c_slot, 0.1, {0, 0, 0.01, -0.026})); },
         "C-slot: the slot would cut the grain in two: keep its bottom short of the far side of the grain."},
        {"c-slot step of 2e-9",
         [&] { return two(shaped(CoreShape::c_slot, 0.1, {0, 0, 0.01, 0.0}), shaped(CoreShape::c_slot, 0.1, {0, 0, 0.01, 2e-9})); },
         "C-slot: the slot can't step between sections; give section 2 the same head-end width and offset as section 1 "
         "has at its nozzle end."},
        {"d grain with round",
         [&] { return two(shaped(CoreShape::d_grain, 0.1, {0, 0, 0, 0.01}), shaped(CoreShape::round, 0.1, {0.02})); },
         "A D grain's flat runs the whole grain, so it can't share a grain with other core shapes. Put the other shapes "
         "in a grain of their own."},
        {"solid after core",
         [&] { return two(shaped(CoreShape::round, 0.1, {0.02}), shaped(CoreShape::solid, 0.1, {})); },
         "A solid section must come before any core in the grain: gas from a core on its head-end side would have no "
         "way out."},
        {"solid head face burns", [] { return one_section_grain(shaped(CoreShape::solid, 0.1, {})); },
         "This grain has no core at its head end, so its head-end face can't burn: the gas would have no way out. Set "
         "the head-end face to Inhibited."},
        {"all solid, nozzle face inhibited",
         [] {
             // The head-end face must be inhibited too, because that rule is checked first and
             // would otherwise give its own message.
             Grain g = one_section_grain(shaped(CoreShape::solid, 0.1, {}));
             g.inhibit_top = g.inhibit_bottom = true;
             return g;
         },
         "This grain is solid, so only its nozzle-end face can burn: set the nozzle-end face to Burns."},
        {"cone at head end",
         [] {
             // The core opens from zero at the head end to 0.01 at the nozzle end. With no solid
             // section before it, the first cored section is index 0, which is this one, so the
             // zero start is allowed.
             Section s = shaped(CoreShape::round, 0.1, {0.0});
             s.end = Dims{0.01};
             Grain g = one_section_grain(s);
             g.inhibit_top = true;
             return g;
         },
         ""},
        {"cone after solid",
         [&] {
             // The solid section makes index 1 the first with a core, and that is where the cone
             // sits. The grain still has no core at its head end, so that face has to be
             // inhibited.
             Section s = shaped(CoreShape::round, 0.1, {0.0});
             s.end = Dims{0.01};
             Grain g = two(shaped(CoreShape::solid, 0.05, {}), s);
             g.inhibit_top = true;
             return g;
         },
         ""},
        {"cone after a core",
         [&] {
             // The first section already has a core, so the cone at index 1 isn't the first cored
             // section and its zero start is refused. No face needs inhibiting, since the grain
             // does have a core at its head end.
             Section s = shaped(CoreShape::round, 0.1, {0.0});
             s.end = Dims{0.01};
             return two(shaped(CoreShape::round, 0.05, {0.02}), s);
         },
         "Round section: only a cone straight after a solid section (or at the head end of the grain) can start at zero "
         "diameter."},
        {"tapered: nozzle end first",
         [] {
             // Both ends are wrong in different ways: the start has no core diameter, and the end
             // has a tip of 0.008 inside a core of 0.01. The expected message belongs to the
             // nozzle end, which shows that it is checked first.
             Section s = shaped(CoreShape::star, 0.1, {0.0, 0.03}, 5);
             s.end = Dims{0.01, 0.008};
             return one_section_grain(s);
         },
         "Star section: the tip diameter must be larger than the valley diameter."},
        {"section length zero", [] { return one_section_grain(shaped(CoreShape::round, 0.0, {0.02})); },
         "Each grain needs an outside diameter and a length above zero."},
        {"lengths within 1e-6",
         [&] {
             // The sections add up to 0.3, which is 1e-7 short of the grain length, and the
             // tolerance at this length is about 3e-7.
             Grain g = two(shaped(CoreShape::round, 0.1, {0.02}), shaped(CoreShape::round, 0.2, {0.02}));
             g.length = 0.3000001;
             return g;
         },
         ""},
        {"lengths off",
         [&] {
             // Off by 0.01, far beyond the tolerance of about 3.1e-7.
             Grain g = two(shaped(CoreShape::round, 0.1, {0.02}), shaped(CoreShape::round, 0.2, {0.02}));
             g.length = 0.31;
             return g;
         },
         "The core sections must add up to the grain length."},
    };
    for (const auto& c : cases) EXPECT_EQ(validate_grain(c.grain()).value_or(""), c.message) << c.name;
}

// Numbers no motor has, which the simulation would turn into infinities and
// answers full of nulls: each is refused with a sentence naming its field,
// before any computation starts.
TEST(MotorValidation, AbsurdSizesAreRefusedBeforeTheSimulation) {
    // Finite on purpose: an infinite grain diameter would be refused by the earlier check for
    // finite positive sizes, with a different message. Being static, the constant can be used in
    // the lambdas without being captured.
    static constexpr double huge = 1e308;
    struct Case { const char* name; std::function<void(Motor&)> edit; const char* message; };
    const Case cases[] = {
        {"grain diameter", [](Motor& m) { m.grains[0].od = huge; }, "A grain's outside diameter can be at most 1000 m."},
        {"grain length",
         [](Motor& m) {
             // Grain and section change together so that the lengths still agree and size is the
             // only fault. The grain's own length is checked before its sections, so its message
             // is the one expected.
             m.grains[0].length = huge;
             m.grains[0].sections[0].length = huge;
         },
         "A grain's length can be at most 1000 m."},
        {"section length", [](Motor& m) { m.grains[0].sections[0].length = 1001.0; },
         "A core section's length can be at most 1000 m."},
        {"unused tip diameter of a round core", [](Motor& m) { m.grains[0].sections[0].start.tip_d = huge; },
         "A core section's tip diameter can be at most 1000 m."},
        {"nozzle-end width", [](Motor& m) { m.grains[0].sections[0].end = Dims{0.02, 0, -huge, 0}; },
         "A core section's width can be at most 1000 m."},
        {"nozzle-end offset", [](Motor& m) { m.grains[0].sections[0].end = Dims{0.02, 0, 0, -HUGE_VAL}; },
         "A core section's offset can be at most 1000 m either side of the axis."},
        {"a million star points",
         [](Motor& m) {
             // The base motor's grain is swapped for a star, because the limit on points belongs
             // to the star's own shape check. The fin limit below needs a finocyl grain for the
             // same reason.
             m.grains[0] = star_grain();
             m.grains[0].sections[0].count = 1000000;
         },
         "Star section: use at most 100 points."},
        {"a million fins",
         [](Motor& m) {
             m.grains[0] = finocyl_grain();
             m.grains[0].sections[0].count = 1000000;
         },
         "Finocyl section: use at most 100 fins."},
        {"density", [](Motor& m) { m.propellant.density = huge; },
         "The propellant density can be at most 100000 kg/m³."},
        {"burn rate coefficient", [](Motor& m) { m.propellant.tabs.push_back(BurnTab{huge, 0.3, 1e9, 2e9}); },
         "The burn rate coefficient a can be at most 1000."},
        {"c*", [](Motor& m) { m.propellant.cstar = huge; },
         "The characteristic velocity c* can be at most 100000 m/s."},
        {"flame temperature", [](Motor& m) { m.propellant.chamber_t = huge; },
         "The flame temperature can be at most 100000 K."},
        {"molar mass", [](Motor& m) { m.propellant.molar_mass = huge; },
         "The molar mass can be at most 100000 kg/kmol."},
        {"throat", [](Motor& m) { m.nozzle.throat_d = huge; }, "The nozzle's throat diameter can be at most 1000 m."},
        {"exit", [](Motor& m) { m.nozzle.exit_d = HUGE_VAL; }, "The nozzle's exit diameter can be at most 1000 m."},
        {"Kn target", [](Motor& m) { m.nozzle.sizing = {ThroatSizingMode::initial_kn, huge}; },
         "The throat sizing's target Kn can be at most 1000000."},
        {"pressure target", [](Motor& m) { m.nozzle.sizing = {ThroatSizingMode::peak_pressure, huge}; },
         "The throat sizing's target peak pressure can be at most 10 GPa."},
    };
    for (const auto& c : cases) {
        Motor m = bates_motor(1);
        c.edit(m);
        EXPECT_EQ(validate_motor(m).value_or(""), c.message) << c.name;
        const auto answer = simulate_command(m);
        // Has to be an ASSERT, since error() may be read only when there is no result; a failure
        // here ends the test and skips the remaining rows.
        ASSERT_FALSE(answer) << c.name;
        EXPECT_EQ(answer.error(), c.message) << c.name;
    }
}

// The bounds themselves are usable designs, not refusals in disguise.
TEST(MotorValidation, SizesAtTheBoundsPass) {
    const std::function<void(Motor&)> at_bounds[] = {
        [](Motor& m) {
            // The limits are compared with a strict greater-than, so exactly 1000 has to pass for
            // the grain, throat and exit.
            m.grains[0] = bates_grain(1000.0, 1000.0, 0.5);
            m.nozzle.throat_d = 1000.0;
            m.nozzle.exit_d = 1000.0;
        },
        [](Motor& m) {
            m.grains[0] = star_grain();
            m.grains[0].sections[0].count = 100;
            m.grains[0].sections[0].start.tip_d = 0.02;  // points narrow enough for so many
        },
        [](Motor& m) {
            // The extra burn rate entry is added after the motor's own, so the coefficient limit
            // is met at its exact value of 1000 without touching the existing entries.
            m.propellant.density = 100000.0;
            m.propellant.chamber_t = 100000.0;
            m.propellant.molar_mass = 100000.0;
            m.propellant.tabs.push_back(BurnTab{1000.0, 0.3, 2e9, 3e9});
        },
        [](Motor& m) { m.nozzle.sizing = {ThroatSizingMode::peak_kn, 1000000.0}; },
    };
    for (size_t i = 0; i < std::size(at_bounds); ++i) {
        Motor m = bates_motor(1);
        at_bounds[i](m);
        // These designs have no names, so a failure prints the index in the list.
        EXPECT_EQ(validate_motor(m).value_or(""), "") << i;
    }
}

TEST(SizedThroatCheck, RefusesUnusableSizedThroat) {
    // Relies on a default-built nozzle having a fixed throat: nothing was sized, so even a zero
    // diameter passes this check.
    Nozzle fixed;
    EXPECT_FALSE(check_sized_throat(fixed, 0.0));
    Nozzle sized;
    sized.sizing = {ThroatSizingMode::initial_kn, 300};
    EXPECT_FALSE(check_sized_throat(sized, 0.01));
    // Doubling HUGE_VAL still gives infinity, so the list covers zero, negative, not a number and
    // infinite diameters.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL * 2}) EXPECT_TRUE(check_sized_throat(sized, bad)) << bad;
}

}  // namespace
}  // namespace ketterly
