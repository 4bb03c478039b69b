/*
 * Checks read_burnsim_file from the outside, by giving it whole XML texts and looking at the
 * propellants or the refusal sentence that comes back. Two fixture files cover the newer and older
 * attribute forms, and the other tests build small documents from element() and kGood, changing
 * one or two attributes at a time. The accepted cases pin the conversion to SI units and the
 * skipping of repeated names, while the refused ones pin the exact message. The last tests hold
 * the size and nesting bounds and the treatment of bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interop/burnsim_read.hpp"
#include "interop/testdata/interop_fixtures.hpp"

namespace ketterly {
namespace {

// Pascals in one psi. A burn-rate coefficient carries this factor raised to the power n, not the
// plain factor.
constexpr double kPsi = 6894.757293168;

// The ideal c* of a gas, the inverse of the temperature the reader derives.
double ideal_cstar(double k, double molar_mass, double t) {
    // 8314.462618 is the gas constant in J/(kmol·K), so a molar mass in g/mol gives J/(kg·K). The
    // exponent divides by k - 1, so k must be above 1.
    return std::sqrt(k * (8314.462618 / molar_mass) * t) /
           (k * std::sqrt(std::pow(2.0 / (k + 1.0), (k + 1.0) / (k - 1.0))));
}

TEST(BurnSimRead, ThreeGrainMotorGivesItsPropellantOnce) {
    auto read = read_burnsim_file(testing::interop_fixture_text("burnsim_three_grains.bsx"));
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->size(), 1u);
    const Propellant& p = read->front();
    EXPECT_EQ(p.name, "KNSB & friends");
    EXPECT_EQ(p.source, "BurnSim");
    EXPECT_EQ(p.notes, "Cast 2026-03-01\noven cured");
    // The file gives lb/in³, so 0.0665098 becomes about 1841 kg/m³.
    EXPECT_DOUBLE_EQ(p.density, 0.0665098 * 27679.904710203125);
    ASSERT_EQ(p.tabs.size(), 1u);
    // The burn rate is a·P^n, in inches per second with P in psi. Going to metres multiplies by
    // 0.0254, and going to pascals divides by kPsi^n, so the exponent itself stays as it is.
    EXPECT_DOUBLE_EQ(p.tabs[0].a, 0.0665 * 0.0254 / std::pow(kPsi, 0.319));
    EXPECT_DOUBLE_EQ(p.tabs[0].n, 0.319);
    // The file has one law with no pressure limits, so its single range runs from 0 to 1e9 Pa.
    EXPECT_EQ(p.tabs[0].min_pressure, 0.0);
    EXPECT_EQ(p.tabs[0].max_pressure, 1e9);
    ASSERT_TRUE(p.cstar.has_value());
    // The newer form gives c* divided by standard gravity, in seconds: 92.3057 s is about 905.2
    // m/s.
    EXPECT_DOUBLE_EQ(*p.cstar, 92.3057 * 9.80665);
    EXPECT_DOUBLE_EQ(p.gamma, 1.1361);
    EXPECT_DOUBLE_EQ(p.molar_mass, 39.9);
    EXPECT_EQ(p.cstar_efficiency, 1.0);
    // The file's CombustionTemp (1600) is not used: the temperature is the one
    // whose ideal c* is the file's c*.
    EXPECT_GT(std::fabs(p.chamber_t - 1600.0), 10.0);
    // The tolerance is relative because the value goes through powers and square roots on the way
    // to a temperature and back, so the last bits may differ.
    EXPECT_NEAR(ideal_cstar(p.gamma, p.molar_mass, p.chamber_t), *p.cstar, 1e-9 * *p.cstar);
    // Fields that BurnSim has no value for must stay unset, not be filled with made-up defaults.
    EXPECT_FALSE(p.id || p.revision || p.gas || p.composition || p.provenance || p.notice);
    EXPECT_TRUE(p.tests.empty() && p.properties.empty() && p.burn_rate_laws.empty() && p.erosive_sets.empty());
}

TEST(BurnSimRead, OlderListFormTakesANAndCStarInFeet) {
    auto read = read_burnsim_file(testing::interop_fixture_text("burnsim_propellants.xml"));
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->size(), 2u);
    const Propellant& red = (*read)[0];
    EXPECT_EQ(red.name, "Fast Red");
    EXPECT_EQ(red.notes, "Imported from a club list");
    ASSERT_EQ(red.tabs.size(), 1u);
    EXPECT_DOUBLE_EQ(red.tabs[0].a, 0.03 * 0.0254 / std::pow(6894.757293168, 0.35));
    // A literal result beside the formula: 0.03 × 0.0254 / 22.05 is about 3.455e-5. It would catch
    // a mistake made both in the reader and in the expression above.
    EXPECT_NEAR(red.tabs[0].a, 3.4552e-5, 0.0001e-5);
    EXPECT_DOUBLE_EQ(red.tabs[0].n, 0.35);
    EXPECT_EQ(red.tabs[0].max_pressure, 1e9);
    // Here c* is a speed in ft/s, so 4890 becomes about 1490.5 m/s with no gravity factor.
    EXPECT_DOUBLE_EQ(*red.cstar, 4890 * 0.3048);
    EXPECT_EQ((*read)[1].name, "Slow Green");
    EXPECT_EQ((*read)[1].notes, "");
}

// Both arguments go in unescaped, so a test can plant broken markup as easily as valid markup. An
// empty inside gives a self-closing element.
std::string element(const std::string& attributes, const std::string& inside = "") {
    return "<Propellant " + attributes + (inside.empty() ? "/>" : ">" + inside + "</Propellant>");
}

// Enough attributes for a usable propellant, but no name. Tests put a Name and a space in front of
// it, or use it alone for an unnamed propellant.
const std::string kGood = R"(Density="0.06" BallisticA="0.03" BallisticN="0.35" SpecificHeatRatio="1.2" MolarMass="25" ISPStar="90")";

// Each row is a document holding one propellant that must be accepted, however odd its values. The
// density column is in the file's lb/in³ and is converted in the loop, while cstar is already in
// m/s.
TEST(BurnSimRead, ValuesAreReadAsTheFileGivesThem) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t tabs;
        double density, cstar, molar_mass;
        bool has_temperature;
    };
    const double isp = 90 * 9.80665;
    // An unreadable BallisticA still selects the newer form, so that row takes ISPStar and ignores
    // both A and CStar="5000". A coefficient that is unreadable, zero or overflowing only costs
    // the burn-rate range, not the propellant: with n = -400 the factor kPsi^400 is near 1e1535,
    // far past what a double holds. A missing BallisticN is accepted and still gives a range.
    const Case cases[] = {
        {"padded numbers", "<L>" + element(R"(Name=" A " Density=" 0.06 " BallisticA=" 0.03" BallisticN="0.35 " SpecificHeatRatio="1.2" MolarMass="25" ISPStar=" 90 ")") + "</L>",
         1, 0.06, isp, 25, true},
        {"unreadable BallisticA keeps its form", "<L>" + element(R"(Name="B" BallisticA="fast" A="0.03" CStar="5000" Density="0.06" SpecificHeatRatio="1.2" MolarMass="25" ISPStar="90")") + "</L>",
         0, 0.06, isp, 25, true},
        {"zero coefficient: no range", "<L>" + element(R"(Name="C" Density="0.06" BallisticA="0" BallisticN="0.35" SpecificHeatRatio="1.2" MolarMass="25" ISPStar="90")") + "</L>",
         0, 0.06, isp, 25, true},
        {"coefficient overflowing in SI units: no range", "<L>" + element(R"(Name="C" Density="0.06" BallisticA="0.03" BallisticN="-400" SpecificHeatRatio="1.2" MolarMass="25" ISPStar="90")") + "</L>",
         0, 0.06, isp, 25, true},
        {"no molar mass: no temperature", "<L>" + element(R"(Name="D" Density="0.06" BallisticA="0.03" SpecificHeatRatio="1.2" ISPStar="90")") + "</L>",
         1, 0.06, isp, 0, false},
        {"negative molar mass counts as none", "<L>" + element(R"(Name="E" Density="0.06" BallisticA="0.03" SpecificHeatRatio="1.2" MolarMass="-3" ISPStar="90")") + "</L>",
         1, 0.06, isp, 0, false},
        {"k of 1: no temperature", "<L>" + element(R"(Name="F" Density="0.06" BallisticA="0.03" SpecificHeatRatio="1" MolarMass="25" ISPStar="90")") + "</L>",
         1, 0.06, isp, 25, false},
        {"negative density imported as it is", "<L>" + element(R"(Name="G" Density="-0.06" BallisticA="0.03" SpecificHeatRatio="1.2" MolarMass="25" ISPStar="90")") + "</L>",
         1, -0.06, isp, 25, true},
        {"namespaced elements", R"(<b:L xmlns:b="urn:x"><b:Propellant b:Name="H" Density="0.06" BallisticA="0.03" SpecificHeatRatio="1.2" MolarMass="25" ISPStar="90"/></b:L>)",
         1, 0.06, isp, 25, true},
        {"root of any name, propellant deep inside", "<A><B><C>" + element(R"(Name="I" )" + kGood) + "</C></B></A>",
         1, 0.06, isp, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = read_burnsim_file(c.text);
        ASSERT_TRUE(read.ok()) << read.error();
        ASSERT_EQ(read->size(), 1u);
        const Propellant& p = read->front();
        EXPECT_EQ(p.tabs.size(), c.tabs);
        EXPECT_DOUBLE_EQ(p.density, c.density * 27679.904710203125);
        EXPECT_DOUBLE_EQ(*p.cstar, c.cstar);
        EXPECT_DOUBLE_EQ(p.molar_mass, c.molar_mass);
        // A temperature needs both a positive molar mass and a k above 1. Without them chamber_t
        // must not be positive, though the propellant is still accepted.
        EXPECT_EQ(p.chamber_t > 0.0, c.has_temperature) << p.chamber_t;
    }
}

// Names are trimmed before they are compared, so " KNSB " repeats "knsb". A repeat is dropped
// before its values are checked, which is why Density="oops" does not fail the file. A missing
// name and an empty one count as the same name, so five elements give three propellants.
TEST(BurnSimRead, RepeatedNamesAreSkippedWhateverTheirCase) {
    const std::string text = "<L>" + element(R"(Name="knsb" )" + kGood) +
                             element(R"(Name=" KNSB " Density="oops")") + element(R"(Name="Other" )" + kGood) +
                             element(kGood) + element(R"(Name="" Density="oops")") + "</L>";
    auto read = read_burnsim_file(text);
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[0].name, "knsb");
    EXPECT_EQ((*read)[1].name, "Other");
    EXPECT_EQ((*read)[2].name, "");
}

// Good propellants read earlier do not rescue the file: the first row has two of them and is still
// refused. The message quotes the name when there is one and otherwise says "A BurnSim
// propellant".
TEST(BurnSimRead, FirstUnusablePropellantFailsTheWholeFile) {
    const std::string two_good = element(R"(Name="One" )" + kGood) + element(R"(Name="Two" )" + kGood);
    // Numbers must use a decimal point, so "0,06" counts as missing, as do "nan", "inf" and
    // "1e999". A density of 1e305 is finite as written but passes the double range once multiplied
    // by 27679.9. A CStar of 4E290 survives conversion, but the temperature depends on its square,
    // which overflows.
    const struct {
        std::string text, message;
    } cases[] = {
        {"<L>" + two_good + element(R"(Name="Three" BallisticA="0.03" SpecificHeatRatio="1.2" ISPStar="90")") + "</L>",
         "BurnSim propellant \"Three\" has no density."},
        {"<L>" + element(R"(Density="0,06" BallisticA="0.03" SpecificHeatRatio="1.2" ISPStar="90")") + "</L>",
         "A BurnSim propellant has no density."},
        {"<L>" + element(R"(Name="K" Density="0.06" SpecificHeatRatio="nan" ISPStar="90")") + "</L>",
         "BurnSim propellant \"K\" has no ratio of specific heats."},
        {"<L>" + element(R"(Name="C" Density="0.06" SpecificHeatRatio="1.2" ISPStar="0")") + "</L>",
         "BurnSim propellant \"C\" has no c*."},
        {"<L>" + element(R"(Name="C" Density="0.06" SpecificHeatRatio="1.2" ISPStar="-90")") + "</L>",
         "BurnSim propellant \"C\" has no c*."},
        {"<L>" + element(R"(Name="C" Density="0.06" SpecificHeatRatio="1.2" ISPStar="inf")") + "</L>",
         "BurnSim propellant \"C\" has no c*."},
        {"<L>" + element(R"(Name="C" Density="0.06" SpecificHeatRatio="1.2" ISPStar="1e999")") + "</L>",
         "BurnSim propellant \"C\" has no c*."},
        // Finite in the file but not once in SI units, or giving no finite flame temperature.
        {"<L>" + element(R"(Name="D" Density="1e305" SpecificHeatRatio="1.2" ISPStar="90")") + "</L>",
         "BurnSim propellant \"D\" has no density."},
        {"<L>" + element(R"(Name="C" Density="0.06" SpecificHeatRatio="1.2" ISPStar="1e307")") + "</L>",
         "BurnSim propellant \"C\" has no c*."},
        {"<L>" + element(R"(Name="C" Density="0.06" SpecificHeatRatio="1.26" MolarMass="24.5" CStar="4E290")") +
             "</L>",
         "BurnSim propellant \"C\" has no c*."},
        // The A form reads CStar; an ISPStar there does not count.
        {"<L>" + element(R"(Name="C" Density="0.06" A="0.03" SpecificHeatRatio="1.2" ISPStar="90")") + "</L>",
         "BurnSim propellant \"C\" has no c*."},
        {"<Motor><Grain/><MotorNotes/></Motor>", "The file has no BurnSim propellants in it."},
    };
    for (const auto& c : cases) {
        auto read = read_burnsim_file(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error(), c.message) << c.text;
    }
}

TEST(BurnSimRead, TextThatIsNotOneWellFormedDocumentIsRefused) {
    const std::string p = element(R"(Name="P" )" + kGood);
    // From the first DOCTYPE row on, each text holds a usable propellant, so only the broken
    // markup can cause the refusal. A DOCTYPE is refused even when it declares no entity. The last
    // two rows append the zero byte as a std::string because a literal would end there, and they
    // fail only if the reader looks at the bytes beyond it.
    const std::string cases[] = {
        "",
        "just text",
        "<!-- only a comment -->",
        "<!DOCTYPE L [<!ENTITY x \"y\">]><L>" + p + "</L>",
        "<!DOCTYPE L><L>" + p + "</L>",
        "<L>" + p,
        "<L>" + p + "</M>",
        "<L>" + p + "</L><L/>",
        "<L>" + p + "</L>trailing text",
        "leading text<L>" + p + "</L>",
        "<L>" + element(R"(Name="&unknown;" )" + kGood) + "</L>",
        "<L>" + element(R"(Name="&#0;" )" + kGood) + "</L>",
        "<L>" + element(R"(Name="&#xD800;" )" + kGood) + "</L>",
        "<L>" + element(R"(Name="fish & chips" )" + kGood) + "</L>",
        "<L>" + element(R"(Name="A" Name="B" )" + kGood) + "</L>",
        "<L>" + element(R"(Name="a<b" )" + kGood) + "</L>",
        "<L>" + element(R"(Name='a<b' )" + kGood) + "</L>",
        std::string("<L>") + p + "</L>" + std::string(1, '\0') + "<<<",
        std::string("<L>") + p + "<!--" + std::string(1, '\0') + "--></L>",
    };
    for (const std::string& text : cases) {
        auto read = read_burnsim_file(text);
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error(), kNotBurnSimFile) << text;
    }
}

TEST(BurnSimRead, ReferencesAndSectionsAreDecoded) {
    // Markup characters inside comments, CDATA and quoted values must not be taken for tags. In
    // the name, &#75; is K and &#x4E; is N, and the spaces at the ends of the CDATA note are
    // trimmed.
    const std::string text = "<?xml version=\"1.0\"?><!-- & < --><L><![CDATA[ <&> ]]><Q A='say \"hi\" > there' B=\"it's\"/>" +
                             element(R"(Name="&#75;&#x4E;&lt;SB&gt;&quot;&apos;" )" + kGood,
                                     "<Notes><![CDATA[ raw <notes> ]]></Notes>") +
                             "</L>";
    auto read = read_burnsim_file(text);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->front().name, "KN<SB>\"'");
    EXPECT_EQ(read->front().notes, "raw <notes>");
}

TEST(BurnSimRead, OversizedOrDeepMarkupIsRefusedBeforeItIsBuilt) {
    const std::string p = element(R"(Name="P" )" + kGood);
    const std::string too_much =
        "The file has more XML elements, or deeper nesting, than any BurnSim file, so Ketterly does not read it.";
    // Three texts each exceed a different bound, on elements, depth or attributes, while staying
    // well under 8 MiB so that the size refusal cannot answer first.
    std::string many = "<L>" + p;
    for (int i = 0; i < 100'000; ++i) many += "<x/>";
    many += "</L>";
    std::string deep = p;
    for (int i = 0; i < 300; ++i) deep = "<d>" + deep + "</d>";
    std::string attributes = "<L>" + p + "<x";
    // The names are numbered because a repeated attribute would make the text malformed and bring
    // the other refusal.
    for (int i = 0; i < 250'000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += "/></L>";
    // Eight MiB of spaces plus the tags is just over the size bound, with hardly any elements.
    std::string huge = "<L>" + p + std::string(std::size_t{8} << 20, ' ') + "</L>";

    for (const std::string* text : {&many, &deep, &attributes}) {
        auto read = read_burnsim_file(*text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), too_much);
    }
    auto read = read_burnsim_file(huge);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(),
              "The file is over 8 MiB, far larger than any propellant or motor file, so Ketterly does not read it.");

    // Just inside the bounds the file still reads.
    std::string nested = p;
    // With the propellant itself this is 251 levels deep and must pass, while the 301 levels above
    // must not.
    for (int i = 0; i < 250; ++i) nested = "<d>" + nested + "</d>";
    EXPECT_TRUE(read_burnsim_file(nested).ok());
}

TEST(BurnSimRead, StrayBytesInTextsBecomeReplacementCharacters) {
    // In UTF-8, 0xE9 starts a three-byte sequence, but a quote follows. Only the stray byte may be
    // replaced, by U+FFFD (EF BF BD), since swallowing the quote as well would break the
    // attribute.
    auto read = read_burnsim_file("<L>" + element("Name=\"Bl\xE9\" " + kGood) + "</L>");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->front().name, "Bl\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ketterly
