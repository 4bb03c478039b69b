#include "geometry/exact_remainder.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

#include "geometry/shape_parts.hpp"

namespace ketterly {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same bits, or both NaN.
bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

double ulps_away(double x, int k) {
    for (; k > 0; --k) x = std::nextafter(x, kInf);
    for (; k < 0; ++k) x = std::nextafter(x, -kInf);
    return x;
}

// The angles folded into a star's or finocyl's sector: every sector of 1 to
// 100 fins, the angles a few ulps either side of each multiple of it (where
// a quotient worked out by division is most often one off), and random ones.
TEST(ExactRemainder, MatchesTheLibraryOnSectorAngles) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> angle(-4.0 * kPi, 4.0 * kPi);
    int mismatches = 0;
    for (int n = 1; n <= 100; ++n) {
        const double a = 2.0 * kPi / n;
        for (int k = -2 * n - 1; k <= 2 * n + 1; ++k)
            for (int d = -6; d <= 6; ++d) {
                const double x = ulps_away(k * a, d);
                if (!same_bits(exact_remainder(x, a), std::fmod(x, a))) ++mismatches;
            }
        for (int i = 0; i < 2000; ++i) {
            const double x = angle(rng);
            if (!same_bits(exact_remainder(x, a), std::fmod(x, a))) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Signed zeros, tiny and huge quotients, and the values the library is left
// to: NaN, infinities, a zero or negative divisor, quotients beyond 2^20.
TEST(ExactRemainder, EdgeValuesMatchTheLibrary) {
    const double xs[] = {0.0,  -0.0, 1e-320, -1e-320, 3.0,   -3.0,  1e300, -1e300, 5e15,
                         kInf, -kInf, kNaN,  2.0,     -2.0,  1e-17, 7.0 * 1048576.0};
    const double ys[] = {1.0, 0.1, 2.0, 1e-300, 1e-320, 0.0, -0.0, -1.0, kInf, kNaN, 1e301, 7.0};
    for (double x : xs)
        for (double y : ys)
            EXPECT_TRUE(same_bits(exact_remainder(x, y), std::fmod(x, y))) << "x=" << x << " y=" << y;
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> exponent(-60, 60);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        const double x = std::ldexp(mantissa(rng), exponent(rng)) * (i % 2 ? 1.0 : -1.0);
        const double y = std::ldexp(mantissa(rng), exponent(rng));
        if (!same_bits(exact_remainder(x, y), std::fmod(x, y))) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

SectionShape finocyl(double core_d, double tip_d, double width, uint32_t fins) {
    return {core_d, tip_d, width, 0.0, 0.1, fins, CoreShape::finocyl};
}

// The finocyl ray written out in full: the library remainder and both the
// sine and the cosine at every angle.
double finocyl_ray(const SectionShape& s, double theta) {
    const double a = 2.0 * kPi / (s.count == 0 ? 1 : s.count);
    double t = std::fmod(theta, a);
    if (t < 0) t += a;
    if (t > a / 2.0) t -= a;
    const double rc = s.core_d / 2.0;
    const double cs = std::cos(t), st = std::fabs(std::sin(t));
    if (cs <= 0) return rc;
    const double d_tip = (s.tip_d / 2.0) / cs;
    const double d_side = st > 1e-15 ? (s.width / 2.0) / st : kInf;
    const double m = std::isnan(d_side) || d_tip < d_side ? d_tip : d_side;
    if (std::isnan(m)) return rc;
    if (std::isnan(rc)) return m;
    return std::max(rc, m);
}

// The prepared outline skips the sine or the cosine where the fin's tip, its
// sides or the bore must win: its rays keep every bit, densely around the
// circle and right at the angles where it changes its way of working.
TEST(FinocylOutline, RaysKeepEveryBit) {
    const SectionShape shapes[] = {
        finocyl(0.016, 0.036, 0.003, 6),    // the everyday six fins
        finocyl(0.02, 0.06, 0.004, 1),      // one fin: the sector is the whole turn
        finocyl(0.02, 0.06, 0.004, 2),      // two fins
        finocyl(0.05, 0.06, 0.0005, 100),   // many narrow fins
        finocyl(0.02, 0.03, 0.0199, 3),     // fins nearly as wide as the bore
        finocyl(0.02, 0.0201, 0.019, 4),    // tip barely beyond the bore
        finocyl(0.02, 0.06, 1e-9, 5),       // hair-thin fins
        finocyl(0.02, 0.01, 0.004, 6),      // tip inside the bore
        finocyl(0.02, 0.06, 0.0, 6),        // no width
        finocyl(kNaN, 0.06, 0.004, 6),      // NaN dimensions
        finocyl(0.02, kNaN, 0.004, 6),
        finocyl(0.02, 0.06, kNaN, 6),
        finocyl(0.02, kInf, 0.004, 6),
    };
    for (const SectionShape& s : shapes) {
        const shape_parts::FinocylOutline outline(s);
        int mismatches = 0;
        auto check = [&](double theta) {
            const double expected = finocyl_ray(s, theta);
            if (!same_bits(outline.radius(theta), expected)) ++mismatches;
            if (!same_bits(shape_parts::finocyl_radius(s, theta), expected)) ++mismatches;
        };
        for (int k = -20000; k <= 40000; ++k) check(k * (2.0 * kPi / 20000.0) + 1e-7);
        for (double bound : {outline.core_from, outline.tip_below, outline.side_above, 1.5})
            for (int sector = -2; sector <= 3; ++sector)
                for (double side : {1.0, -1.0})
                    for (int step = -40; step <= 40; ++step) {
                        const double t = side * bound * (1.0 + step * 1e-10) + sector * outline.sector;
                        check(t);
                        check(ulps_away(t, step % 5));
                    }
        EXPECT_EQ(mismatches, 0) << "core " << s.core_d << " tip " << s.tip_d << " width " << s.width << " fins "
                                 << s.count;
    }
    // The everyday shape does take the short ways.
    const shape_parts::FinocylOutline everyday(shapes[0]);
    EXPECT_GT(everyday.tip_below, 0.0);
    EXPECT_LT(everyday.side_above, everyday.core_from);
    EXPECT_LT(everyday.core_from, everyday.sector / 2.0);
}

// Angles from lo to hi that hold one whole number of sectors fold by two
// subtractions to the library's remainder, also right beside the multiples
// of the sector; an interval across a multiple is refused.
TEST(FinocylOutline, OneSectorFoldsLikeTheLibrary) {
    int mismatches = 0, accepted = 0, refused_across = 0;
    for (uint32_t fins : {1u, 2u, 6u, 7u, 100u}) {
        const shape_parts::FinocylOutline outline(finocyl(0.02, 0.06, 0.004, fins));
        const double a = outline.sector;
        for (int k = 0; k <= 3 * static_cast<int>(fins); ++k) {
            const double m = k * a;
            for (int d = 0; d <= 6; ++d) {
                const double lo = ulps_away(m, d), hi = ulps_away(m + a, -d - 1);
                double n_hi = 0.0, n_lo = 0.0;
                if (!outline.one_sector(lo, hi, n_hi, n_lo)) continue;
                ++accepted;
                for (int step = 0; step <= 200; ++step) {
                    const double phi = step == 200 ? hi : lo + (hi - lo) * (step / 200.0);
                    if (!same_bits((phi - n_hi) - n_lo, std::fmod(phi, a))) ++mismatches;
                }
                for (int e = -3; e <= 3; ++e) {
                    const double phi = ulps_away(lo, e < 0 ? 0 : e);
                    if (phi <= hi && !same_bits((phi - n_hi) - n_lo, std::fmod(phi, a))) ++mismatches;
                }
            }
            double n_hi = 0.0, n_lo = 0.0;
            if (k > 0 && !outline.one_sector(ulps_away(m, -2), ulps_away(m, 2), n_hi, n_lo)) ++refused_across;
        }
        double n_hi = 0.0, n_lo = 0.0;
        EXPECT_FALSE(outline.one_sector(-0.1, 0.1, n_hi, n_lo));
        EXPECT_FALSE(outline.one_sector(kNaN, 0.1, n_hi, n_lo));
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(accepted, 1000);
    EXPECT_EQ(refused_across, 3 + 6 + 18 + 21 + 300);
}

// The star's ray, written out with the library remainder, against the one
// folded without it, from the shape and from its prepared edge.
TEST(StarRay, KeepsEveryBit) {
    for (uint32_t points : {3u, 5u, 8u, 100u}) {
        const SectionShape s{0.012, 0.03, 0.0, 0.0, 0.054, points, CoreShape::star};
        const shape_parts::StarEdge edge = shape_parts::star_edge(s);
        const double a = edge.sector;
        int mismatches = 0;
        for (int k = -3 * static_cast<int>(points); k <= 3 * static_cast<int>(points); ++k)
            for (int step = -2000; step <= 2000; ++step) {
                const double theta = ulps_away(k * a / 2.0, step % 7) + step * (a / 4000.0);
                double t = std::fmod(theta, a);
                if (t < 0) t += a;
                if (t > a / 2.0) t = a - t;
                const double expected =
                    shape_parts::star_edge_distance(edge, edge.f * std::cos(t) - edge.e * std::sin(t));
                if (!same_bits(shape_parts::star_radius(edge, theta), expected)) ++mismatches;
                if (!same_bits(shape_parts::star_radius(s, theta), expected)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << points;
    }
}

}  // namespace
}  // namespace ketterly
