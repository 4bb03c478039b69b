#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/exact_remainder.hpp"
#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

// No fins is drawn as one fin.
uint32_t finocyl_fins(uint32_t count) { return count == 0 ? 1 : count; }

namespace {

// The angle folded into (-a/2, a/2] about the nearest fin.
double fold(double theta, double a) {
    double t = exact_remainder(theta, a);
    if (t < 0) t += a;
    if (t > a / 2.0) t -= a;
    return t;
}

double radius_at_folded(double rc, double half_tip, double half_width, double t) {
    double sn, cs;
    ::sincos(t, &sn, &cs);
    if (cs <= 0) return rc;
    const double d_tip = half_tip / cs;
    const double st = std::fabs(sn);  // sin |t|: the sine is odd to the last bit
    const double d_side = st > 1e-15 ? half_width / st : std::numeric_limits<double>::infinity();
    // A NaN term gives way to the other.
    const double m = std::isnan(d_side) || d_tip < d_side ? d_tip : d_side;
    if (std::isnan(m)) return rc;
    if (std::isnan(rc)) return m;
    return std::max(rc, m);
}

}  // namespace

double finocyl_radius(const SectionShape& s, double theta) {
    const double a = 2.0 * std::numbers::pi / finocyl_fins(s.count);
    return radius_at_folded(s.core_d / 2.0, s.tip_d / 2.0, s.width / 2.0, fold(theta, a));
}

FinocylOutline::FinocylOutline(const SectionShape& s)
    : sector(2.0 * std::numbers::pi / finocyl_fins(s.count)),
      half_sector(sector / 2.0),
      fold_limit(1048576.0 * sector),
      rc(s.core_d / 2.0),
      half_tip(s.tip_d / 2.0),
      half_width(s.width / 2.0),
      core_from(std::numeric_limits<double>::infinity()),
      side_above(std::numeric_limits<double>::infinity()) {
    const bool sound = std::isfinite(rc) && rc > 0.0 && std::isfinite(half_tip) && half_tip > rc &&
                       std::isfinite(half_width) && half_width > 0.0;
    if (!sound) return;
    // The sides lie inside the bore where sin |t| > half_width / rc.
    const double c = half_width / rc * (1.0 + 1e-9);
    if (c < 0.999) core_from = std::asin(c) * (1.0 + 1e-9);
    // The tip and the sides meet at the fin's corner, tan |t| = half_width / half_tip.
    const double corner = std::atan(half_width / half_tip);
    if (corner > 1e-6) {
        tip_below = corner * (1.0 - 1e-9);
        side_above = corner * (1.0 + 1e-9);
    }
}

double FinocylOutline::radius(double theta) const {
    double t = exact_remainder_below(theta, sector, fold_limit);
    if (t < 0) t += sector;
    if (t > sector / 2.0) t -= sector;
    return radius_folded(t);
}

// The true quotient never falls as the angle rises, so equal quotients at
// both ends hold for every angle between. With n·sector = hi + lo exactly
// (the product's rounding error is representable), phi − hi is exact by
// Sterbenz's lemma (phi lies within [n, n + 1) sectors, hi near n of them),
// and subtracting lo rounds the exact remainder, a representable number, to
// itself.
bool FinocylOutline::one_sector(double lo, double hi, double& n_hi, double& n_lo) const {
    const double n = exact_quotient_below(lo, sector, fold_limit);
    if (!(n == exact_quotient_below(hi, sector, fold_limit))) return false;
    n_hi = n * sector;
    n_lo = std::fma(n, sector, -n_hi);
    return true;
}

double FinocylOutline::radius_folded(double t) const {
    const double at = std::fabs(t);
    if (at >= core_from) return rc;
    if (at < tip_below) return half_tip / std::cos(t);
    // Below 1.5 rad the cosine is positive, so the tip's term exists and loses.
    if (at > side_above && at < 1.5) return std::max(rc, half_width / std::fabs(std::sin(t)));
    return radius_at_folded(rc, half_tip, half_width, t);
}

// Midpoint rule in polar form; the step count fixes the accuracy.
double finocyl_port_area(const SectionShape& s) {
    constexpr int steps = 8192;
    const double dt = 2.0 * std::numbers::pi / steps;
    const FinocylOutline outline(s);
    double sum = 0.0;
    for (int k = 0; k < steps; ++k) {
        const double r = outline.radius((k + 0.5) * dt);
        sum += r * r;
    }
    return 0.5 * dt * sum;
}

Finding check_finocyl(const SectionShape& s, double od) {
    if (!finite_positive(s.core_d)) return core_diameter_message("Finocyl");
    if (s.count == 0) return "Finocyl section: use at least 1 fin.";
    if (s.count > kMostPointsOrFins)
        return "Finocyl section: use at most " + std::to_string(kMostPointsOrFins) + " fins.";
    if (!(s.width > 0.0)) return "Finocyl section: the fin width must be above zero.";
    if (s.width >= s.core_d) return "Finocyl section: the fins must be narrower than the core diameter.";
    if (s.core_d >= s.tip_d) return "Finocyl section: the fin tip diameter must be larger than the core diameter.";
    if (s.count >= 2 && s.width / 2.0 >= std::sin(std::numbers::pi / s.count) * s.core_d / 2.0)
        return "Finocyl section: the fins are so wide they touch each other at the core.";
    const double corner = std::sqrt((s.width / 2.0) * (s.width / 2.0) + (s.tip_d / 2.0) * (s.tip_d / 2.0));
    if (std::fmax(s.core_d / 2.0, corner) >= 0.999 * (od / 2.0)) return reaches_outside_message("Finocyl");
    return std::nullopt;
}

}  // namespace ketterly::shape_parts
