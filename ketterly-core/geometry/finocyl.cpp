#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

// No fins is drawn as one fin.
uint32_t finocyl_fins(uint32_t count) { return count == 0 ? 1 : count; }

double finocyl_radius(const SectionShape& s, double theta) {
    const double a = 2.0 * std::numbers::pi / finocyl_fins(s.count);
    double t = std::fmod(theta, a);
    if (t < 0) t += a;
    if (t > a / 2.0) t -= a;
    const double rc = s.core_d / 2.0;
    double sn, cs;
    ::sincos(t, &sn, &cs);
    if (cs <= 0) return rc;
    const double d_tip = (s.tip_d / 2.0) / cs;
    const double st = std::fabs(sn);  // sin |t|: the sine is odd to the last bit
    const double d_side = st > 1e-15 ? (s.width / 2.0) / st : std::numeric_limits<double>::infinity();
    // A NaN term gives way to the other.
    const double m = std::isnan(d_side) || d_tip < d_side ? d_tip : d_side;
    if (std::isnan(m)) return rc;
    if (std::isnan(rc)) return m;
    return std::max(rc, m);
}

// Midpoint rule in polar form; the step count fixes the accuracy.
double finocyl_port_area(const SectionShape& s) {
    constexpr int steps = 8192;
    const double dt = 2.0 * std::numbers::pi / steps;
    double sum = 0.0;
    for (int k = 0; k < steps; ++k) {
        const double r = finocyl_radius(s, (k + 0.5) * dt);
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
