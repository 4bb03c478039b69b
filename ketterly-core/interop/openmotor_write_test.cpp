/*
 * Builds small motors from test_motors, changes a few fields and checks the .ric text, the notes
 * and the refusal sentences that come back from the writer. Expected sentences are spelled out
 * whole or by their beginnings, so rewording one in the writer breaks tests here. line_value picks
 * single values out of the YAML by key and indent, and has_note looks for a whole note. Later
 * tests pass the written text to the project's own openMotor reader and importer and compare the
 * result with the motor that went in. The last two tie the notes to a simulated run and to the
 * unit system.
 */
#include "interop/openmotor_write.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ballistics/flow_separation.hpp"
#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "interop/openmotor_import.hpp"
#include "interop/openmotor_read.hpp"
#include "meshes/mesh_test_support.hpp"
#include "propellant/gas_properties.hpp"

namespace ketterly {
namespace {

// Throat diameter in metres, handed to write_ric_motor as the sized throat. At 8.5 mm it is below
// the 22 mm exit of the test motors, so the nozzle check passes unless a test sets out to break
// it.
constexpr double kThroat = 0.0085;

// The value written after "<indent><key>: " (the first such line).
std::string line_value(const std::string& text, const std::string& key, const std::string& indent = "    ") {
    // The leading line break pins the indent: with four spaces, "type" finds a grain's type line
    // but not a key nested deeper, whose extra spaces break the match. A key on the very first
    // line of the text is not found, as no line break comes before it.
    const std::string start = "\n" + indent + key + ": ";
    const auto at = text.find(start);
    // A marker in place of an empty string, so a failed comparison shows that the key was missing.
    // Passing it on to std::stod throws.
    if (at == std::string::npos) return "<absent>";
    const auto from = at + start.size();
    // On a last line without a line break, find gives npos; npos - from is still a huge count, and
    // substr cuts it to the end of the text.
    return text.substr(from, text.find('\n', from) - from);
}

// Compares whole notes. Tests that know just the beginning of a note use starts_with instead.
bool has_note(const WrittenMotor& w, const std::string& note) {
    return std::find(w.notes.begin(), w.notes.end(), note) != w.notes.end();
}

// One star grain whose valleys lie on a 20 mm circle and whose tips lie on a 50 mm circle. Just
// the point count varies, so a refusal can be put down to the count.
Motor star_motor(std::uint32_t points) {
    Motor m = test_motors::bates_motor(1);
    m.grains[0] = test_motors::star_grain(0.1, 0.1);
    Section& s = m.grains[0].sections[0];
    s.count = points;
    s.start.core_d = 0.02;
    s.start.tip_d = 0.05;
    return m;
}

TEST(WriteRicMotor, WholeFileOfAOneGrainBatesMotor) {
    Motor m = test_motors::bates_motor(1);
    m.grains[0] = test_motors::bates_grain(0.05, 0.1, 0.02);
    // With the efficiency at 1 the flame temperature is not scaled down and the propellant block
    // adds no note, which the count of one note at the end relies on.
    m.propellant.cstar_efficiency = 1.0;
    auto w = write_ric_motor(m, kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    // Pins the order of the keys, the indents and the way numbers are written, such as 0.1 for a
    // length and 2.5400050800101604e-5 for a small one. The temperature is copied from the output
    // itself, because it comes out of a calculation whose last digits may differ; its value is
    // checked separately with a tolerance.
    const std::string expected =
        "data:\n"
        "  config:\n"
        "    ambPressure: 101325.0\n"
        "    burnoutThrustThres: 0.1\n"
        "    burnoutWebThres: 2.5400050800101604e-5\n"
        "    flowSeparationWarnPercent: 0.05\n"
        "    mapDim: 750\n"
        "    maxMachNumber: 0.7\n"
        "    maxMassFlux: 703.0695796391593\n"
        "    maxPressure: 6894757.293168\n"
        "    minPortThroat: 1.0\n"
        "    sepPressureRatio: 0.4\n"
        "    timestep: 0.03\n"
        "  grains:\n"
        "  - properties:\n"
        "      coreDiameter: 0.02\n"
        "      diameter: 0.05\n"
        "      inhibitedEnds: Neither\n"
        "      length: 0.1\n"
        "    type: BATES\n"
        "  nozzle:\n"
        "    convAngle: 45.0\n"
        "    divAngle: 0.0\n"
        "    efficiency: 0.95\n"
        "    erosionCoeff: 0.0\n"
        "    exit: 0.022\n"
        "    slagCoeff: 0.0\n"
        "    throat: 0.0085\n"
        "    throatLength: 0.0\n"
        "  propellant:\n"
        "    density: 1841.0\n"
        "    name: 'KNSB'\n"
        "    tabs:\n"
        "    - a: 0.0001\n"
        "      k: 1.1361\n"
        "      m: 39.9\n"
        "      maxPressure: 70000000.0\n"
        "      minPressure: 0.0\n"
        "      n: 0.319\n"
        "      t: " + line_value(w->text, "t", "      ") + "\n"
        "type: !!python/object/apply:uilib.fileIO.fileTypes\n"
        "- 3\n"
        "version: !!python/tuple\n"
        "- 0\n"
        "- 6\n"
        "- 1\n";
    EXPECT_EQ(w->text, expected);
    // Efficiency 1 and no stored c*: the flame temperature goes through.
    EXPECT_NEAR(std::stod(line_value(w->text, "t", "      ")), 1600.0, 1e-9);
    // One note in all: no setting was clamped, no size warning was raised and the temperature
    // needed no explanation.
    ASSERT_EQ(w->notes.size(), 1u);
    EXPECT_TRUE(w->notes[0].starts_with("openMotor also takes off throat and nozzle-skin losses"));
}

TEST(WriteRicMotor, SettingsOutsideOpenMotorsRangesAreClampedWithANote) {
    struct Case {
        // A pointer to the member of Limits under test, so one loop can set a different limit for
        // each row.
        double Limits::*member;
        double value;
        const char* key;
        const char* written;
        const char* note;  // empty: none
    };
    // Covers both ends of a range: 120000 Pa comes down to 102000 Pa, while a vacuum of 0 Pa goes
    // up to 0.0001 Pa. The file gets plain decimals where the note may use an exponent, so
    // 70000000.0 in the file is 7.000e7 in the note. Rows with an empty note lie inside the range
    // and must pass unchanged.
    const Case cases[] = {
        {&Limits::ambient_pressure, 101325.0, "ambPressure", "101325.0", ""},
        {&Limits::ambient_pressure, 120000.0, "ambPressure", "102000.0",
         "openMotor's ambient pressure must be from 1.000e-4 to 102000 Pa, so 120000 Pa is written as 102000 Pa."},
        {&Limits::ambient_pressure, 0.0, "ambPressure", "0.0001",
         "openMotor's ambient pressure must be from 1.000e-4 to 102000 Pa, so 0 Pa is written as 1.000e-4 Pa."},
        {&Limits::min_port_throat, 0.5, "minPortThroat", "1.0",
         "openMotor's port-to-throat limit must be from 1 to 4, so 0.5 is written as 1."},
        {&Limits::min_port_throat, 2.0, "minPortThroat", "2.0", ""},
        {&Limits::max_pressure, 1e8, "maxPressure", "70000000.0",
         "openMotor's maximum pressure must be from 0 to 7.000e7 Pa, so 1.000e8 Pa is written as 7.000e7 Pa."},
        {&Limits::max_mass_flux, 12000.0, "maxMassFlux", "10000.0",
         "openMotor's maximum mass flux must be from 0 to 10000 kg/(m²·s), so 12000 kg/(m²·s) is written as 10000 "
         "kg/(m²·s)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Motor m = test_motors::bates_motor();
        m.limits.*c.member = c.value;
        auto w = write_ric_motor(m, kThroat);
        ASSERT_TRUE(w.ok()) << w.error();
        EXPECT_EQ(line_value(w->text, c.key), c.written);
        // Clamp notes begin with "openMotor's ", while the nozzle loss note begins with "openMotor
        // also". The prefix therefore tells them apart, and a row without a clamp can still carry
        // the loss note.
        const bool clamp_note = std::any_of(w->notes.begin(), w->notes.end(),
                                            [](const std::string& n) { return n.starts_with("openMotor's "); });
        if (*c.note) EXPECT_TRUE(has_note(*w, c.note)) << testing::PrintToString(w->notes);
        else EXPECT_FALSE(clamp_note) << testing::PrintToString(w->notes);
    }
}

TEST(WriteRicMotor, LargeMotorsNeedTheNewerVersionAndHugeOnesAreRefused) {
    const std::string size_note = "The motor is larger than openMotor 0.6.1 allows (1 m across, 3 m per grain), so the "
                                  "file is for openMotor 0.6.2 or later.";
    struct Case {
        double od, exit_d, length;
        const char* outcome;  // a version's last number, or the refusal
    };
    // The first row fits version 0.6.1. The next three each pass one size limit alone: a 1.2 m
    // grain, a 1.2 m exit, a 3.2 m length. The last three go beyond what the newer version takes,
    // and each must be refused by the name of its own dimension.
    const Case cases[] = {
        {0.054, 0.022, 0.1, "1"},
        {1.2, 0.022, 0.1, "2"},
        {0.054, 1.2, 0.1, "2"},
        {0.5, 0.1, 3.2, "2"},
        {7.0, 0.022, 0.1,
         "openMotor accepts a grain diameter (m) from 0 to 6.6; this motor's is 7, which openMotor would quietly "
         "replace."},
        {0.054, 7.0, 0.1,
         "openMotor accepts a nozzle exit diameter (m) from 0 to 6.6; this motor's is 7, which openMotor would "
         "quietly replace."},
        {0.5, 0.1, 25.0,
         "openMotor accepts a grain length (m) from 0 to 24.6; this motor's is 25, which openMotor would quietly "
         "replace."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        Motor m = test_motors::bates_motor(1);
        m.grains[0] = test_motors::bates_grain(c.od, c.length, 0.02);
        m.nozzle.exit_d = c.exit_d;
        auto w = write_ric_motor(m, kThroat);
        // A one-character outcome is the last number of the version; anything longer is the
        // refusal sentence.
        if (std::string(c.outcome).size() > 1) {
            ASSERT_FALSE(w.ok());
            EXPECT_EQ(w.error(), c.outcome);
            continue;
        }
        ASSERT_TRUE(w.ok()) << w.error();
        // The version is the last thing in the file, so checking the ending also shows that
        // nothing is written after it.
        EXPECT_TRUE(w->text.ends_with("version: !!python/tuple\n- 0\n- 6\n- " + std::string(c.outcome) + "\n"));
        // An equality rather than an implication: the note must be there for version 0.6.2 and
        // must be missing for 0.6.1.
        EXPECT_EQ(has_note(*w, size_note), std::string(c.outcome) == "2");
    }
}

TEST(WriteRicMotor, StarsOfUpTo64PointsAreMatchedByArea) {
    auto five = write_ric_motor(star_motor(5), kThroat);
    ASSERT_TRUE(five.ok()) << five.error();
    EXPECT_EQ(line_value(five->text, "type", "    "), "Star Grain");
    // The point length runs from the grain's centre to the tip, half the 50 mm tip circle, and not
    // from the valley outwards, which would give 0.015.
    EXPECT_EQ(line_value(five->text, "pointLength", "      "), "0.025");
    // The width is solved so that the port areas agree. The valleys then cannot agree as well,
    // which is why the note gives 19.25 mm against 20 mm.
    EXPECT_NEAR(std::stod(line_value(five->text, "pointWidth", "      ")), 0.018399, 1e-6);
    EXPECT_EQ(line_value(five->text, "numPoints", "      "), "5");
    EXPECT_EQ(line_value(five->text, "inhibitedEnds", "      "), "Both");
    EXPECT_TRUE(five->notes[0].ends_with("openMotor's valleys come out 19.25 mm across against Ketterly's 20 mm."))
        << five->notes[0];

    // A second, identical star grain must not repeat the note: it is given once for the motor, not
    // once for each grain.
    Motor two = star_motor(5);
    two.grains.push_back(two.grains[0]);
    auto twice = write_ric_motor(two, kThroat);
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(std::count_if(twice->notes.begin(), twice->notes.end(),
                            [](const std::string& n) { return n.starts_with("openMotor draws star points"); }),
              1);

    Motor fins = test_motors::bates_motor(1);
    fins.grains[0] = test_motors::finocyl_grain(0.2, 0.1);
    fins.grains[0].sections[0].count = 65;
    // The fins are 1 mm wide on a 100 mm core, so 65 of them take up 65 mm of a circumference of
    // about 314 mm. They fit, which leaves the count as the reason for the refusal.
    fins.grains[0].sections[0].start = Dims{0.1, 0.14, 0.001, 0.0};
    const struct {
        Motor motor;
        const char* error;
    } refused[] = {
        {star_motor(65), "openMotor accepts a star point count from 0 to 64; this motor's is 65, which openMotor would "
                         "quietly replace."},
        {fins, "openMotor accepts a fin count from 0 to 64; this motor's is 65, which openMotor would quietly replace."},
    };
    for (const auto& r : refused) {
        auto w = write_ric_motor(r.motor, kThroat);
        ASSERT_FALSE(w.ok());
        EXPECT_EQ(w.error(), r.error);
    }
    // The upper bound itself is allowed: 64 points pass where 65 are refused.
    auto most = write_ric_motor(star_motor(64), kThroat);
    ASSERT_TRUE(most.ok()) << most.error();
    EXPECT_EQ(line_value(most->text, "numPoints", "      "), "64");
}

TEST(WriteRicMotor, EveryShapeWritesItsOwnBlock) {
    Motor m = test_motors::bates_motor(1);
    // A solid section has no core dimensions, so its block carries just diameter and length, with
    // no inhibitedEnds line. The search text runs on into the nozzle block to prove that nothing
    // follows the type.
    m.grains = {mesh_checks::grain({mesh_checks::section(CoreShape::solid, 0.1, {})}, 0.05)};
    auto w = write_ric_motor(m, 0.005);
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_NE(w->text.find("  grains:\n  - properties:\n      diameter: 0.05\n      length: 0.1\n    type: End Burner\n"
                           "  nozzle:\n"),
              std::string::npos)
        << w->text;

    Motor fins = test_motors::bates_motor(1);
    fins.grains[0] = test_motors::finocyl_grain();
    // The bottom stays inhibited, so the block must say Bottom. Together with Neither for the
    // BATES grain and Both for the star, this covers three of the ways the two flags can combine.
    fins.grains[0].inhibit_top = false;
    auto f = write_ric_motor(fins, kThroat);
    ASSERT_TRUE(f.ok()) << f.error();
    // The fin length is half the difference between tip and core diameter. The subtraction leaves
    // a rounding error, and the number is written with enough digits to show it, hence
    // 0.009999999999999998 rather than 0.01.
    EXPECT_NE(f->text.find("      coreDiameter: 0.016\n      diameter: 0.054\n      finLength: 0.009999999999999998\n"
                           "      finWidth: 0.003\n      inhibitedEnds: Bottom\n      invertedFins: false\n"
                           "      length: 0.1\n      numFins: 6\n    type: Finocyl\n"),
              std::string::npos)
        << f->text;
}

TEST(WriteRicMotor, NozzleChecksAndErosion) {
    Motor m = test_motors::bates_motor();
    auto wide_throat = write_ric_motor(m, 0.03);
    ASSERT_FALSE(wide_throat.ok());
    EXPECT_EQ(wide_throat.error(), "openMotor needs the nozzle exit to be at least as large as the throat.");
    // Now two things are wrong at once, and the order of the checks decides the message. With a 30
    // mm throat the exit is reported first; with a throat of 22 mm, equal to the exit, that check
    // passes and the angle is reported.
    m.nozzle.div_half_angle = 120.0;
    EXPECT_EQ(write_ric_motor(m, 0.03).error(),
              "openMotor needs the nozzle exit to be at least as large as the throat.");
    EXPECT_EQ(write_ric_motor(m, 0.022).error(),
              "openMotor accepts a divergence half-angle (degrees) from 0 to 90; this motor's is 120, which openMotor "
              "would quietly replace.");
    // NaN fails every ordered comparison, so it has to be caught by asking whether the throat is
    // above zero, not whether it is zero or below. The half-angle is still 120 here, so the throat
    // is also checked before the angle.
    for (const double bad : {0.0, -0.01, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(write_ric_motor(m, bad).error(), "The nozzle needs a throat diameter above zero.");

    // Back to a valid angle, because the calls below read the text without asking first whether
    // the export succeeded.
    m.nozzle.div_half_angle = 12.0;
    // A rate-based erosion has no place in openMotor's pressure-based coefficient, so zero is
    // written, not the rate. A negative coefficient is written as zero too, and just the positive
    // pressure-based one goes through.
    m.nozzle.erosion = {ThroatErosionMode::rate, 1e-5};
    EXPECT_EQ(line_value(write_ric_motor(m, kThroat)->text, "erosionCoeff"), "0.0");
    m.nozzle.erosion = {ThroatErosionMode::pressure, -1e-9};
    EXPECT_EQ(line_value(write_ric_motor(m, kThroat)->text, "erosionCoeff"), "0.0");
    m.nozzle.erosion = {ThroatErosionMode::pressure, 2.5e-12};
    EXPECT_EQ(line_value(write_ric_motor(m, kThroat)->text, "erosionCoeff"), "2.5e-12");
    EXPECT_EQ(line_value(write_ric_motor(m, kThroat)->text, "divAngle"), "12.0");
}

TEST(CheckRicRange, NamesTheValueAndARangeThatTellsTheBoundsApart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double value, lo, hi;
        const char* texts;  // lo, hi and value as printed; empty: passes
    };
    // The bounds are inclusive, so 6.6 passes. NaN is refused and printed as 0. The ratio rows
    // need seven digits, or the bound 1.000001 would read as 1 and look the same as the value
    // refused; likewise 10000.2 must not be rounded to the bound 10000.
    const Case cases[] = {
        {"a grain diameter (m)", 7.2, 0, 6.6, "0|6.6|7.2"},
        {"a grain diameter (m)", 6.6, 0, 6.6, ""},
        {"a grain diameter (m)", nan, 0, 6.6, "0|6.6|0"},
        {"a burn rate coefficient a (m/s per Pa^n)", 5e-9, 1e-8, 2, "1.000e-8|2|5.000e-9"},
        {"a ratio of specific heats", 1.0, 1.000001, 10, "1.000001|10|1"},
        {"a ratio of specific heats", 1.0000005, 1.000001, 10, "1.000001|10|1"},
        {"a propellant density (kg/m3)", 10000.2, 1, 10000, "1|10000|10000.2"},
    };
    for (const Case& c : cases) {
        const auto problem = check_ric_range(c.what, c.value, c.lo, c.hi);
        if (!*c.texts) {
            EXPECT_EQ(problem, std::nullopt);
            continue;
        }
        std::string t = c.texts;
        // Splits at the first and last bar. For "0|6.6|7.2" these are at 1 and 5, which gives "0",
        // then three characters "6.6", then "7.2".
        const auto a = t.find('|'), b = t.rfind('|');
        EXPECT_EQ(problem, "openMotor accepts " + std::string(c.what) + " from " + t.substr(0, a) + " to " +
                               t.substr(a + 1, b - a - 1) + "; this motor's is " + t.substr(b + 1) +
                               ", which openMotor would quietly replace.");
    }
}

TEST(WriteRicPropellant, TemperatureGivesOpenMotorTheDeliveredCstar) {
    Propellant p = test_motors::knsb();
    p.cstar_efficiency = 1.0;
    std::vector<std::string> notes;
    ASSERT_TRUE(write_ric_propellant(p, notes).ok());
    EXPECT_TRUE(notes.empty());

    // The list of notes is still empty from the call above, so the single note counted below
    // belongs to this call.
    p.cstar_efficiency = 0.95;
    auto block = write_ric_propellant(p, notes);
    ASSERT_TRUE(block.ok());
    // c* goes with the square root of the temperature, so an efficiency of 0.95 needs the
    // temperature times 0.95 squared: 1600 K times 0.9025 is 1444 K.
    EXPECT_NEAR(std::stod(line_value(*block, "t", "      ")), 0.95 * 0.95 * 1600.0, 1e-9);
    ASSERT_EQ(notes.size(), 1u);
    const double delivered = effective_cstar(p);
    EXPECT_EQ(notes[0], "openMotor works out c* from k, M and the flame temperature and has no c* efficiency, so the "
                        "temperature is written as 1444 K, which gives openMotor Ketterly's delivered c* of " +
                            std::to_string(std::lround(delivered)) + " m/s.");

    // A stored c* with no molar mass: the writer puts in 23.67 g/mol and then picks the
    // temperature that makes up for it. The molar mass is explained first, the temperature second.
    Propellant stored = test_motors::knsb();
    stored.cstar = 900.0;
    stored.molar_mass = 0.0;
    notes.clear();
    auto both = write_ric_propellant(stored, notes);
    ASSERT_TRUE(both.ok()) << both.error();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "The propellant has no exhaust molar mass, so openMotor is given 23.67 g/mol with a "
                        "temperature to match its c*.");
    EXPECT_TRUE(notes[1].ends_with("delivered c* of 855 m/s.")) << notes[1];
    EXPECT_EQ(line_value(*both, "m", "      "), "23.67");
    const double t = std::stod(line_value(*both, "t", "      "));
    EXPECT_NEAR(ideal_cstar(stored.gamma, 23.67, t), 900.0 * 0.95, 1e-9);
}

TEST(WriteRicPropellant, BurnRateRangesMustNotOverlap) {
    // Swaps in other burn rate ranges on an otherwise valid propellant. The notes are dropped,
    // since these cases look at the block or the error alone.
    const auto tabs_of = [](std::vector<BurnTab> tabs) {
        Propellant p = test_motors::knsb();
        p.tabs = std::move(tabs);
        std::vector<std::string> notes;
        return write_ric_propellant(p, notes);
    };
    // Given highest range first. Sharing the 5 MPa edge does not count as overlap, and the block
    // must list the ranges from low to high pressure whatever order they came in.
    auto touching = tabs_of({{1e-4, 0.3, 5e6, 10e6}, {1e-4, 0.3, 0, 5e6}});
    ASSERT_TRUE(touching.ok()) << touching.error();
    EXPECT_NE(touching->find("maxPressure: 5000000.0\n      minPressure: 0.0\n"), std::string::npos) << *touching;
    EXPECT_LT(touching->find("minPressure: 0.0"), touching->find("minPressure: 5000000.0"));
    EXPECT_EQ(tabs_of({{1e-4, 0.3, 0, 6e6}, {1e-4, 0.3, 5e6, 10e6}}).error(),
              "openMotor needs burn rate ranges that do not overlap.");
    // Both ranges start above 70 MPa, so nothing of them is left for openMotor. The first one is
    // named, counting from 1.
    EXPECT_EQ(tabs_of({{1e-4, 0.3, 80e6, 90e6}, {1e-4, 0.3, 90e6, 100e6}}).error(),
              "Burn rate range 1: openMotor needs pressures up to 70 MPa, with the lowest below the highest.");
    EXPECT_EQ(tabs_of({{1e-4, 0.3, 0, 5e6}, {3.0, 0.3, 5e6, 10e6}}).error(),
              "openMotor accepts a burn rate coefficient a (m/s per Pa^n) from 1.000e-8 to 2; this motor's is 3, which "
              "openMotor would quietly replace.");
}

TEST(WriteRicPropellant, NameIsOneQuotedLine) {
    Propellant p = test_motors::knsb();
    // Trimming drops the outer blanks, the line break inside becomes one blank and each quote is
    // doubled.
    p.name = "  Mix 'A'\nfast ";
    std::vector<std::string> notes;
    auto block = write_ric_propellant(p, notes);
    ASSERT_TRUE(block.ok());
    EXPECT_EQ(line_value(*block, "name"), "'Mix ''A'' fast'");
    // Each line break character becomes a blank of its own, so a carriage return and line feed
    // leave two.
    EXPECT_EQ(one_line_text("a\r\nb"), "'a  b'");
    // A name of blanks alone is trimmed to nothing and counts as missing.
    p.name = " \t ";
    EXPECT_EQ(write_ric_propellant(p, notes).error(),
              "Give the propellant a name; openMotor lists propellants by name.");
}

TEST(WriteRicMotor, AnyPropellantNameIsValidYamlThatReadsBackTheSame) {
    const struct {
        std::string name;
        std::string scalar;  // as written in the file
    } cases[] = {
        {"Mix 'A'", "'Mix ''A'''"},
        {"tab\tinside", "'tab\tinside'"},  // YAML takes a tab as it stands
        {std::string("nul\0bell\x07" "esc\x1b", 13), "\"nul\\x00bell\\x07esc\\x1B\""},
        {"del\x7F c1\xC2\x9B", "\"del\\x7F c1\\x9B\""},
        {"nel\xC2\x85ls\xE2\x80\xA8ps\xE2\x80\xA9" "end", "\"nel\\x85ls\\u2028ps\\u2029end\""},
        {"bom\xEF\xBB\xBF 'q' \"dq\" \\ \x01", "\"bom\\uFEFF 'q' \\\"dq\\\" \\\\ \\x01\""},
        {"\xC3\x89toile\x02", "\"\xC3\x89toile\\x02\""},
    };
    // Checks the scalar as written and then the name as read back, so an escape that looks right
    // but is read differently still fails.
    for (const auto& c : cases) {
        Motor m = test_motors::bates_motor();
        m.propellant.name = c.name;
        auto w = write_ric_motor(m, kThroat);
        ASSERT_TRUE(w.ok()) << w.error();
        std::vector<std::string> notes;
        EXPECT_EQ(line_value(*write_ric_propellant(m.propellant, notes), "name"), c.scalar);
        auto doc = read_ric_document(w->text);
        ASSERT_TRUE(doc.ok()) << doc.error();
        auto back = read_openmotor_propellant(yaml_member(doc->data, "propellant"));
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back->name, c.name) << c.scalar;
    }
}

TEST(WriteRicMotor, OwnReaderReadsThePropellantBack) {
    Motor m = test_motors::bates_motor();
    m.propellant.name = "Mix 'A' & <B>";
    // Two ranges that meet at 4 MPa, already in rising order, so the list read back can be
    // compared directly with this one.
    m.propellant.tabs = {{2.1e-5, 0.42, 0, 4e6}, {6.5e-5, 0.35, 4e6, 9e6}};
    auto w = write_ric_motor(m, kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    auto doc = read_ric_document(w->text);
    ASSERT_TRUE(doc.ok()) << doc.error();
    EXPECT_EQ(doc->version_major, 0);
    EXPECT_EQ(doc->version_minor, 6);
    EXPECT_EQ(doc->version_patch, 1);
    auto back = read_openmotor_propellant(yaml_member(doc->data, "propellant"));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->name, m.propellant.name);
    // Exact equality on doubles is meant: these values are copied into the text with enough digits
    // to read back as the same number.
    EXPECT_EQ(back->density, m.propellant.density);
    EXPECT_EQ(back->tabs, m.propellant.tabs);
    EXPECT_EQ(back->gamma, m.propellant.gamma);
    EXPECT_EQ(back->molar_mass, m.propellant.molar_mass);
    EXPECT_TRUE(back->notes.empty());
    // openMotor's propellant has no efficiency: the delivered c* is the same.
    EXPECT_NEAR(effective_cstar(*back) / effective_cstar(m.propellant), 1.0, 1e-12);
}

TEST(WriteRicMotor, OwnImportReadsTheGrainsAndNozzleBack) {
    Motor m = test_motors::bates_motor();
    // One grain is inhibited at the top alone and the other at the bottom alone, so swapping the
    // two ends on the way out or back would show.
    m.grains[0].inhibit_top = true;
    m.grains[1] = test_motors::finocyl_grain();
    m.grains[1].inhibit_top = false;
    m.nozzle.div_half_angle = 12.0;
    auto w = write_ric_motor(m, kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    auto back = import_openmotor_motor(w->text);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->grains.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Grain& a = m.grains[i];
        const Grain& b = back->grains[i];
        EXPECT_EQ(std::tie(a.od, a.length, a.inhibit_top, a.inhibit_bottom),
                  std::tie(b.od, b.length, b.inhibit_top, b.inhibit_bottom));
        ASSERT_EQ(b.sections.size(), 1u);
        EXPECT_EQ(b.sections[0].kind, a.sections[0].kind);
        EXPECT_EQ(b.sections[0].count, a.sections[0].count);
        // The dimensions get a tiny tolerance, since the tip diameter is worked out again from a
        // fin length that was itself rounded.
        EXPECT_NEAR(b.sections[0].start.core_d, a.sections[0].start.core_d, 1e-15);
        EXPECT_NEAR(b.sections[0].start.tip_d, a.sections[0].start.tip_d, 1e-15);
        EXPECT_NEAR(b.sections[0].start.width, a.sections[0].start.width, 1e-15);
    }
    // The throat read back is the one passed in, not the design's own field.
    EXPECT_EQ(std::tie(back->nozzle.throat_d, back->nozzle.exit_d, back->nozzle.efficiency,
                       back->nozzle.div_half_angle),
              std::tie(kThroat, m.nozzle.exit_d, m.nozzle.efficiency, m.nozzle.div_half_angle));
}

// openMotor takes the whole nozzle exit against the air outside where
// Ketterly cuts it back to where the flow separates. A run whose flow
// separates says so after the nozzle losses, with the impulse openMotor's way
// of taking the nozzle costs on that run, worked out from the same chamber
// history; a cone alone says nothing.
TEST(WriteRicMotor, ARunWhoseFlowSeparatesAddsTheImpulseOpenMotorLosesToIt) {
    Motor cone = test_motors::bates_motor(2);
    cone.grains[0].sections[0].end = Dims{0.03, 0, 0, 0};
    cone.grains[1].sections[0].end = Dims{0.025, 0, 0, 0};
    Motor cone_in_vacuum = cone;
    // With no air outside there is no pressure to push the flow off the wall, so this motor must
    // stay quiet.
    cone_in_vacuum.limits.ambient_pressure = 0.0;
    // Its chamber at 3 to 4.5 MPa, the exit's area ratio of 17 separates below 4.7 MPa.
    Motor wide_exit = test_motors::bates_motor(2);
    wide_exit.nozzle.throat_d = 0.012;
    wide_exit.nozzle.exit_d = 0.05;
    const auto loss_at = [](const WrittenMotor& w) {
        return std::find_if(w.notes.begin(), w.notes.end(),
                            [](const std::string& n) { return n.starts_with("openMotor also takes off"); });
    };
    const auto about_separation = [](const std::string& n) { return n.starts_with("The nozzle's flow separates"); };

    // On a 40 mm exit the BATES motor's flow separates only for a moment as
    // its chamber empties, which costs openMotor's run nothing to speak of.
    Motor bates = test_motors::bates_motor(2);
    bates.nozzle.exit_d = 0.04;
    for (const Motor* quiet : {&cone_in_vacuum, &bates}) {
        auto run = standard_result(*quiet);
        ASSERT_TRUE(run.ok()) << run.error();
        // Makes sure that the silence comes from the small cost and not from a flow that never
        // separates.
        if (quiet == &bates) EXPECT_GT(separation_effect(bates, run->steps).separated_seconds, 0.0);
        auto w = write_ric_motor(*quiet, kThroat, UnitSystem::si, run->steps);
        ASSERT_TRUE(w.ok()) << w.error();
        ASSERT_NE(loss_at(*w), w->notes.end());
        for (const std::string& n : w->notes) {
            EXPECT_FALSE(about_separation(n)) << n;
            EXPECT_EQ(n.find("conical"), std::string::npos) << n;
        }
    }
    auto run = standard_result(wide_exit);
    ASSERT_TRUE(run.ok()) << run.error();
    const SeparationEffect effect = separation_effect(wide_exit, run->steps);
    // Guards the test itself: the motor must lose more than 1% of its impulse, or a missing
    // separation note would not be a failure.
    ASSERT_GT(effect.impulse, 1.01 * effect.full_exit_impulse);
    char percent[32], seconds[32], mpa[32];
    // The loss is measured against Ketterly's impulse: 100 N·s against 98 N·s with the full exit
    // would print as 2.0.
    std::snprintf(percent, sizeof percent, "%.1f", (1.0 - effect.full_exit_impulse / effect.impulse) * 100.0);
    std::snprintf(seconds, sizeof seconds, "%.2g", effect.separated_seconds);
    std::snprintf(mpa, sizeof mpa, "%.2f MPa", effect.separates_below / 1e6);
    const std::string psi = std::to_string(std::lround(effect.separates_below / 6894.757293168)) + " psi";
    std::string si_text;
    for (const auto& [units, pressure] : {std::pair{UnitSystem::si, std::string(mpa)}, std::pair{UnitSystem::imperial, psi}}) {
        auto w = write_ric_motor(wide_exit, run->summary.throat_d, units, run->steps);
        ASSERT_TRUE(w.ok()) << w.error();
        const auto loss = loss_at(*w);
        ASSERT_NE(loss, w->notes.end());
        // The separation note must come right after the loss note, so the next element is checked
        // to exist before it is read.
        ASSERT_NE(loss + 1, w->notes.end());
        EXPECT_EQ(*(loss + 1), "The nozzle's flow separates from its wall while the chamber pressure is below " +
                                   pressure + ", for " + seconds +
                                   " s of this burn. Ketterly cuts the nozzle back to where the flow separates; "
                                   "openMotor does not (it only warns), so its thrust and impulse come out lower, the "
                                   "total impulse by " + percent + "% on this burn.");
        EXPECT_EQ(std::count_if(w->notes.begin(), w->notes.end(), about_separation), 1);
        if (si_text.empty()) si_text = w->text;
        else EXPECT_EQ(w->text, si_text);
    }
    // Without the run there is nothing to weigh it by.
    auto without = write_ric_motor(wide_exit, run->summary.throat_d);
    ASSERT_TRUE(without.ok()) << without.error();
    EXPECT_EQ(std::count_if(without->notes.begin(), without->notes.end(), about_separation), 0);
    EXPECT_EQ(without->text, si_text);
}

// Every note gives its quantities in the units the user chose; the file
// itself is the same in either.
TEST(WriteRicMotor, NotesGiveTheirQuantitiesInTheChosenUnits) {
    constexpr double in = 0.0254;
    Motor m = test_motors::bates_motor(1);
    Grain& g = m.grains[0];
    g.od = 3.0 * in;
    g.length = 16.0 * in;
    // A 10 in round section followed by a 6 in star fills the 16 in grain. The core changes shape
    // at the joint, which gives the note about a step 10 in, or 254 mm, from the forward end.
    g.sections = {test_motors::round_section(10.0 * in, 1.5 * in), test_motors::star_grain().sections[0]};
    g.sections[1].length = 6.0 * in;
    g.sections[1].start = Dims{1.2 * in, 2.4 * in, 0, 0};
    m.limits.ambient_pressure = 120000.0;
    m.limits.max_mass_flux = 12000.0;
    // With a stored c* and an efficiency of 1, the delivered c* is exactly 1416 m/s, whatever the
    // other propellant values are.
    m.propellant.cstar = 1416.0;
    m.propellant.cstar_efficiency = 1.0;
    struct Case {
        UnitSystem units;
        std::vector<std::string> notes;  // the notes' beginnings or whole notes, in order
    };
    // The same notes in the same order for both systems. The imperial figures are plain
    // conversions: 120000 Pa is 17.4 psi and the limit of 102000 Pa is 14.79 psi.
    const Case cases[] = {
        {UnitSystem::si,
         {"The grain: the step in the core 254 mm from its forward end bares a ring of propellant face",
          "openMotor's ambient pressure must be from 1.000e-4 to 102000 Pa, so 120000 Pa is written as 102000 Pa.",
          "openMotor's maximum mass flux must be from 0 to 10000 kg/(m²·s), so 12000 kg/(m²·s) is written as 10000 "
          "kg/(m²·s).",
          "openMotor draws star points", "openMotor also takes off",
          "openMotor works out c* from k, M and the flame temperature and has no c* efficiency, so the temperature is "
          "written as "}},
        {UnitSystem::imperial,
         {"The grain: the step in the core 10 in from its forward end bares a ring of propellant face",
          "openMotor's ambient pressure must be from 1.450e-8 to 14.79 psi, so 17.4 psi is written as 14.79 psi.",
          "openMotor's maximum mass flux must be from 0 to 14.22 lb/in²·s, so 17.07 lb/in²·s is written as 14.22 "
          "lb/in²·s.",
          "openMotor draws star points", "openMotor also takes off",
          "openMotor works out c* from k, M and the flame temperature and has no c* efficiency, so the temperature is "
          "written as "}},
    };
    std::string si_text;
    for (const Case& c : cases) {
        auto w = write_ric_motor(m, kThroat, c.units);
        ASSERT_TRUE(w.ok()) << w.error();
        // Stops here if the counts differ, because the loop below indexes both lists together.
        ASSERT_EQ(w->notes.size(), c.notes.size()) << testing::PrintToString(w->notes);
        for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_TRUE(w->notes[i].starts_with(c.notes[i])) << w->notes[i];
        if (si_text.empty()) si_text = w->text;
        else EXPECT_EQ(w->text, si_text);
    }
    // Index 3 is the star note: the step note and the two clamp notes come before it.
    const auto star_note = [&](UnitSystem units) { return write_ric_motor(m, kThroat, units)->notes[3]; };
    EXPECT_TRUE(star_note(UnitSystem::si).ends_with(" mm across against Ketterly's 30.48 mm.")) << star_note(UnitSystem::si);
    EXPECT_TRUE(star_note(UnitSystem::imperial).ends_with(" in across against Ketterly's 1.2 in.")) << star_note(UnitSystem::imperial);
    const auto cstar_note = [&](UnitSystem units) { return write_ric_motor(m, kThroat, units)->notes.back(); };
    EXPECT_TRUE(cstar_note(UnitSystem::si).ends_with(" K, which gives openMotor Ketterly's delivered c* of 1416 m/s."))
        << cstar_note(UnitSystem::si);
    // 1416 m/s is 4645.7 ft/s; the temperature is the file's, in °F.
    const double kelvin = std::stod(line_value(si_text, "t", "      "));
    const std::string fahrenheit = std::to_string(std::lround((kelvin - 273.15) * 1.8 + 32.0));
    EXPECT_TRUE(cstar_note(UnitSystem::si).find("written as " + std::to_string(std::lround(kelvin)) + " K,") != std::string::npos);
    EXPECT_TRUE(cstar_note(UnitSystem::imperial).ends_with("written as " + fahrenheit +
                                                           " °F, which gives openMotor Ketterly's delivered c* of 4646 ft/s."))
        << cstar_note(UnitSystem::imperial);
}

}  // namespace
}  // namespace ketterly
