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

Finding check_moon(const SectionShape& s, double od) {
    if (!finite_positive(s.core_d)) return core_diameter_message("Moon");
    if (!(s.offset == 0.0 || finite_positive(s.offset))) return "Moon section: the offset must be zero or more.";
    if (s.core_d / 2.0 + s.offset > 1.000000001 * (od / 2.0))
        return "Moon section: the core reaches past the outside of the grain: the offset plus the core radius must "
               "be no more than the grain radius.";
    return std::nullopt;
}

}  // namespace ketterly::shape_parts
