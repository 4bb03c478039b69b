#include <cmath>

#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

// Fewer than three points is drawn as a two-point star.
uint32_t star_points(uint32_t count) { return count >= 3 ? count : 2; }

double star_radius(const SectionShape& s, double theta) {
    const double a = 2.0 * kPi / star_points(s.count);
    const double h = a / 2.0;
    double t = std::fmod(theta, a);
    if (t < 0) t += a;
    if (t > h) t = a - t;
    const double rt = s.tip_d / 2.0, rv = s.core_d / 2.0;
    const double f = rv * std::sin(h);
    const double e = rv * std::cos(h) - rt;
    const double g = f * std::cos(t) - e * std::sin(t);
    if (std::fabs(g) < 1e-300) return rt;
    return f * rt / g;
}

double star_port_area(const SectionShape& s) {
    const double n = star_points(s.count);
    return n * std::sin(kPi / n) * (s.tip_d / 2.0) * (s.core_d / 2.0);
}

bool star_raster_port(const SectionShape& s, double x, double y) {
    const double a = 2.0 * kPi / star_points(s.count);
    double t = std::fmod(std::atan2(y, x), a);
    if (t < 0) t += a;
    if (t > a / 2.0) t = a - t;
    const double rt = s.tip_d / 2.0, rc = s.core_d / 2.0;
    const double sh = std::sin(a / 2.0);
    const double div = rc * sh * std::cos(t) - (rc * std::cos(a / 2.0) - rt) * std::sin(t);
    const double rb = std::fabs(div) < 1e-300 ? rt : (rt * rc * sh) / div;
    return rb * rb > x * x + y * y;
}

}  // namespace ketterly::shape_parts
