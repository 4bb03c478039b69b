/*
 * Drives import_propellant_file through a table of kinds and texts, then reads a larger library
 * from a fixture file. A table row expects either the propellant names in order or the exact
 * refusal sentence, which covers the choice of reader as well as the readers' own checks. The
 * small YAML texts are built in this file, and the BurnSim text and the larger library come from
 * interop_fixture_text.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "interop/propellant_import.hpp"
#include "interop/testdata/interop_fixtures.hpp"

namespace ketterly {
namespace {

// The "type" value 3 marks this as a motor file, which is what the "yml" row with this text relies
// on to get the refusal meant for motors.
const std::string kMotor = R"(data:
  config: {maxPressure: 6894757}
  grains:
  - type: BATES
    properties: {diameter: 0.075, length: 0.1, coreDiameter: 0.025, inhibitedEnds: Neither}
  nozzle: {throat: 0.01, exit: 0.03}
  propellant:
    name: KNSB
    density: 1841
    tabs:
    - {a: 3.517054143255937e-05, n: 0.3273, minPressure: 0, maxPressure: 10300000.0, k: 1.1361, m: 39.9, t: 1600}
type: !!python/object/apply:uilib.fileIO.fileTypes
- 3
version: !!python/tuple [0, 6, 1]
)";

// Puts the text straight after "data:", so the caller must begin it with a line break for a block
// list or a blank for a flow list: YAML does not take "data:[]" as a key with a value.
std::string library(const std::string& data) {
    return "data:" + data + "\ntype: !!python/object/apply:uilib.fileIO.fileTypes\n- 2\nversion: !!python/tuple [0, 5, 0]\n";
}

const std::string kTwoPropellants = library(R"(
- {name: Alpha, density: 1800, a: 1.0e-05, n: 0.3, k: 1.2, m: 25, t: 2000}
- {name: Beta, density: 1700, a: 2.0e-05, n: 0.4, k: 1.25, m: 24, t: 2100})");

// A plain string literal in a row becomes the refusal alternative and a vector becomes the success
// alternative. An empty vector therefore means a successful read of no propellants, which is not
// the same as a refusal.
TEST(PropellantImport, EachKindGoesToItsReader) {
    // The names of the propellants read, or the refusal.
    using Outcome = std::variant<std::vector<std::string>, std::string>;
    // The same text serves the "bsx" and "xml" rows, since both kinds go to one reader.
    const std::string bsx = testing::interop_fixture_text("burnsim_three_grains.bsx");
    // Written out here, not taken from kUnreadablePropellantKind, so that a change to the user's
    // sentence shows up as a failed test.
    const std::string unreadable = "Ketterly cannot read propellants from that kind of file.";
    const std::string not_library = "This is not an openMotor propellant library.";
    const struct {
        std::string kind, text;
        Outcome expected;
    } cases[] = {
        {"yml", kTwoPropellants, std::vector<std::string>{"Alpha", "Beta"}},
        {"yaml", kTwoPropellants, std::vector<std::string>{"Alpha", "Beta"}},
        {"ric", kMotor, std::vector<std::string>{"KNSB"}},
        {"bsx", bsx, std::vector<std::string>{"KNSB & friends"}},
        {"xml", bsx, std::vector<std::string>{"KNSB & friends"}},
        {"yaml", library(" []"), std::vector<std::string>{}},
        {"yml", kMotor,
         "This is an openMotor motor file, not a propellant library. Import it as a motor, or take its propellant "
         "from there."},
        {"ric", kTwoPropellants,
         "This is openMotor's propellant library, not a motor file. Import it as propellants instead."},
        {"yml", library(R"(
- {name: Alpha, density: 1800, a: 1.0e-05, n: 0.3, k: 1.2, m: 25, t: 2000}
- {name: Beta, a: 2.0e-05, n: 0.4, k: 1.25, m: 24, t: 2100})"),
         "Propellant \"Beta\" in the openMotor file has no usable density."},
        {"yml", "data: [unclosed", not_library},
        {"yml", "type: 2\n", not_library},
        {"yml", "data: {name: Alpha}\n", not_library},
        {"yml", "--- {data: []}\n--- {data: []}\n", not_library},
        {"ric", "data: {grains: []}\n", "The openMotor motor has no propellant chosen."},
        {"ric", "data: {propellant: KNSB}\n", "The openMotor motor has no propellant chosen."},
        {"ric", "not: [a motor", "This is not an openMotor motor file."},
        {"xml", "<Motor/>", "The file has no BurnSim propellants in it."},
        {"txt", kTwoPropellants, unreadable},
        {"", kTwoPropellants, unreadable},
        {"YAML", kTwoPropellants, unreadable},
        {"bkprop", "{}", unreadable},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, with at most 60 characters of its text so that a
        // whole fixture is not printed.
        SCOPED_TRACE("kind \"" + c.kind + "\": " + c.text.substr(0, 60));
        auto read = import_propellant_file(c.kind, c.text);
        if (const auto* names = std::get_if<std::vector<std::string>>(&c.expected)) {
            // Must hold before *read is used. A failed ASSERT leaves the whole test, so later rows
            // do not run.
            ASSERT_TRUE(read.ok()) << read.error();
            std::vector<std::string> got;
            for (const Propellant& p : *read) got.push_back(p.name);
            EXPECT_EQ(got, *names);
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error(), std::get<std::string>(c.expected));
        }
    }
}

// Checks what holds for every entry first, then the exact numbers of one entry.
TEST(PropellantImport, OpenMotorsOwnLibraryReadsEveryPropellant) {
    auto read = import_propellant_file("yaml", testing::interop_fixture_text("openmotor_propellants.yaml"));
    ASSERT_TRUE(read.ok()) << read.error();
    std::vector<std::string> names;
    for (const Propellant& p : *read) {
        names.push_back(p.name);
        EXPECT_EQ(p.source, "openMotor");
        EXPECT_EQ(p.cstar_efficiency, 1.0);
        EXPECT_FALSE(p.cstar.has_value());
        EXPECT_FALSE(p.tabs.empty());
        EXPECT_GT(p.density, 0.0);
        EXPECT_GT(p.gamma, 1.0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Cherry Limeade", "KNDX", "KNSB", "Blue Thunder", "White Lightning",
                                               "MIT - Ocean Water"}));
    // KNDX is second in the file. Its second tab has an exponent below zero, so a reader that
    // refused negative exponents would fail here.
    const Propellant& kndx = (*read)[1];
    // The index 4 used below needs all five tabs to be there.
    ASSERT_EQ(kndx.tabs.size(), 5u);
    // Compared exactly, with no tolerance: the values must come through without rounding.
    EXPECT_EQ(kndx.density, 1785.0);
    EXPECT_EQ(kndx.tabs[1].n, -0.009);
    EXPECT_EQ(kndx.tabs[1].min_pressure, 779135.0);
    EXPECT_EQ(kndx.tabs[4].max_pressure, 11204375.0);
    EXPECT_EQ(kndx.molar_mass, 42.39);
    EXPECT_EQ(kndx.chamber_t, 1710.0);
    EXPECT_EQ(kndx.notes, "");
}

}  // namespace
}  // namespace ketterly
