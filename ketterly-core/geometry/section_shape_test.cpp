#include "geometry/section_shape.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>
#include <numbers>

namespace ketterly {
namespace {

constexpr double kPi = std::numbers::pi;

SectionShape shape(CoreShape kind, double core_d, double tip_d = 0, double width = 0, double offset = 0,
                   uint32_t count = 0, double od = 0.1) {
    return {core_d, tip_d, width, offset, od, count, kind};
}

TEST(CoreGeometry, StarRadiusPeriodicAndSymmetric) {
    const SectionShape s = shape(CoreShape::star, 0.02, 0.05, 0, 0, 5);
    const double a = 2 * kPi / 5;
    EXPECT_NEAR(core_radius_at_angle(s, 0.0), 0.025, 1e-15);
    EXPECT_NEAR(core_radius_at_angle(s, a / 2), 0.01, 1e-15);
    for (double t : {0.1, 0.3, 0.55})
        EXPECT_NEAR(core_radius_at_angle(s, t), core_radius_at_angle(s, t + a), 1e-14);
    for (double t : {0.1, 0.3})
        EXPECT_NEAR(core_radius_at_angle(s, t), core_radius_at_angle(s, a - t), 1e-14);
}

// The boundary search against the exact distance to a star's straight edges
// and corners, on both halves of a sector, below the x axis, off the plane,
// and with a search window wide enough to need the library sine.
TEST(CoreGeometry, BoundarySearchFindsTheNearestOutlinePoint) {
    const SectionShape s = shape(CoreShape::star, 0.02, 0.05, 0, 0, 5);
    const double h = kPi / 5;
    const double tip[2] = {0.025, 0.0}, valley[2] = {0.01 * std::cos(h), 0.01 * std::sin(h)};
    const double ex = valley[0] - tip[0], ey = valley[1] - tip[1], len = std::hypot(ex, ey);
    const double nx = ey / len, ny = -ex / len;  // outward, into the propellant
    const double mid[2] = {(tip[0] + valley[0]) / 2, (tip[1] + valley[1]) / 2};
    struct Case {
        const char* what;
        double x, y, dz, w, expected;
        double theta;  // polar angle of the nearest outline point, as a nearest source cell gives it
    };
    const double off = 0.003, at_mid = std::atan2(mid[1], mid[0]);
    const Case cases[] = {
        {"edge, rising half", mid[0] + off * nx, mid[1] + off * ny, 0.0, 0.1, off, at_mid},
        {"edge, mirrored below the axis", mid[0] + off * nx, -(mid[1] + off * ny), 0.0, 0.1, off, -at_mid},
        {"edge, one slice away", mid[0] + off * nx, mid[1] + off * ny, 0.004, 0.1, std::hypot(off, 0.004), at_mid},
        {"edge, wide window", mid[0] + off * nx, mid[1] + off * ny, 0.0, 1.2, off, at_mid + 0.5},
        {"tip corner", 0.029, 0.0, 0.0, 0.1, 0.004, 0.0},
        {"falling half of the next sector", (mid[0] + off * nx) * std::cos(2 * h) + (mid[1] + off * ny) * std::sin(2 * h),
         (mid[0] + off * nx) * std::sin(2 * h) - (mid[1] + off * ny) * std::cos(2 * h), 0.0, 0.1, off, 2 * h - at_mid},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(section_boundary_distance(s, c.x, c.y, c.dz, c.theta, c.w), c.expected, 1e-8) << c.what;
    }
    const SectionShape round = shape(CoreShape::round, 0.03);
    EXPECT_NEAR(section_boundary_distance(round, 0.0, -0.02, 0.0, -kPi / 2, 0.2), 0.005, 1e-12);
}

// Searches refined side by side give each search's own bits: round cores of
// several sizes mixed with a star, a finocyl and a moon in one list, points
// on both sides of the outline, off the plane, and near the axis, where the
// window is too wide for the series and the search runs alone.
TEST(CoreGeometry, SearchesRefinedTogetherKeepTheirBits) {
    const SectionShape shapes[] = {shape(CoreShape::round, 0.0279), shape(CoreShape::round, 0.0381),
                                   shape(CoreShape::star, 0.02, 0.05, 0, 0, 5),
                                   shape(CoreShape::finocyl, 0.038, 0.06, 0.006, 0, 6),
                                   shape(CoreShape::moon, 0.02, 0, 0, 0.01), shape(CoreShape::round, 0.0302)};
    std::vector<OutlinePlan> plans;
    for (const SectionShape& s : shapes) plans.push_back(outline_plan(s));
    const double h = 0.0015;
    std::vector<BoundarySearch> searches;
    std::vector<double> alone;
    size_t n = 0;
    for (double y = h / 2; y < 0.04; y += 2.7 * h)
        for (double x = -0.04 + h / 2; x < 0.04; x += 1.3 * h) {
            const size_t which = (n * 7 + n / 5) % std::size(shapes);
            const SectionShape& s = shapes[which];
            const double dz = (n % 3 == 0) ? 0.0 : 0.001 * static_cast<double>(n % 5);
            const double theta = std::atan2(y, x), rs = std::hypot(x, y);
            const double w = std::min(3.0 * h / std::max(rs, h), kPi);
            const BoundaryScan scan = boundary_scan(s, theta, w);
            searches.push_back(begin_boundary_search(s, plans[which], scan, x, y, dz));
            alone.push_back(section_boundary_distance(s, scan, x, y, dz));
            ++n;
        }
    ASSERT_GT(searches.size(), 400u);
    std::vector<double> together(searches.size());
    boundary_search_distances(searches.data(), searches.size(), together.data());
    for (size_t i = 0; i < searches.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(together[i]), std::bit_cast<uint64_t>(alone[i]))
            << i << ": " << together[i] << " against " << alone[i];
    // The round searches found their outline: a point at the distance.
    const BoundaryScan scan = boundary_scan(shapes[1], 0.7, 0.1);
    const BoundarySearch far = begin_boundary_search(shapes[1], plans[1], scan, 0.03 * std::cos(0.7), 0.03 * std::sin(0.7), 0.0);
    double d[5];
    const BoundarySearch five[5] = {far, far, far, far, far};
    boundary_search_distances(five, 5, d);
    for (double x : d) EXPECT_NEAR(x, 0.03 - 0.0381 / 2, 1e-12);
}

// Round searches refined side by side skip the distances of a step whose
// comparison rounding cannot turn; their bits must stay those of the search
// alone wherever the comparisons come close: points a hair off the outline,
// near the axis, far outside the core or far off its plane, all round the
// circle, on cores from a fifth of a millimetre to half a metre.
TEST(CoreGeometry, RoundSearchesKeepTheirBitsWhereverTheirStepsTie) {
    struct Case {
        const char* name;
        double core_d;
        double from, to;  // the points' distances from the axis, in core radii
        double dz;        // m
    };
    const Case cases[] = {
        {"a hair outside the outline", 0.03, 1.0 + 1e-12, 1.0 + 1e-9, 0.0},
        {"a hair inside the outline", 0.03, 1.0 - 1e-9, 1.0 - 1e-12, 0.0},
        {"near the axis", 0.03, 1e-7, 1e-5, 0.0},
        {"inside the port, off the plane", 0.03, 0.3, 0.95, 0.004},
        {"far outside the core", 0.02, 2.0, 5.0, 0.0},
        {"a tiny core, far off the plane", 2e-4, 1.0, 3.0, 1e-3},
        {"a large core, far off the plane", 0.5, 0.9, 1.3, 2.0},
    };
    for (const Case& c : cases) {
        const SectionShape s = shape(CoreShape::round, c.core_d, 0, 0, 0, 0, 4.0 * c.core_d);
        const OutlinePlan plan = outline_plan(s);
        const double r = c.core_d / 2.0, h = c.core_d / 20.0;
        std::vector<BoundarySearch> searches;
        std::vector<double> alone;
        const int n = 600;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * kPi * (k + 0.5) / n - kPi;
            const double rs = r * (c.from + (c.to - c.from) * ((k * 37) % n) / n);
            const double x = rs * std::cos(a), y = rs * std::sin(a);
            // A source cell's angle, a little off the point's own.
            const double w = std::min(3.0 * h / std::max(rs, h), kPi);
            const double theta = a + 0.1 * ((k % 7) - 3) * w;
            const BoundaryScan scan = boundary_scan(s, theta, w);
            searches.push_back(begin_boundary_search(s, plan, scan, x, y, k % 2 ? c.dz : 0.0));
            alone.push_back(section_boundary_distance(s, scan, x, y, k % 2 ? c.dz : 0.0));
        }
        std::vector<double> together(searches.size());
        boundary_search_distances(searches.data(), searches.size(), together.data());
        for (size_t i = 0; i < searches.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(together[i]), std::bit_cast<uint64_t>(alone[i]))
                << c.name << ", point " << i << ": " << together[i] << " against " << alone[i];
    }
}

TEST(CoreGeometry, FewStarPointsDrawnAsTwoAndNoFinsAsOne) {
    for (uint32_t n : {0u, 1u, 2u}) {
        const SectionShape s = shape(CoreShape::star, 0.02, 0.05, 0, 0, n);
        EXPECT_NEAR(core_radius_at_angle(s, kPi), 0.025, 1e-15) << n;  // second point on -x
        EXPECT_NEAR(port_area(s), 2 * std::sin(kPi / 2) * 0.025 * 0.01, 1e-15);
    }
    const SectionShape fin = shape(CoreShape::finocyl, 0.02, 0.06, 0.004, 0, 0);
    EXPECT_NEAR(core_radius_at_angle(fin, 0.0), 0.03, 1e-15);  // the one fin on +x
    EXPECT_NEAR(core_radius_at_angle(fin, kPi), 0.01, 1e-15);
    EXPECT_NEAR(core_radius_at_angle(fin, 2.0), 0.01, 1e-15);  // cos θ' <= 0
}

TEST(CoreGeometry, RaysOfDGrainCSlotAndMoon) {
    const double r = 0.05;
    const SectionShape d = shape(CoreShape::d_grain, 0, 0, 0, 0.02);
    EXPECT_NEAR(core_radius_at_angle(d, 0.0), 0.02, 1e-15);
    EXPECT_EQ(core_radius_at_angle(d, kPi / 2), r);
    EXPECT_EQ(core_radius_at_angle(d, 2.5), r);
    const SectionShape dn = shape(CoreShape::d_grain, 0, 0, 0, -0.02);
    EXPECT_EQ(core_radius_at_angle(dn, 0.0), r);
    EXPECT_NEAR(core_radius_at_angle(dn, kPi), 0.02, 1e-15);
    EXPECT_EQ(core_radius_at_angle(shape(CoreShape::c_slot, 0, 0, 0.01, 0.02), kPi / 2), r);
    EXPECT_NEAR(core_radius_at_angle(shape(CoreShape::c_slot, 0, 0, 0.01, -0.02), kPi / 2), 0.005, 1e-15);
    const SectionShape moon = shape(CoreShape::moon, 0.03, 0, 0, 0.0);
    for (double t : {0.0, 1.0, 4.0}) EXPECT_NEAR(core_radius_at_angle(moon, t), 0.015, 1e-15);
    EXPECT_NEAR(port_area(moon), kPi * 0.015 * 0.015, 1e-15);
}

TEST(CoreGeometry, DGrainPortAreaLimits) {
    EXPECT_NEAR(port_area(shape(CoreShape::d_grain, 0, 0, 0, 0.05)), 0.0, 1e-18);
    EXPECT_NEAR(port_area(shape(CoreShape::d_grain, 0, 0, 0, 0.09)), 0.0, 1e-18);
    EXPECT_NEAR(port_area(shape(CoreShape::d_grain, 0, 0, 0, -0.05)), kPi * 0.0025, 1e-15);
    EXPECT_NEAR(port_area(shape(CoreShape::d_grain, 0, 0, 0, 0.0)), kPi * 0.0025 / 2, 1e-15);
}

TEST(CoreGeometry, LocateSectionBoundaries) {
    Grain g{0.1, 0.3, false, false, {}};
    g.sections.push_back({0.1, CoreShape::round, 0, {0.02}, std::nullopt});
    g.sections.push_back({0.2, CoreShape::round, 0, {0.03}, std::nullopt});
    auto [i, t] = locate_section(g, 0.1);
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(t, 0.0);
    std::tie(i, t) = locate_section(g, 5.0);
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(t, 1.0);
    std::tie(i, t) = locate_section(g, 0.2);
    EXPECT_EQ(i, 1u);
    EXPECT_NEAR(t, 0.5, 1e-12);
}

TEST(CoreGeometry, BurnSurfaceAndVolumeOfSteppedGrain) {
    // Inhibited faces: walls plus the step face; a solid section adds no wall.
    Grain g{0.1, 0.3, true, true, {}};
    g.sections.push_back({0.1, CoreShape::round, 0, {0.02}, std::nullopt});
    g.sections.push_back({0.1, CoreShape::round, 0, {0.04}, std::nullopt});
    g.sections.push_back({0.1, CoreShape::solid, 0, {0.0}, std::nullopt});
    const double a1 = kPi * 0.01 * 0.01, a2 = kPi * 0.02 * 0.02;
    EXPECT_NEAR(grain_burn_surface(g), kPi * 0.02 * 0.1 + kPi * 0.04 * 0.1 + (a2 - a1) + a2, 1e-12);
    EXPECT_NEAR(grain_propellant_volume(g), 0.3 * kPi * 0.0025 - (a1 + a2) * 0.1, 1e-12);
    g.inhibit_top = false;  // the head face adds the annulus
    EXPECT_NEAR(grain_burn_surface(g), kPi * 0.02 * 0.1 + kPi * 0.04 * 0.1 + (a2 - a1) + a2 + kPi * 0.0025 - a1,
                1e-12);
}

TEST(CoreGeometry, TaperedWallsMatchClosedForms) {
    // A tapered moon without offset is a frustum; the triangulated wall must agree.
    Grain g{0.1, 0.2, true, true, {}};
    g.sections.push_back({0.2, CoreShape::moon, 0, {0.02}, Dims{0.04}});
    const double frustum = kPi * (0.01 + 0.02) * std::sqrt(0.04 + 0.0001);
    EXPECT_NEAR(grain_burn_surface(g), frustum, frustum * 1e-4);
    g.sections[0].kind = CoreShape::round;
    EXPECT_NEAR(grain_burn_surface(g), frustum, 1e-15);
    // Simpson's rule integrates the quadratic port area of a cone exactly.
    const double cone = kPi / 3 * 0.2 * (0.01 * 0.01 + 0.01 * 0.02 + 0.02 * 0.02);
    EXPECT_NEAR(grain_propellant_volume(g), 0.2 * kPi * 0.0025 - cone, 1e-15);
}

TEST(CoreGeometry, StarPerimeterIsPolygonOfSides) {
    // Each of the 2n star sides runs from the tip to a valley point.
    const SectionShape s = shape(CoreShape::star, 0.02, 0.05, 0, 0, 6);
    const double h = kPi / 6;
    const double side = std::hypot(0.025 - 0.01 * std::cos(h), 0.01 * std::sin(h));
    EXPECT_NEAR(core_perimeter(s), 12 * side, 12 * side * 1e-3);  // chords clip the corners
}

}  // namespace
}  // namespace ketterly
