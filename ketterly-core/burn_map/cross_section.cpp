/*
 * Marks the port cells of one plane of a grain on a square grid, runs the distance transform over
 * it as a single slice and turns the squared distances into web in the same array. The command
 * checks the index, then the grain, and only then computes, because the field relies on a
 * validated grain.
 */
#include "burn_map/cross_section.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "burn_map/distance_transform.hpp"
#include "geometry/section_shape.hpp"
#include "json/write.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

std::vector<float> cross_section_field(const Grain& grain, double z, size_t n) {
    const double len = grain.length, r = grain.od / 2.0;
    const double h = grain.od / static_cast<double>(n);
    const double zc = std::min(std::max(z, 0.0), len);
    const SectionShape shape = grain_shape_at(grain, zc);
    const bool polar = shape.kind == CoreShape::star || shape.kind == CoreShape::finocyl;
    const size_t cells = n * n;
    auto centre = [&](size_t k) { return (static_cast<double>(k) + 0.5) * h - r; };

    std::vector<float> v(cells, kNotSource);
    for (size_t j = 0; j < n; ++j) {
        const double y = centre(j);
        for (size_t i = 0; i < n; ++i) {
            const double x = centre(i), rr = x * x + y * y;
            // Cells outside the grain stay non-sources, so no distance is measured to them.
            if (!(rr < r * r)) continue;
            bool port = false;
            if (polar) {
                const double rb = core_radius_at_angle(shape, std::atan2(y, x));
                port = rr < rb * rb;
            } else {
                port = raster_cell_is_port(shape, x, y);
            }
            if (port) v[i + n * j] = 0.0f;
        }
    }
    std::vector<uint32_t> nearest(cells);
    distance_transform_grid(v, nearest, n, n, 1, h, h);
    for (size_t j = 0; j < n; ++j) {
        const double y = centre(j);
        for (size_t i = 0; i < n; ++i) {
            const double x = centre(i);
            float& c = v[i + n * j];
            // A value of 0 is a port cell itself. Elsewhere the distance runs to a port cell's
            // centre, so half a cell comes off: with h = 0.001, a cell two steps away gets 0.002 -
            // 0.0005 = 0.0015. A plane without port keeps 1e10 and gives about 1e5.
            if (!(x * x + y * y < r * r) || c == 0.0f)
                c = std::numeric_limits<float>::quiet_NaN();
            else
                c = static_cast<float>(std::max(std::sqrt(static_cast<double>(c)) - h / 2.0, 0.0));
        }
    }
    return v;
}

Result<std::string> cross_section_command(const Motor& motor, uint64_t grain, double z, uint64_t n) {
    if (grain >= motor.grains.size()) return fail("No such grain.");
    const Grain& g = motor.grains[grain];
    if (auto problem = validate_grain(g)) return fail(*problem);
    // At most 400 × 400 = 160000 cells are computed, whatever is asked.
    const size_t used = static_cast<size_t>(std::clamp<uint64_t>(n, 32, 400));
    const std::vector<float> field = cross_section_field(g, z, used);
    std::string out = "{\"n\":" + std::to_string(used) + ",\"cells\":[";
    out.reserve(out.size() + field.size() * 12);
    for (size_t c = 0; c < field.size(); ++c) {
        if (c) out += ',';
        out += format_json_number_f32(field[c]);  // NaN gives null
    }
    out += "]}";
    return out;
}

}  // namespace ketterly
