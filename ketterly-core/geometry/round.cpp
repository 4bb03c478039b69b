/*
 * Measures and checks a centred circular bore; moon sections share its area and perimeter, which
 * an offset leaves unchanged.
 */
#include <numbers>

#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

double round_port_area(const SectionShape& s) {
    const double r = s.core_d / 2.0;
    return std::numbers::pi * r * r;
}

double round_perimeter(const SectionShape& s) { return std::numbers::pi * s.core_d; }

bool round_raster_port(const SectionShape& s, double x, double y) {
    const double rc = s.core_d / 2.0;
    // Strict, so a point exactly on the circle is not port.
    return rc * rc > x * x + y * y;
}

Finding check_round(const SectionShape& s, double od) {
    if (!finite_positive(s.core_d)) return core_diameter_message("Round");
    // With od 100, a core_d of 99.95 is refused: 49.975 exceeds 49.95.
    if (s.core_d / 2.0 >= 0.999 * (od / 2.0)) return reaches_outside_message("Round");
    return std::nullopt;
}

}  // namespace ketterly::shape_parts
