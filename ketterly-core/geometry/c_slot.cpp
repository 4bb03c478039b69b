#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

double c_slot_radius(const SectionShape& s, double theta) {
    const double w = s.width / 2.0;
    const double big_r = s.od / 2.0;
    double r = big_r;
    const double c = std::cos(theta), sn = std::sin(theta);
    if (std::fabs(c) > 1e-15) {
        const double q = s.offset / c;
        if (q > 0 && w >= std::fabs(sn * q) && q <= big_r) r = q;  // meets the slot bottom
    }
    if (std::fabs(sn) > 1e-15) {
        const double d = w / std::fabs(sn);
        if (d > 0) return s.offset <= c * d ? std::min(r, d) : r;  // meets a slot side
    }
    return r;
}

// The outline walked down the +y side from the outer surface, across the
// bottom and out along the −y side.
PlanePoint c_slot_boundary_point(const SectionShape& s, double theta) {
    const double r = s.od / 2.0;
    const double w = s.width / 2.0;
    const double b = std::sqrt(std::max(r * r - w * w, 0.0));
    const double side = std::max(b - s.offset, 0.0);
    const double total = 2.0 * side + s.width;
    double a = std::fmod(theta, 2.0 * std::numbers::pi);
    if (a < 0) a += 2.0 * std::numbers::pi;
    const double p = a / (2.0 * std::numbers::pi) * total;
    if (p < side) return {b - p, w};
    if (p < side + s.width) return {s.offset, w - (p - side)};
    return {s.offset + (p - side - s.width), -w};
}

// The part of the disc with x > offset and |y| <= width/2.
double c_slot_port_area(const SectionShape& s) {
    const double r = s.od / 2.0;
    const double w = std::min(s.width / 2.0, r);
    return r * r * std::asin(w / r) + w * std::sqrt(std::max(r * r - w * w, 0.0)) - 2.0 * w * s.offset;
}

// Bottom and two sides.
double c_slot_perimeter(const SectionShape& s) {
    const double r = s.od / 2.0;
    const double hw = s.width / 2.0;
    return s.width + 2.0 * std::max(std::sqrt(std::max(r * r - hw * hw, 0.0)) - s.offset, 0.0);
}

bool c_slot_raster_port(const SectionShape& s, double x, double y) {
    return x > s.offset && s.width / 2.0 > std::fabs(y);
}

// The slot is the strip x >= offset, |y| <= width/2, open through the outer wall.
double c_slot_plane_distance(const SectionShape& s, double x, double y) {
    const double hw = s.width / 2.0;
    if (x > s.offset && hw > std::fabs(y)) return std::min(x - s.offset, hw - std::fabs(y));
    const double a = std::max(std::fabs(y) - hw, 0.0), b = std::max(s.offset - x, 0.0);
    return std::sqrt(a * a + b * b);
}

Finding check_c_slot(const SectionShape& s, double od) {
    static constexpr const char* kBottomOutside =
        "C-slot: the slot bottom must sit inside the grain: its offset from the axis must be less than the grain's "
        "radius.";
    if (!finite_positive(s.width)) return "C-slot: the slot width must be above zero.";
    if (s.width >= 0.95 * od) return "C-slot: the slot must be narrower than the grain.";
    if (!std::isfinite(s.offset)) return kBottomOutside;
    // Where the slot sides meet the outer surface, less a margin of propellant.
    const double r = od / 2.0;
    const double e = std::sqrt(std::fmax(r * r - s.width * s.width / 4.0, 0.0));
    const double g = 0.02 * r;
    if (s.offset >= e - g) return kBottomOutside;
    if (s.offset <= g - e)
        return "C-slot: the slot would cut the grain in two: keep its bottom short of the far side of the grain.";
    return std::nullopt;
}

}  // namespace ketterly::shape_parts
