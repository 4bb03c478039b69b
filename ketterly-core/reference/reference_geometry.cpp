/*
 * Computes the stack's lengths and areas in closed form, scaling the core first because the lines
 * after it use it.
 */
#include "reference/reference_geometry.hpp"

#include <numbers>

#include "reference/reference_designs.hpp"

namespace ketterly {

ReferenceGeometry reference_geometry(double core_d_ref, unsigned segments, double grain_od, double segment_gap) {
    constexpr double pi = std::numbers::pi;
    ReferenceGeometry g;
    const double n = segments;
    const double D = grain_od;
    g.segments = segments;
    g.core_d = core_d_ref * D / kReferenceOdM;
    // A 0.05 m grain with a 0.0145 m core gives (0.15 + 0.0145) / 2 = 0.08225 m.
    g.seg_len = (3.0 * D + g.core_d) / 2.0;
    g.face = pi / 4.0 * (D * D - g.core_d * g.core_d);
    g.ab = n * (pi * g.core_d * g.seg_len + 2.0 * g.face);
    g.ab_up = g.ab - g.face;
    g.total_len = n * g.seg_len + (n - 1.0) * segment_gap;
    g.port_area = pi / 4.0 * g.core_d * g.core_d;
    return g;
}

}  // namespace ketterly
