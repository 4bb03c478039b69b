/*
 * Models a star core as straight sides running from tips to valleys. Dimensions become a StarEdge,
 * which the radius calculation folds any angle onto, and the raster test compares cells with that
 * radius. The port area has its own closed form.
 */
#include <cmath>
#include <numbers>

#include "geometry/exact_remainder.hpp"
#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

// Fewer than three points is drawn as a two-point star.
uint32_t star_points(uint32_t count) { return count >= 3 ? count : 2; }

StarEdge star_edge(const SectionShape& s) {
    const double a = 2.0 * std::numbers::pi / star_points(s.count);
    const double h = a / 2.0;
    const double rt = s.tip_d / 2.0, rv = s.core_d / 2.0;
    // The last two values are the side's rise and run from tip to valley.
    return {a, rt, rv * std::sin(h), rv * std::cos(h) - rt};
}

double star_edge_distance(const StarEdge& edge, double g) {
    // With a zero valley diameter, the ray through the tip would give 0/0.
    if (std::fabs(g) < 1e-300) return edge.tip_r;
    return edge.f * edge.tip_r / g;
}

double star_radius(const StarEdge& edge, double theta) {
    const double a = edge.sector;
    // Fold into the half sector beside the tip: the star is periodic and
    // mirror-symmetric within each sector.
    double t = exact_remainder(theta, a);
    // For five points, -10° becomes 62°, then mirrors to 10°.
    if (t < 0) t += a;
    if (t > a / 2.0) t = a - t;
    return star_edge_distance(edge, edge.f * std::cos(t) - edge.e * std::sin(t));
}

double star_radius(const SectionShape& s, double theta) { return star_radius(star_edge(s), theta); }

double star_port_area(const SectionShape& s) {
    const double n = star_points(s.count);
    // Sums 2n triangles of area ½·tip radius·valley radius·sin(π/n).
    return n * std::sin(std::numbers::pi / n) * (s.tip_d / 2.0) * (s.core_d / 2.0);
}

bool star_raster_port(const StarEdge& edge, double x, double y) {
    const double rb = star_radius(edge, std::atan2(y, x));
    return rb * rb > x * x + y * y;
}

Finding check_star(const SectionShape& s, double od) {
    if (!finite_positive(s.core_d)) return core_diameter_message("Star");
    if (s.count < 3) return "Star section: use at least 3 points.";
    if (s.count > kMostPointsOrFins)
        return "Star section: use at most " + std::to_string(kMostPointsOrFins) + " points.";
    if (s.core_d >= s.tip_d) return "Star section: the tip diameter must be larger than the valley diameter.";
    // With od 0.1, the larger radius must stay below 0.04995.
    if (std::fmax(s.core_d, s.tip_d) / 2.0 >= 0.999 * (od / 2.0)) return reaches_outside_message("Star");
    return std::nullopt;
}

}  // namespace ketterly::shape_parts
