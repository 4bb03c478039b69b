/*
 * Checks the BurnSim writer by its output: one test compares a whole file character for character,
 * while the others look for fragments, count elements or compare the notes and refusal sentences.
 * Most tests take a small BATES motor, change the one property under study and write it with the
 * same throat. The last test closes the loop by feeding the written text to read_burnsim_file and
 * comparing the propellant with the one that went in.
 */
#include "interop/burnsim_write.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "geometry/section_shape.hpp"
#include "interop/burnsim_read.hpp"
#include "interop/number_text.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/gas_properties.hpp"

namespace ketterly {
namespace {

// Metres; the file shows it in inches, 0.0085 / 0.0254 = 0.3346457.
constexpr double kThroat = 0.0085;
// Pascals in one psi, for turning the expected ignition pressure into the words of an imperial
// note.
constexpr double kPsi = 6894.757293168;

// Compared in full, as is kRicNote, so a change to the writer's wording has to be made here too.
const std::string kOneEndNote =
    "BurnSim records how many ends of a grain are inhibited, not which, so a grain with only one end inhibited may "
    "burn from the wrong end there.";
const std::string kRicNote =
    "BurnSim 4 users should open the openMotor .ric export instead: BurnSim 4 reads it directly and it keeps tapers "
    "and inhibited ends exactly.";

// Resumes one character after each hit, not after the whole match, so overlapping matches would
// count too. The pieces searched for here cannot overlap themselves.
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The padded name, the CRLF and the markup characters are there so that trimming and escaping show
// up in the expected text.
Motor one_bates() {
    Motor m = test_motors::bates_motor(1);
    m.name = "  Little BATES ";
    m.notes = "Static test\r\nsecond line & <more>";
    return m;
}

TEST(WriteBurnSimMotor, OneGrainMotorInBurnSimsUnits) {
    auto w = write_burnsim_motor(one_bates(), kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    // ISPStar is the effective characteristic velocity divided by standard gravity, in seconds.
    // The same string is expected inside the grain element below.
    const std::string propellant =
        "<Propellant Name=\"KNSB\" Density=\"0.0665103\" BallisticA=\"0.0660167\" BallisticN=\"0.319\" "
        "SpecificHeatRatio=\"1.1361\" MolarMass=\"39.9\" CombustionTemp=\"0\" ISPStar=\"87.9749\"><Notes></Notes>"
        "</Propellant>";
    // Lengths are metres over 0.0254: the 0.1 m grain gives 3.937008. The name loses its outer
    // spaces, and CRLF in the notes becomes a single &#10; because the carriage return is dropped.
    EXPECT_EQ(w->text,
              "<Motor Name=\"Little BATES\" DiameterMM=\"0\" Length=\"0\" Delays=\"0\" HardwareWeight=\"0\" MFGCode=\"\" "
              "ThrustMethod=\"1\" ThrustCoefGiven=\"1.2\" UnitsLinear=\"1\">\n"
              "  <Nozzle ThroatDia=\"0.3346457\" ExitDia=\"0.8661417\" NozzleEfficiency=\"95\" "
              "AmbientPressure=\"14.696\" />\n"
              "  <Grain Type=\"1\" Propellant=\"KNSB\" Diameter=\"2.125984\" Length=\"3.937008\" EndsInhibited=\"0\" "
              "CoreDiameter=\"0.7874016\">\n"
              "    " + propellant + "\n"
              "  </Grain>\n"
              "  <MotorNotes>Static test&#10;second line &amp; &lt;more&gt;</MotorNotes>\n"
              "</Motor>\n");
    EXPECT_TRUE(w->notes.empty()) << testing::PrintToString(w->notes);
}

// The two faces that meet at a step do not burn, so each piece has one inhibited end although the
// grain itself has both ends free.
TEST(WriteBurnSimMotor, StepsInOneGrainBurnOnlyOneEndEach) {
    Motor m = test_motors::bates_motor(1);
    Grain& g = m.grains[0];
    g.length = 0.2;
    // The section lengths must add up to the grain's: 0.08 + 0.12 = 0.2, which puts the step 80 mm
    // from the forward end.
    g.sections = {test_motors::round_section(0.08, 0.02), test_motors::round_section(0.12, 0.03)};
    auto w = write_burnsim_motor(m, kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_EQ(count_of(w->text, "<Grain "), 2u);
    EXPECT_EQ(count_of(w->text, "EndsInhibited=\"1\""), 2u);
    // The order is part of the check: the note about this grain comes first, then the general
    // ones.
    ASSERT_EQ(w->notes.size(), 3u);
    EXPECT_TRUE(w->notes[0].starts_with("The grain: the step in the core 80 mm from its forward end")) << w->notes[0];
    EXPECT_EQ(w->notes[1], kOneEndNote);
    EXPECT_EQ(w->notes[2], kRicNote);
}

TEST(WriteBurnSimMotor, TaperIsWrittenInStepsWithItsNotesFirst) {
    Motor m = test_motors::bates_motor(1);
    m.grains[0] = test_motors::bates_grain(0.06, 0.17, 0.02);
    // With both outer ends inhibited as well, every piece has two inhibited ends, so the note
    // about single inhibited ends must stay away.
    m.grains[0].inhibit_top = m.grains[0].inhibit_bottom = true;
    m.grains[0].sections[0].end = Dims{0.03};
    auto w = write_burnsim_motor(m, kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_EQ(count_of(w->text, "<Grain "), 17u);
    EXPECT_EQ(count_of(w->text, "EndsInhibited=\"2\""), 17u);
    // Each of the 17 pieces is 10 mm long and takes the core diameter at its middle. For the first
    // that is 20 + 10 * 5 / 170 = 20.294 mm, or 0.798981 in.
    EXPECT_NE(w->text.find("Length=\"0.3937008\" EndsInhibited=\"2\" CoreDiameter=\"0.798981\""), std::string::npos)
        << w->text;
    ASSERT_EQ(w->notes.size(), 2u);
    EXPECT_TRUE(w->notes[0].starts_with("The grain: BurnSim has no tapered Round core, so the taper is written as 17 "));
    EXPECT_EQ(w->notes[1], kRicNote);
}

TEST(WriteBurnSimMotor, TheRangeHoldingTheIgnitionPressureIsWritten) {
    Motor m = test_motors::bates_motor();
    // Burning area of both grains over throat area, the ratio that fixes the pressure of balance
    // at ignition.
    const double kn = (grain_burn_surface(m.grains[0]) + grain_burn_surface(m.grains[1])) /
                      (std::acos(-1.0) * kThroat * kThroat / 4.0);
    const double p = *equilibrium_pressure(m.propellant, kn);
    // A copy, because the assignment below replaces the list it comes from. Balance pressure goes
    // with a^(1/(1-n)); at n = 0.319 the factor 0.9 gives about 0.86 p, above the lower range's
    // p/2, and 1.1 gives about 1.15 p, below the upper range's 2p.
    const BurnTab middle = m.propellant.tabs[0];
    // Slower below and faster above: neither outer range holds a pressure of
    // balance of its own.
    m.propellant.tabs = {{0.9 * middle.a, middle.n, 0, p / 2},
                         {middle.a, middle.n, p / 2, 2 * p},
                         {1.1 * middle.a, middle.n, 2 * p, 1e9}};
    // The note names the pressure in the page's units; the file is in BurnSim's own either way.
    char mpa[32];
    std::snprintf(mpa, sizeof mpa, "%.2f MPa", p / 1e6);
    const struct {
        UnitSystem units;
        std::string pressure;
    } cases[] = {{UnitSystem::si, mpa}, {UnitSystem::imperial, std::to_string(std::lround(p / kPsi)) + " psi"}};
    for (const auto& c : cases) {
        auto w = write_burnsim_motor(m, kThroat, c.units);
        ASSERT_TRUE(w.ok()) << w.error();
        // Two grains, each with its own propellant copy, so the middle range's law must appear
        // twice.
        EXPECT_EQ(count_of(w->text, "BallisticA=\"0.0660167\" BallisticN=\"0.319\""), 2u);
        ASSERT_EQ(w->notes.size(), 1u);
        EXPECT_EQ(w->notes[0], "BurnSim takes a single burn rate law, so the one for the range covering " +
                                   c.pressure + ", the pressure at ignition, is used.");
    }
    EXPECT_EQ(write_burnsim_motor(m, kThroat, UnitSystem::si)->text,
              write_burnsim_motor(m, kThroat, UnitSystem::imperial)->text);
    // Keeps the psi figure at three digits or more, where rounding to a whole number shifts it by
    // at most half a percent.
    EXPECT_GT(p / kPsi, 100.0);
}

TEST(WriteBurnSimMotor, NamesCstarAndEfficiency) {
    Motor m = one_bates();
    m.name = "";
    // A propellant name that is blank after trimming falls back to "Propellant", whereas an empty
    // motor name stays empty.
    m.propellant.name = " \n ";
    m.propellant.cstar = 900.0;
    m.propellant.molar_mass = -1.0;
    m.nozzle.efficiency = 0.875;
    auto w = write_burnsim_motor(m, kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_TRUE(w->text.starts_with("<Motor Name=\"\" ")) << w->text;
    EXPECT_NE(w->text.find("Propellant=\"Propellant\""), std::string::npos);
    EXPECT_NE(w->text.find("<Propellant Name=\"Propellant\""), std::string::npos);
    // The negative molar mass is written as 0. ISPStar 87.1857 times 9.80665 is 855 m/s, which is
    // 0.95 of the 900 set above, so the effective value is written and not the raw one.
    EXPECT_NE(w->text.find("MolarMass=\"0\" CombustionTemp=\"0\" ISPStar=\"87.1857\""), std::string::npos) << w->text;
    // 87.5 percent becomes a whole number. Rounding halves up or to even both give 88, so this
    // does not tell them apart.
    EXPECT_NE(w->text.find("NozzleEfficiency=\"88\""), std::string::npos);
}

TEST(WriteBurnSimMotor, RefusesWhatBurnSimCannotCarry) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so a plain "at or below zero" test would let it through;
    // it has to be refused like the other two.
    for (const double bad : {0.0, -0.005, nan})
        EXPECT_EQ(write_burnsim_motor(one_bates(), bad).error(), "The nozzle needs a throat diameter above zero.");

    Grain c_slot = test_motors::bates_grain(0.06, 0.1, 0.02);
    c_slot.sections[0].kind = CoreShape::c_slot;
    c_slot.sections[0].start = Dims{0.0, 0.0, 0.01, 0.0};
    Grain solid = test_motors::bates_grain(0.06, 0.1, 0.0);
    solid.sections[0].kind = CoreShape::solid;
    solid.inhibit_top = true;
    const std::string star_refusal =
        "BurnSim's star grain parameters are not documented, so Ketterly can't write a star core for it. Export an "
        "openMotor .ric instead: BurnSim 4 opens those directly, stars included.";
    struct Case {
        std::vector<Grain> grains;
        std::string error;
    };
    // The first case puts the C-slot ahead of the star yet expects the star's sentence: which
    // refusal is given does not depend on grain order.
    const Case cases[] = {
        {{c_slot, test_motors::star_grain()}, star_refusal},
        {{c_slot},
         "BurnSim's C-slot grain parameters are not documented, so Ketterly can't write a C-slot for it. Export an "
         "openMotor .ric instead: BurnSim 4 opens those directly, C-slots included."},
        {{solid},
         "BurnSim's end burner grain is not documented, so Ketterly can't write one for it. Export an openMotor .ric "
         "instead: BurnSim 4 opens those directly, end burners included."},
    };
    for (const Case& c : cases) {
        Motor m = one_bates();
        m.grains = c.grains;
        EXPECT_EQ(write_burnsim_motor(m, kThroat).error(), c.error);
    }
}

TEST(XmlEscape, MarkupBreaksAndCharactersXmlCannotHold) {
    struct Case {
        std::string in, out;
    };
    // The explicit length 16 keeps the string going past its NUL, and the literals are split
    // because the "e" after \x07 and \x1b would be read as another hex digit. U+FFFE and U+FFFF
    // are valid UTF-8 but not XML characters, so they vanish, while the lone \xe9 byte is
    // replaced.
    const Case cases[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"one\r\ntwo\nthree\r", "one&#10;two&#10;three"},
        {"tab\there", "tab&#9;here"},
        {std::string("nul\0bell\x07" "esc\x1b" "end", 16), "nulbellescend"},
        {"\x7f and \xc2\x85 stay", "\x7f and \xc2\x85 stay"},
        {"Bl\xc3\xa9 \xef\xbf\xbe\xef\xbf\xbf", "Bl\xc3\xa9 "},
        {"bad \xe9 byte", "bad \xef\xbf\xbd byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

TEST(WriteBurnSimMotor, OwnReaderReadsThePropellantBackEvenWithControlCharacters) {
    Motor m = one_bates();
    m.name = "Bad\x01name\twith\x1f controls";
    m.propellant.name = "KNSB \x02<fast>";
    m.propellant.notes = "Cast\tcured\x0b\nin an oven";
    auto w = write_burnsim_motor(m, kThroat);
    ASSERT_TRUE(w.ok()) << w.error();
    // The tab must be a reference: an XML parser turns a raw tab in an attribute into a space.
    EXPECT_TRUE(w->text.starts_with("<Motor Name=\"Badname&#9;with controls\" ")) << w->text;
    auto back = read_burnsim_file(w->text);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->size(), 1u);
    const Propellant& p = back->front();
    EXPECT_EQ(p.name, "KNSB <fast>");
    EXPECT_EQ(p.notes, "Cast\tcured\nin an oven");
    // The file holds about six significant digits of converted values, an error of up to 5e-6,
    // hence the tolerance. Exponent, gamma and molar mass must come back exactly.
    EXPECT_NEAR(p.density / m.propellant.density, 1.0, 1e-5);
    ASSERT_EQ(p.tabs.size(), 1u);
    EXPECT_NEAR(p.tabs[0].a / m.propellant.tabs[0].a, 1.0, 1e-5);
    EXPECT_EQ(p.tabs[0].n, m.propellant.tabs[0].n);
    EXPECT_EQ(p.gamma, m.propellant.gamma);
    EXPECT_EQ(p.molar_mass, m.propellant.molar_mass);
    EXPECT_NEAR(*p.cstar / effective_cstar(m.propellant), 1.0, 1e-5);
}

}  // namespace
}  // namespace ketterly
