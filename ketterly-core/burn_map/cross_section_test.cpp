/*
 * Checks the plane field and its JSON command on small hand-built grains: grid clamping, the order
 * of refusals, distances against the exact round bore, and clamping of the plane along the axis.
 * Expected values come from geometry, with cell centres recomputed here by the same half-cell
 * offset as the field uses.
 */
#include "burn_map/cross_section.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

// One section spans the whole length and has no end dimensions, so the bore is the same in each
// plane.
Grain round_grain(double od, double length, double core_d) {
    return {od, length, false, false, {{length, CoreShape::round, 0, {core_d}, std::nullopt}}};
}

Motor motor_of(std::vector<Grain> grains) {
    Motor m;
    m.grains = std::move(grains);
    return m;
}

TEST(CrossSection, GridSizeIsClamped) {
    const Motor m = motor_of({round_grain(0.05, 0.1, 0.02)});
    const struct {
        uint64_t asked, used;
    } cases[] = {{0, 32}, {1, 32}, {31, 32}, {64, 64}, {1000, 400}};
    for (const auto& c : cases) {
        auto text = cross_section_command(m, 0, 0.05, c.asked);
        ASSERT_TRUE(text.ok()) << text.error();
        auto v = parse_json(*text);
        ASSERT_TRUE(v.ok());
        EXPECT_EQ((*v)["n"], c.used) << c.asked;
        EXPECT_EQ((*v)["cells"].size(), c.used * c.used);
        EXPECT_TRUE((*v)["cells"][0].is_null());  // a corner lies outside the grain
    }
}

TEST(CrossSection, NoSuchGrainBeforeValidation) {
    // The negative diameter makes each grain invalid, so index 5 shows that the range check comes
    // first, and index 1 that validation then refuses with another message.
    Grain broken = round_grain(-1, 0.1, 0.02);
    const Motor m = motor_of({broken, broken, broken});
    auto r = cross_section_command(m, 5, 0.0, 32);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "No such grain.");
    auto v = cross_section_command(m, 1, 0.0, 32);
    ASSERT_FALSE(v.ok());
    EXPECT_NE(v.error(), "No such grain.");
}

TEST(CrossSection, RoundBoreDistancesAndSolidPlane) {
    const double od = 0.05, core = 0.02;
    const size_t n = 64;
    const double h = od / n;
    const std::vector<float> f = cross_section_field(round_grain(od, 0.1, core), 0.05, n);
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < n; ++i) {
            const double x = (i + 0.5) * h - od / 2, y = (j + 0.5) * h - od / 2, rho = std::hypot(x, y);
            const float v = f[i + n * j];
            if (rho >= od / 2 || rho < core / 2) {
                EXPECT_TRUE(std::isnan(v)) << i << "," << j;
                continue;
            }
            EXPECT_GE(v, 0.0f);
            // Port cells approximate the circle in steps, so the distance may miss the true one by
            // a fraction of a cell.
            EXPECT_NEAR(v, rho - core / 2, 0.75 * h) << i << "," << j;
        }
    Grain solid{od, 0.1, false, false, {{0.1, CoreShape::solid, 0, {0.0}, std::nullopt}}};
    const std::vector<float> s = cross_section_field(solid, 0.05, 32);
    // With no port in the plane the cell keeps 1e10, whose root is 100000, less half a cell.
    EXPECT_FLOAT_EQ(s[16 + 32 * 16], static_cast<float>(std::sqrt(1e10) - od / 32 / 2));
}

TEST(CrossSection, PlaneIsClampedAndInterpolated) {
    Grain g{0.05, 0.1, false, false, {{0.1, CoreShape::round, 0, {0.01}, Dims{0.03}}}};
    // With h = 0.001 the cell's centre is at (0.0005, 0.0005), inside even the narrowest bore,
    // 0.01 across.
    const size_t n = 50, centre = 25 + 50 * 25;  // just off the axis
    auto port = [&](double z) { return std::isnan(cross_section_field(g, z, n)[centre]); };
    const std::vector<float> head = cross_section_field(g, -5.0, n), tail = cross_section_field(g, 9.0, n);
    const std::vector<float> at_zero = cross_section_field(g, 0.0, n);
    // Compared as bytes because NaN cells never compare equal as floats.
    EXPECT_EQ(std::memcmp(head.data(), at_zero.data(), head.size() * sizeof(float)), 0);
    EXPECT_TRUE(port(0.05));
    // The count takes in outside cells too, but these are the same in both planes, so the
    // difference is port alone.
    size_t nulls_head = 0, nulls_tail = 0;
    for (float v : head) nulls_head += std::isnan(v);
    for (float v : tail) nulls_tail += std::isnan(v);
    EXPECT_GT(nulls_tail, nulls_head);  // the bore widens toward the nozzle end
}

// Cells are single-precision: each is written with the fewest digits that
// read back to the same float, not with the digits of its double.
TEST(CrossSection, CellNumbersAreShortestFloats) {
    EXPECT_EQ(format_json_number_f32(0.1f), "0.1");
    EXPECT_EQ(format_json_number_f32(0.0123f), "0.0123");
    EXPECT_EQ(format_json_number_f32(1.5e-7f), "1.5e-7");
    EXPECT_EQ(format_json_number_f32(99999.99f), "99999.99");
    EXPECT_EQ(format_json_number_f32(std::nanf("")), "null");
}

}  // namespace
}  // namespace ketterly
