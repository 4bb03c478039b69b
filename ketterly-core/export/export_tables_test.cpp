/*
 * Holds both CSV tables to exact text. The burn table is compared whole, while core profiles are
 * split into fields by rows_of so that a test can look at chosen columns. The grains are built in
 * metres by the mesh test helpers, and the expectations are in the millimetres and inches of the
 * output. The final test covers the refusal of an overlong profile and the cap that holds when
 * nobody asks for that refusal.
 */
#include "export/export_tables.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "meshes/mesh_test_support.hpp"

namespace ketterly {
namespace {

using mesh_checks::section;

// Spelled out again rather than taken from the code, so a renamed or moved column fails the test.
const char* const kBurnHeader =
    "time_s,web_mm,pressure_psi,pressure_MPa,thrust_N,kn,mass_flow_kg_s,peak_flux_lb_in2s,peak_flux_kg_m2s,"
    "peak_flux_at_mm,port_to_throat\n";

// Skips the header and splits each line at its commas. There is no handling of quotes, which these
// tables do not write, and an empty last field would be lost.
std::vector<std::vector<std::string>> rows_of(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, ',');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

TEST(BurnDataCsv, ConvertsEachColumnToItsUnitAndDecimals) {
    // No steps still give a header line.
    EXPECT_EQ(burn_data_csv({}), kBurnHeader);
    SimStep a;
    a.t = 0.01234;
    a.web = 0.0012;
    // One standard atmosphere: 101325 / 6894.757 is 14.696, written 14.7 psi, and 0.101325 MPa is
    // cut to four decimals as 0.1013.
    a.pressure = 101325;
    a.thrust = 123.456;
    a.kn = 250.04;
    a.mass_flow = 0.123456;
    // Exactly one lb/(in²·s), so the imperial column must read 1.0000 and the metric one 703.1.
    a.max_flux = 703.0695796391593;
    a.max_flux_z = 0.0887;
    a.port_throat = 2.5;
    // Sets just two fields; the zeros expected elsewhere in its row rest on the defaults of
    // SimStep.
    SimStep b;
    b.pressure = 6894.757293168;
    // Too small to show in either flux column, yet both keep the minus sign: -0.0000 and -0.0.
    b.max_flux = -0.00001;
    EXPECT_EQ(burn_data_csv({a, b}), std::string(kBurnHeader) +
                                         "0.0123,1.200,14.7,0.1013,123.46,250.0,0.12346,1.0000,703.1,88.7,2.500\n"
                                         "0.0000,0.000,1.0,0.0069,0.00,0.0,0.00000,-0.0000,-0.0,0.0,0.000\n");
}

TEST(CoreProfileCsv, OneRowAMillimetreAndTwoAtEachSectionEnd) {
    const std::string csv = core_profile_csv({mesh_checks::grain({section(CoreShape::round, 0.1, {0.02, 0, 0, 0})})});
    EXPECT_TRUE(csv.starts_with("grain,z_from_head_mm,z_from_head_in,z_in_grain_mm,core_d_max_mm,core_d_min_mm,"
                                "core_d_max_in,core_d_min_in,shape\n"));
    const auto rows = rows_of(csv);
    // 100 spacings make 101 even stations. The section's end adds one 1e-9 m before it, while the
    // one on it coincides with the last even station and is dropped.
    ASSERT_EQ(rows.size(), 102u);
    for (size_t k = 0; k < rows.size(); ++k) {
        // The three position fields are compared with themselves, so this loop checks only the
        // grain number, diameters and shape; the positions are checked below.
        EXPECT_EQ(rows[k], (std::vector<std::string>{"1", rows[k][1], rows[k][2], rows[k][3], "20.000", "20.000",
                                                    "0.7874", "0.7874", "Round"}));
    }
    // Index 3 is the position within the grain in millimetres, index 2 the one from the head end
    // in inches.
    EXPECT_EQ(rows[1][3], "1.000");
    EXPECT_EQ(rows[100][3], "100.000");  // 1e-9 m before the end
    EXPECT_EQ(rows[101][3], "100.000");
    EXPECT_EQ(rows[101][2], "3.9370");

    // A length that is no whole number of millimetres: two spacings of 0.55 mm.
    const auto short_rows =
        rows_of(core_profile_csv({mesh_checks::grain({section(CoreShape::round, 0.0011, {0.02, 0, 0, 0})})}));
    std::vector<std::string> z;
    // 1.1 mm rounds up to two spacings; the repeated 1.100 is the station just before the end
    // followed by the end itself.
    for (const auto& r : short_rows) z.push_back(r[3]);
    EXPECT_EQ(z, (std::vector<std::string>{"0.000", "0.550", "1.100", "1.100"}));
}

TEST(CoreProfileCsv, EachShapeGivesItsLargestAndSmallestDiameter) {
    struct Case {
        const char* name;
        Section s;
        std::vector<std::string> diameters;  // max mm, min mm, max in, min in, shape
    };
    // Dims are given as core_d, tip_d, width, offset. The first moon has a 10 mm bore radius and a
    // 4 mm offset, so its radii are 14 and 6 mm and its diameters 28 and 12. The 54 mm of the D
    // grain and the C-slot is the outer diameter of the helper's grain, as both cores open to the
    // outside.
    const Case cases[] = {
        {"star", section(CoreShape::star, 0.002, {0.012, 0.03, 0, 0}, std::nullopt, 5),
         {"30.000", "12.000", "1.1811", "0.4724", "Star"}},
        {"finocyl", section(CoreShape::finocyl, 0.002, {0.016, 0.036, 0.006, 0}, std::nullopt, 6),
         {"36.497", "16.000", "1.4369", "0.6299", "Finocyl"}},
        {"moon", section(CoreShape::moon, 0.002, {0.02, 0, 0, 0.004}), {"28.000", "12.000", "1.1024", "0.4724", "Moon"}},
        {"moon off its own bore", section(CoreShape::moon, 0.002, {0.02, 0, 0, -0.012}),
         {"44.000", "0.000", "1.7323", "0.0000", "Moon"}},
        {"D grain", section(CoreShape::d_grain, 0.002, {0, 0, 0, -0.01}), {"54.000", "20.000", "2.1260", "0.7874", "D grain"}},
        {"C-slot", section(CoreShape::c_slot, 0.002, {0, 0, 0.006, -0.004}),
         {"54.000", "0.000", "2.1260", "0.0000", "C-slot"}},
        {"solid", section(CoreShape::solid, 0.002, {}), {"0.000", "0.000", "0.0000", "0.0000", "Solid"}},
    };
    for (const Case& c : cases) {
        const auto rows = rows_of(core_profile_csv({mesh_checks::grain({c.s})}));
        // Stops here on an empty table, since the next line reads the first row.
        ASSERT_FALSE(rows.empty()) << c.name;
        // Skips the grain number and the three positions. The first row lies at the head end, and
        // no case has a taper.
        EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 4, rows[0].end()), c.diameters) << c.name;
    }
}

TEST(CoreProfileCsv, SectionBoundariesTapersAndStackedGrains) {
    // Widens from 20 to 24 mm over 2 mm, then steps to a star. The 3 mm give four even stations
    // and each section end adds one just before it, hence six rows; the second grain, 1 mm long,
    // gives three.
    const Grain first = mesh_checks::grain({section(CoreShape::round, 0.002, {0.02, 0, 0, 0}, Dims{0.024, 0, 0, 0}),
                                            section(CoreShape::star, 0.001, {0.012, 0.03, 0, 0}, std::nullopt, 5)});
    const Grain second = mesh_checks::grain({section(CoreShape::round, 0.001, {0.01, 0, 0, 0})});
    const auto rows = rows_of(core_profile_csv({first, second}));
    std::vector<std::string> lines;
    // Keeps the grain, both positions in millimetres, the largest diameter and the shape.
    for (const auto& r : rows) lines.push_back(r[0] + " " + r[1] + " " + r[3] + " " + r[4] + " " + r[8]);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "1 0.000 0.000 20.000 Round",
                         "1 1.000 1.000 22.000 Round",  // the taper, halfway
                         "1 2.000 2.000 24.000 Round",  // 1e-9 m before the step
                         "1 2.000 2.000 30.000 Star",
                         "1 3.000 3.000 30.000 Star",
                         "1 3.000 3.000 30.000 Star",
                         "2 3.000 0.000 10.000 Round",  // the next grain starts where this one ends
                         "2 4.000 1.000 10.000 Round",
                         "2 4.000 1.000 10.000 Round",
                     }));
}

TEST(CoreProfileCsv, ATableOfAKilometreOfGrainIsRefusedBeforeItIsBuilt) {
    const Grain metre = mesh_checks::grain({section(CoreShape::round, 1.0, {0.02, 0, 0, 0})});
    // Its bound is 1000000 even spacings + 1 + 2 for the section, the 1000003 of the message.
    // Written regardless, it is held to 100000 spacings, which make 100001 stations, and the one
    // just before the end brings the rows to 100002.
    const Grain kilometre = mesh_checks::grain({section(CoreShape::round, 1000.0, {0.02, 0, 0, 0})});
    EXPECT_EQ(core_profile_too_long({metre}), std::nullopt);
    EXPECT_EQ(core_profile_too_long({kilometre}),
              "The core profile of this design would need 1000003 rows, about one for each millimetre of grain; "
              "Ketterly writes at most 100000 (a hundred metres of grain). Check the grain lengths.");
    // About 1e303 rows is still a finite double, so the message spells out the whole number; the
    // test asks only that there is a refusal.
    const Grain endless = mesh_checks::grain({section(CoreShape::round, 1e300, {0.02, 0, 0, 0})});
    EXPECT_TRUE(core_profile_too_long({endless}).has_value());
    // Unchecked, the table still stops at the limit rather than exhaust memory.
    EXPECT_EQ(rows_of(core_profile_csv({kilometre})).size(), 100002u);
}

}  // namespace
}  // namespace ketterly
