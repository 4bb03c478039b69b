/*
 * Builds closed triangle meshes for grains, or their ports, whose cross-section is a circle cut by
 * a flat or a slot. Sections are sampled into axial stations, each station becomes a ring of
 * outline points, neighbouring rings are joined index by index, and the two end rings are capped.
 * Joining by index works because the number of outline points depends on the slot flag and the
 * resolution alone, not on a station's dimensions. The outer arc comes first in each outline, and
 * the side tags rely on that order.
 */
#include "meshes/cut_prism.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "geometry/section_shape.hpp"

namespace ketterly {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Point = std::pair<double, double>;

// Twice the signed area of triangle o, a, b: positive when it turns counter-clockwise, zero when
// the three points lie in line.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// A triangulation of a simple, counter-clockwise outline by ear clipping, as
// triples of outline indices (prev, cur, next). Stops when no ear is left, so a
// degenerate outline leaves part of its cap open rather than looping.
std::vector<std::array<uint32_t, 3>> clip_ears(const std::vector<Point>& outline) {
    std::vector<std::array<uint32_t, 3>> out;
    std::vector<uint32_t> left(outline.size());
    for (uint32_t i = 0; i < left.size(); ++i) left[i] = i;
    const size_t max_passes = outline.size() * outline.size();
    for (size_t pass = 0; pass < max_passes && left.size() > 3; ++pass) {
        bool clipped = false;
        const size_t m = left.size();
        for (size_t k = 0; k < m; ++k) {
            const uint32_t prev = left[(k + m - 1) % m], cur = left[k], next = left[(k + 1) % m];
            const Point &a = outline[prev], &b = outline[cur], &c = outline[next];
            // Passes over reflex corners and corners in a straight run, such as the points along a
            // slot wall. The negated test also passes over a NaN area.
            if (!(cross(a, b, c) > 1e-18)) continue;
            bool holds_other = false;
            for (uint32_t q : left) {
                if (q == prev || q == cur || q == next) continue;
                const Point& p = outline[q];
                // A point on the triangle's edge counts as inside, so no ear is cut along a line
                // that still has an unused vertex on it.
                if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) {
                    holds_other = true;
                    break;
                }
            }
            if (holds_other) continue;
            out.push_back({prev, cur, next});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    // The last three vertices are taken without an ear test. A fully clipped outline of p points
    // therefore gives p - 2 triangles.
    if (left.size() == 3) out.push_back({left[0], left[1], left[2]});
    return out;
}

}  // namespace

bool meshed_as_prism(const Grain& grain) {
    return !grain.sections.empty() &&
           (grain.sections.front().kind == CoreShape::d_grain || grain.sections.front().kind == CoreShape::c_slot);
}

std::vector<CutStation> cut_profile(const std::vector<Section>& sections, double z_start, double z_end) {
    std::vector<CutStation> out;
    const std::vector<double> starts = section_start_offsets(sections, 0.0);
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& sec = sections[i];
        const double s = starts[i], len = sec.length;
        const double m = std::max(s, z_start), o = std::min(s + len, z_end);
        // Skips a section that lies outside the span or keeps no more than 1e-12 m of it, which
        // would only give coincident stations.
        if (m + 1e-12 >= o) continue;
        const int n = is_tapered(sec) ? 8 : 1;
        for (int j = 0; j <= n; ++j) {
            const double z = j == n ? o : m + j * (o - m) / n;
            // At a joint the later section's first station has the same z as the one already
            // stored. The earlier one stays, since two stations at one z would make side strips of
            // no length.
            if (!out.empty() && std::fabs(z - out.back().z) <= 1e-12) continue;
            const SectionShape shape = section_shape_at(sec, 0.0, (z - s) / len);
            out.push_back({z, shape.offset, shape.width / 2.0});
        }
    }
    if (!out.empty()) {
        // Section starts are running sums, so rounding can move the ends slightly; they are set to
        // the exact values asked for.
        out.front().z = z_start;
        out.back().z = z_end;
    }
    return out;
}

// The arc runs counter-clockwise, through +x for the port and the long way round for the
// propellant, and straight runs lead back to its start. With na arc and s run segments, a D
// outline has na + s points and a slot outline na + 5s: for 96 and 4, that is 100 and 116.
std::vector<Point> cut_outline(double outer_radius, double offset, bool c_slot, double half_width, bool port_side,
                               bool for_export) {
    const MeshResolution res = mesh_resolution(for_export);
    const uint32_t na = res.arc_segments, s = res.run_segments;
    const double r = outer_radius, b = offset, hw = half_width;
    std::vector<Point> out;
    out.reserve(na + 5 * s);
    auto arc = [&](double alpha, double delta) {
        for (uint32_t k = 0; k <= na; ++k) {
            const double phi = k == na ? alpha + delta : alpha + k * delta / na;
            out.emplace_back(r * std::cos(phi), r * std::sin(phi));
        }
    };
    if (!c_slot) {
        // The clamps keep acos and sqrt defined when the flat lies outside the circle: for b > r
        // the angle and v both become 0.
        const double theta0 = std::acos(std::clamp(b / r, -1.0, 1.0));
        const double v = std::sqrt(std::max(r * r - b * b, 0.0));
        if (port_side) arc(-theta0, 2.0 * theta0);
        else arc(theta0, kTwoPi - 2.0 * theta0);
        // Starts at k = 1 and stops before s because the arc already holds both corner points;
        // repeating them would give edges of zero length.
        for (uint32_t k = 1; k < s; ++k) out.emplace_back(b, port_side ? v - k * 2.0 * v / s : -v + k * 2.0 * v / s);
        return out;
    }
    const double theta0 = std::asin(std::clamp(hw / r, -1.0, 1.0));
    const double v = std::sqrt(std::max(r * r - hw * hw, 0.0));
    // The wall on which the arc ends: y = +hw for the port, -hw for the propellant. The path goes
    // along it to x = b, across the bottom to -y1, and back out along the other wall.
    const double y1 = port_side ? hw : -hw;
    if (port_side) arc(-theta0, 2.0 * theta0);
    else arc(theta0, kTwoPi - 2.0 * theta0);
    for (uint32_t k = 1; k < 2 * s; ++k) out.emplace_back(v + k * (b - v) / (2 * s), y1);
    for (uint32_t k = 0; k <= s; ++k) out.emplace_back(b, y1 - k * 2.0 * y1 / s);
    for (uint32_t k = 1; k < 2 * s; ++k) out.emplace_back(b + k * (v - b) / (2 * s), -y1);
    return out;
}

TaggedMesh mesh_cut_profile(double outer_radius, const std::vector<CutStation>& stations, bool c_slot,
                            double axial_offset, bool port_side, bool for_export, uint8_t head_tag,
                            uint8_t nozzle_tag) {
    TaggedMesh mesh;
    if (stations.size() < 2) return mesh;
    const uint32_t na = mesh_resolution(for_export).arc_segments;

    std::vector<Point> head_outline, nozzle_outline;
    uint32_t p = 0;
    for (size_t i = 0; i < stations.size(); ++i) {
        const CutStation& st = stations[i];
        std::vector<Point> outline = cut_outline(outer_radius, st.offset, c_slot, st.half_width, port_side, for_export);
        // The same for each station, so ring i starts at vertex i * p.
        p = static_cast<uint32_t>(outline.size());
        for (const Point& q : outline) push_vertex(mesh, q.first, q.second, st.z + axial_offset);
        if (i == 0) head_outline = outline;
        if (i + 1 == stations.size()) nozzle_outline = std::move(outline);
    }

    for (uint32_t i = 0; i + 1 < stations.size(); ++i) {
        stitch_rings(mesh, i * p, (i + 1) * p, p, false);
        // Outline edge j gives two side triangles. The first na edges join the na + 1 arc points
        // and the rest belong to the flat or slot, so na = 96 and p = 100 give 192 non-burning and
        // 8 burning triangles per strip.
        for (uint32_t j = 0; j < p; ++j) push_tags(mesh, 2, j < na ? kNonBurningTag : kBurningTag);
    }

    const uint32_t head = 0, nozzle = static_cast<uint32_t>(stations.size() - 1) * p;
    if (port_side || !c_slot) {
        // Both outlines are convex here, so each cap is a fan from a point
        // midway across the section.
        auto far_x = [&](const CutStation& st) {
            if (!port_side) return -outer_radius;
            if (!c_slot) return outer_radius;
            // For the slot's port this is the x where the walls meet the circle, so the fan centre
            // lies midway between the slot's bottom and its mouth.
            return std::sqrt(std::max(outer_radius * outer_radius - st.half_width * st.half_width, 0.0));
        };
        const CutStation &h = stations.front(), &e = stations.back();
        const uint32_t hc = static_cast<uint32_t>(mesh.vertex_count());
        push_vertex(mesh, (h.offset + far_x(h)) / 2.0, 0.0, h.z + axial_offset);
        push_vertex(mesh, (e.offset + far_x(e)) / 2.0, 0.0, e.z + axial_offset);
        const uint32_t nc = hc + 1;
        // The outline is counter-clockwise seen from +z, so the head cap reverses it to face -z,
        // while the nozzle cap keeps the order and faces +z.
        for (uint32_t i = 0; i < p; ++i) push_triangle(mesh, hc, head + (i + 1) % p, head + i);
        push_tags(mesh, p, head_tag);
        for (uint32_t i = 0; i < p; ++i) push_triangle(mesh, nc, nozzle + i, nozzle + (i + 1) % p);
        push_tags(mesh, p, nozzle_tag);
        return mesh;
    }
    // The propellant around a slot is not convex: clip ears on the outline.
    for (const auto& [prev, cur, next] : clip_ears(head_outline)) {
        // Ears come out counter-clockwise; swapping the last two corners turns the head cap
        // outward.
        push_triangle(mesh, head + prev, head + next, head + cur);
        mesh.tags.push_back(head_tag);
    }
    for (const auto& [prev, cur, next] : clip_ears(nozzle_outline)) {
        push_triangle(mesh, nozzle + prev, nozzle + cur, nozzle + next);
        mesh.tags.push_back(nozzle_tag);
    }
    return mesh;
}

}  // namespace ketterly
