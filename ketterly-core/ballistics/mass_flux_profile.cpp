#include "ballistics/mass_flux_profile.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numbers>

#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The larger or smaller of two values, the first one when the other is not a
// number.
double max_unless_nan(double d, double other) { return std::isnan(other) ? d : std::max(d, other); }
double min_unless_nan(double d, double other) { return std::isnan(other) ? d : std::min(d, other); }

}  // namespace

std::vector<bool> coreless_section_flags(const BurnMap& map, const std::vector<Grain>& grains) {
    std::vector<bool> flags(map.slices.size(), false);
    for (size_t j = 0; j < map.slices.size(); ++j) {
        const size_t g = map.slices[j].grain_index;
        flags[j] = g < grains.size() && starts_without_core(grains[g]);
    }
    return flags;
}

std::vector<bool> end_face_burn_flags(const std::vector<Grain>& grains) {
    std::vector<bool> flags;
    flags.reserve(grains.size());
    for (const auto& g : grains) flags.push_back(!g.inhibit_bottom && !starts_without_core(g));
    return flags;
}

PortGeometry port_geometry(const BurnMap& map, const std::vector<bool>& coreless, const std::vector<bool>& end_face,
                           size_t grain_count, const std::vector<double>& webs, const std::vector<double>& areas) {
    PortGeometryCarry carry;
    update_port_geometry(map, coreless, end_face, grain_count, webs, areas, carry);
    return std::move(carry.geometry);
}

void update_port_geometry(const BurnMap& map, const std::vector<bool>& coreless, const std::vector<bool>& end_face,
                          size_t grain_count, const std::vector<double>& webs, const std::vector<double>& areas,
                          PortGeometryCarry& carry) {
    const auto& slices = map.slices;
    const size_t n = slices.size();
    PortGeometry& g = carry.geometry;
    const bool fresh = !carry.filled || g.flow_area.size() != n || carry.port.size() != n;
    if (fresh) {
        g.flow_area.assign(n, 0.0);
        g.port_d.assign(n, 0.0);
        g.d_h.assign(n, 0.0);
        g.face.assign(n, 0.0);
    }

    port_areas_at_webs(map, webs, carry.next_port);
    const std::vector<double>& port = carry.next_port;
    std::vector<double>& left = carry.left;
    left.resize(n);

    // The last slice of each grain that still holds propellant: where its
    // nozzle-end face burns.
    std::vector<size_t>& last_with_propellant = carry.last_with_propellant;
    last_with_propellant.assign(grain_count, kNone);
    for (size_t i = 0; i < n; ++i) {
        const BurnSlice& s = slices[i];
        // The propellant cross-section left is what the port has not yet taken.
        left[i] = std::max(s.propellant_area - (port[i] - s.initial_port_area), 0.0);
        if (left[i] > std::max(s.propellant_area, 1e-12) * 1e-9 && s.grain_index < grain_count)
            last_with_propellant[s.grain_index] = i;
    }
    // The face's share of a slice's burning area is what its port wall does not
    // account for.
    std::vector<double>& face = carry.next_face;
    face.assign(n, 0.0);
    for (size_t k = 0; k < grain_count; ++k) {
        const size_t i = last_with_propellant[k];
        if (!end_face[k] || i == kNone) continue;
        const double wall = port_perimeter_at_web(map, i, webs[i], port[i]) * slices[i].slice_length;
        face[i] = std::min(std::max(areas[i] - wall, 0.0), left[i]);
    }

    const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    for (size_t j = 0; j < n; ++j) {
        const BurnSlice& s = slices[j];
        if (!fresh && same(port[j], carry.port[j]) && same(face[j], g.face[j]) &&
            (j == 0 || same(port[j - 1], carry.port[j - 1])) && (j + 1 == n || same(port[j + 1], carry.port[j + 1])) &&
            (s.perimeter_kind == PerimeterKind::axisymmetric || same(webs[j], carry.webs[j])))
            continue;
        double flow = port[j];
        if (face[j] > 0.0) {
            // The face stands in the port of the slice before it.
            const double before = j > 0 && slices[j - 1].grain_index == s.grain_index ? port[j - 1] : s.initial_port_area;
            flow = min_unless_nan(flow, before);
        } else if (coreless[j]) {
            // No port of its own (or a much smaller one): the gas flows through
            // the port downstream.
            if (j + 1 < n) {
                if (s.initial_port_area <= 0.0 || s.initial_port_area < 0.5 * slices[j + 1].initial_port_area)
                    flow = max_unless_nan(flow, port[j + 1]);
            } else if (s.initial_port_area <= 0.0) {
                flow = max_unless_nan(flow, s.initial_port_area + s.propellant_area);
            }
        }
        g.port_d[j] = std::sqrt(port[j] * 4.0 / std::numbers::pi);
        const double perimeter = port_perimeter_at_web(map, j, webs[j], flow);
        g.d_h[j] = flow > 0.0 && perimeter > 0.0 ? 4.0 * flow / perimeter : 0.0;
        g.flow_area[j] = flow;
    }
    g.face.swap(face);
    carry.port.swap(carry.next_port);
    carry.webs.assign(webs.begin(), webs.end());
    carry.filled = true;
}

void fill_mass_flux(double density, const BurnMap& map, const PortGeometry& geometry,
                    const std::vector<double>& areas, const std::vector<double>& rates, FluxProfile& p) {
    const auto& slices = map.slices;
    const size_t n = slices.size();
    p.flux.resize(n);
    p.port_d = geometry.port_d;
    p.d_h = geometry.d_h;
    p.flow_area = geometry.flow_area;
    p.max_flux = 0.0;
    p.max_flux_z = 0.0;
    double generated = 0.0;
    for (size_t j = 0; j < n; ++j) {
        const double flow = geometry.flow_area[j];
        generated += density * areas[j] * rates[j];
        // The face's own gas leaves this slice; it is not yet counted here.
        const double flux =
            flow > 0.0 ? std::max(generated - rates[j] * geometry.face[j] * density, 0.0) / flow : 0.0;
        if (flux > p.max_flux) {
            p.max_flux = flux;
            p.max_flux_z = slices[j].z_start + slices[j].slice_length;
        }
        p.flux[j] = flux;
    }
    p.aft_flow_area = n > 0 ? geometry.flow_area[n - 1] : 0.0;
}

FluxProfile mass_flux_profile(double density, const BurnMap& map, const std::vector<bool>& coreless,
                              const std::vector<bool>& end_face, size_t grain_count, const std::vector<double>& webs,
                              const std::vector<double>& areas, const std::vector<double>& rates) {
    FluxProfile p;
    fill_mass_flux(density, map, port_geometry(map, coreless, end_face, grain_count, webs, areas), areas, rates, p);
    return p;
}

}  // namespace ketterly
