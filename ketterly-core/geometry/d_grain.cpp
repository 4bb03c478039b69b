#include <algorithm>
#include <cmath>

#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

// Where the ray meets the flat, or the case wall where it never does.
double d_grain_radius(const SectionShape& s, double theta) {
    const double r = s.od / 2.0;
    const double c = std::cos(theta);
    if (std::fabs(c) > 1e-15) {
        const double q = s.offset / c;
        if (q >= 0 && q < r) return q;
    }
    return r;
}

// The circular segment beyond the flat.
double d_grain_port_area(const SectionShape& s) {
    const double r = s.od / 2.0;
    const double c = std::clamp(s.offset, -r, r);
    return r * r * std::acos(c / r) - c * std::sqrt(std::max(r * r - c * c, 0.0));
}

// The flat only; the outer arc is case wall.
double d_grain_perimeter(const SectionShape& s) {
    const double r = s.od / 2.0;
    return 2.0 * std::sqrt(std::max(r * r - s.offset * s.offset, 0.0));
}

bool d_grain_raster_port(const SectionShape& s, double x, double /*y*/) { return x > s.offset; }

// Distance to the chord of the flat.
double d_grain_plane_distance(const SectionShape& s, double x, double y) {
    const double r = s.od / 2.0;
    const double c = std::sqrt(std::max(r * r - s.offset * s.offset, 0.0));
    const double dy = std::max(std::fabs(y) - c, 0.0);
    const double dx = x - s.offset;
    return std::sqrt(dy * dy + dx * dx);
}

Finding check_d_grain(const SectionShape& s, double od) {
    if (!(std::isfinite(s.offset) && std::fabs(s.offset) < 0.98 * (od / 2.0)))
        return "D grain: the flat must sit inside the grain: its offset from the axis must be less than the grain's "
               "radius, either side of the axis.";
    return std::nullopt;
}

}  // namespace ketterly::shape_parts
