#include <algorithm>
#include <cmath>

#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

// The far crossing of the ray with the bore circle; offset·cos θ for a ray
// that misses it.
double moon_radius(const SectionShape& s, double theta) {
    const double rc = s.core_d / 2.0;
    const double sn = std::sin(theta);
    return std::sqrt(std::max(rc * rc - s.offset * s.offset * sn * sn, 0.0)) + s.offset * std::cos(theta);
}

// The bore circle by its own centre angle.
PlanePoint moon_boundary_point(const SectionShape& s, double theta) {
    const double rc = s.core_d / 2.0;
    return {s.offset + rc * std::cos(theta), rc * std::sin(theta)};
}

bool moon_raster_port(const SectionShape& s, double x, double y) {
    const double rc = s.core_d / 2.0;
    const double dx = x - s.offset;
    return rc * rc > y * y + dx * dx;
}

double moon_plane_distance(const SectionShape& s, double x, double y) {
    const double dx = x - s.offset;
    return std::sqrt(y * y + dx * dx) - s.core_d / 2.0;
}

}  // namespace ketterly::shape_parts
