#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

double round_port_area(const SectionShape& s) {
    const double r = s.core_d / 2.0;
    return kPi * r * r;
}

double round_perimeter(const SectionShape& s) { return kPi * s.core_d; }

bool round_raster_port(const SectionShape& s, double x, double y) {
    const double rc = s.core_d / 2.0;
    return rc * rc > x * x + y * y;
}

}  // namespace ketterly::shape_parts
