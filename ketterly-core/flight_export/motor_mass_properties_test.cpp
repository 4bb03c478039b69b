/*
 * Checks the thinning, the mass curve and the case's centre of mass against figures that can be
 * worked by hand. Small builders make evenly burning steps, evenly burning mass points and a bare
 * case, and each block then changes the one or two inputs that lead to a different outcome. The
 * same masses, 1.2 kg of hardware and 0.8 kg of propellant, run through most of the numbers.
 */
#include "flight_export/motor_mass_properties.hpp"

#include <gtest/gtest.h>

namespace ketterly {
namespace {

TEST(DownsampleIndices, AtMostAHundredFirstAndLastAlways) {
    struct Case {
        size_t n, kept, step;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {100, 100, 1}, {101, 51, 2}, {151, 76, 2}, {200, 68, 3}};
    for (const Case& c : cases) {
        const std::vector<size_t> kept = downsample_indices(c.n);
        ASSERT_EQ(kept.size(), c.kept) << c.n;
        // An empty result has no front or back to look at.
        if (c.n == 0) continue;
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), c.n - 1) << c.n;
        if (c.kept > 2) EXPECT_EQ(kept[1], c.step) << c.n;
    }
    const std::vector<size_t> two_hundred = downsample_indices(200);
    // The last multiple of 3 is 198, so the final gap is a short one, from 198 to 199.
    EXPECT_EQ(two_hundred[two_hundred.size() - 2], 198u);
}

// Step times are the middles and the propellant is what remains at the end of the step, as
// motor_mass_history expects. The last step therefore holds none.
std::vector<SimStep> steps(size_t n, double dt, double propellant) {
    std::vector<SimStep> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back({.t = (i + 0.5) * dt, .dt = dt, .prop_mass = propellant * (1.0 - (i + 1.0) / n)});
    return out;
}

TEST(MotorMassHistory, FromLoadedToBurnoutThinned) {
    // 150 steps: 151 points, every second kept, 76 in all.
    const History h = motor_mass_history(2.0, 0.8, steps(150, 0.01, 0.8));
    ASSERT_EQ(h.size(), 76u);
    EXPECT_EQ(h.front(), (HistoryPoint{0.0, 2.0}));
    EXPECT_NEAR(h.back().first, 1.5, 1e-12);  // the end of the last step
    EXPECT_EQ(h.back().second, 1.2);
    EXPECT_NEAR(h[1].second, 1.2 + 0.8 * (1.0 - 2.0 / 150), 1e-12);  // the end of the second step
    // Ninety-nine steps and the ignition point make exactly 100, the largest history kept whole.
    EXPECT_EQ(motor_mass_history(2.0, 0.8, steps(99, 0.01, 0.8)).size(), 100u);
    // Propellant beyond the load is held at the loaded mass.
    std::vector<SimStep> over = steps(3, 0.1, 0.8);
    // Burnout plus this would be 1.2 + 5.0 = 6.2 kg, well above the 2.0 kg loaded.
    over[0].prop_mass = 5.0;
    EXPECT_EQ(motor_mass_history(2.0, 0.8, over)[1].second, 2.0);
}

// No case or grain lengths are set, so the grains cannot be placed until a test adds them.
CaseDesign tube(std::optional<double> hardware_cg, std::optional<double> overhang) {
    CaseDesign c;
    c.case_ref = {"wcc_0123456789abcdef01234567", 2, "Tube"};
    c.interface.hardware_mass = 1.2;
    c.interface.hardware_cg_from_aft = hardware_cg;
    c.interface.aft_overhang = overhang;
    return c;
}

// Propellant of 0.8 kg at the middle of a 0.2 m stack, burning away evenly.
std::vector<MassPoint> burning(size_t n) {
    // At least two points are needed, since the share burnt is divided by n - 1.
    std::vector<MassPoint> out;
    for (size_t i = 0; i < n; ++i) out.push_back({0.01 * i, 0.8 * (1.0 - double(i) / (n - 1)), 0.1});
    return out;
}

TEST(CaseMassProperties, HardwareFiguresAndTheCentreOfMass) {
    const std::string no_lengths =
        "The centre of mass through the burn was left out: Wendle's case does not give the lengths needed to place "
        "the grains. Skarrow will put the motor's centre of mass at half its length.";
    {
        SCOPED_TRACE("hardware centre of mass beyond the motor");
        // The overhang decides this one: 0.40 m alone would fit in 0.41 m, but 0.02 + 0.40 = 0.42
        // m does not. The mass does not depend on the position, so it must survive.
        const CaseMassProperties p = case_mass_properties(tube(0.40, 0.02), 0.41, 1.2, 0.2, burning(5));
        EXPECT_EQ(p.advisories, (std::vector<std::string>{
                                    "The case's hardware centre of mass is outside the 410 mm motor length written, so "
                                    "it was left out. Check the motor length."}));
        EXPECT_TRUE(p.case_object["hardware_cg_from_aft_m"].is_null());
        EXPECT_EQ(p.case_object["hardware_mass_kg"], 1.2);
        EXPECT_FALSE(p.cg_history);
        // The same case in imperial units changes nothing but the length in the sentence, 0.41 /
        // 0.0254 = 16.14 in.
        const CaseMassProperties inches =
            case_mass_properties(tube(0.40, 0.02), 0.41, 1.2, 0.2, burning(5), UnitSystem::imperial);
        EXPECT_EQ(inches.advisories, (std::vector<std::string>{
                                         "The case's hardware centre of mass is outside the 16.14 in motor length "
                                         "written, so it was left out. Check the motor length."}));
    }
    {
        SCOPED_TRACE("no hardware centre of mass");
        const CaseMassProperties p = case_mass_properties(tube(std::nullopt, 0.02), 0.5, 1.2, 0.2, burning(5));
        ASSERT_EQ(p.advisories.size(), 1u);
        EXPECT_TRUE(p.advisories[0].starts_with("Tube has no hardware centre of mass"));
        EXPECT_FALSE(p.cg_history);
    }
    {
        SCOPED_TRACE("no lengths to place the grains");
        const CaseMassProperties p = case_mass_properties(tube(0.2, std::nullopt), 0.5, 1.2, 0.2, burning(5));
        // Comparing the whole list also proves that no second advisory joins this one.
        EXPECT_EQ(p.advisories, std::vector<std::string>{no_lengths});
    }
    {
        SCOPED_TRACE("grain space centred in the case");
        CaseDesign c = tube(0.2, 0.02);
        // Centring puts the grain space (0.5 - 0.4) / 2 = 0.05 m from the case's aft face. The
        // motor length passed, 0.52 m, is the case plus its overhang.
        c.interface.overall_length = 0.5;
        c.interface.grain_length = 0.4;
        const CaseMassProperties p = case_mass_properties(c, 0.52, 1.2, 0.2, burning(5));
        ASSERT_TRUE(p.cg_history) << (p.advisories.empty() ? "" : p.advisories[0]);
        EXPECT_TRUE(p.advisories.empty());
        ASSERT_EQ(p.notes.size(), 1u);
        EXPECT_TRUE(p.notes[0].find("taking the grain space as centred") != std::string::npos);
        EXPECT_NEAR(p.case_object["hardware_cg_from_aft_m"].get<double>(), 0.22, 1e-15);
        // At ignition: the propellant's middle sits 0.02 + 0.05 + 0.1 from the aft end.
        EXPECT_NEAR(p.cg_history->front().second, (0.8 * 0.17 + 1.2 * 0.22) / 2.0, 1e-12);
        EXPECT_NEAR(p.cg_history->back().second, 0.22, 1e-15);
    }
    {
        SCOPED_TRACE("a stack whose head end lies beyond the motor");
        CaseDesign c = tube(0.2, std::nullopt);
        // The stated position puts the stack's head end at 0.35 + 0.2 = 0.55 m, past the 0.5 m
        // motor, though the hardware itself fits.
        c.interface.grain_aft_from_exit = 0.35;
        const CaseMassProperties p = case_mass_properties(c, 0.5, 1.2, 0.2, burning(5));
        EXPECT_FALSE(p.cg_history);
        ASSERT_EQ(p.advisories.size(), 1u);
        EXPECT_TRUE(p.advisories[0].find("do not fit inside the case") != std::string::npos);
    }
    {
        SCOPED_TRACE("burnt out with no mass but the propellant");
        // The first point is propellant alone, at 0.1 + 0.2 - 0.1 = 0.2 m. At the last the total
        // mass is zero, so the hardware position must stand in for a division by zero.
        const History h = motor_cg(0.0, 0.3, 0.1, 0.2, burning(3));
        EXPECT_EQ(h.back().second, 0.3);
        EXPECT_NEAR(h.front().second, 0.2, 1e-12);
    }
}

}  // namespace
}  // namespace ketterly
