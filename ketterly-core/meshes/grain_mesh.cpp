/*
 * Turns a grain into a closed, tagged triangle mesh, and bounds the size of that mesh by
 * arithmetic alone so that a design can be refused without meshing it. One set of angles is chosen
 * for the whole grain, the core is sampled at those angles ring by ring along the axis, and the
 * rings are stitched to each other, to the outer wall and to the end faces. Since each ring has
 * one point per angle, in the same order, rings join by index. D-grain and C-slot grains leave
 * this path early and go to the prism mesher.
 */
#include "meshes/grain_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "geometry/section_shape.hpp"
#include "meshes/cut_prism.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A moon core counts as featured too: it adds no corner angles but gets the finer steps.
bool has_featured_shape(const std::vector<Section>& sections) {
    return std::any_of(sections.begin(), sections.end(),
                       [](const Section& s) { return s.kind != CoreShape::round && s.kind != CoreShape::solid; });
}

// Star tips and valleys and fin corners of one end of a section.
void add_feature_angles(const Section& section, const Dims& d, std::vector<double>& out) {
    if (section.kind == CoreShape::star) {
        const uint32_t n = section.count;
        for (uint32_t j = 0; j < n; ++j) {
            out.push_back(j * kTwoPi / n);
            out.push_back((j + 0.5) * kTwoPi / n);
        }
    } else if (section.kind == CoreShape::finocyl) {
        // A count of 0 is meshed as one fin, which also keeps the division below defined. The
        // vertex bound makes the same substitution.
        const uint32_t n = section.count == 0 ? 1 : section.count;
        const double rc = d.core_d / 2.0, rt = d.tip_d / 2.0, hw = d.width / 2.0;
        for (uint32_t j = 0; j < n; ++j) {
            const double c = j * kTwoPi / n;
            out.push_back(c);
            // The fin's sides meet the round bore at asin(hw / rc) either side of its centre line,
            // which exists only while the bore is wider than the fin. For rc = 10 mm and hw = 2 mm
            // that is about 11.5 degrees.
            if (rc > hw) {
                out.push_back(c - std::asin(hw / rc));
                out.push_back(c + std::asin(hw / rc));
            }
            // The fin's outer corners lie at (rt, ±hw) in its own frame, so at atan(hw / rt):
            // about 5.7 degrees for 20 mm and 2 mm.
            if (rt > 0) {
                out.push_back(c - std::atan(hw / rt));
                out.push_back(c + std::atan(hw / rt));
            }
        }
    }
}

// The shorter way round between two angles in 0 to 2π: 0.1 and 6.2 are about 0.18 apart, not 6.1.
double circular_distance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, kTwoPi - d);
}

// The comparisons are negated so that a NaN makes two rings differ and neither is dropped as a
// duplicate.
bool same_ring(const CoreRing& a, const CoreRing& b) {
    if (!(std::fabs(a.z - b.z) < 1e-12) || a.points.size() != b.points.size()) return false;
    for (size_t i = 0; i < a.points.size(); ++i) {
        if (!(std::fabs(a.points[i].first - b.points[i].first) <= 1e-12) ||
            !(std::fabs(a.points[i].second - b.points[i].second) <= 1e-12))
            return false;
    }
    return true;
}

// Axial steps across a whole section: one unless it tapers; eight for a
// tapered round bore (a cone) or a D-grain or C-slot prism (cut_profile's
// count); otherwise one per taper_step, 8 to 400. The core mesher and the
// vertex bound both count with this, so the bound cannot fall behind it.
double section_steps(const Section& s, const MeshResolution& res, bool prism) {
    if (!is_tapered(s)) return 1.0;
    if (prism || s.kind == CoreShape::round) return 8.0;
    return std::clamp(std::ceil(s.length / res.taper_step), 8.0, 400.0);
}

CoreRing make_ring(const Section& sec, double od, double s, double z, const std::vector<double>& angles) {
    // The last argument is the position along the section, 0 at its start and 1 at its end.
    const SectionShape shape = section_shape_at(sec, od, (z - s) / sec.length);
    CoreRing ring;
    ring.z = z;
    ring.points.reserve(angles.size());
    ring.radii.reserve(angles.size());
    if (shape.kind == CoreShape::moon) {
        const double rc = shape.core_d / 2.0;
        // A bore touching the outer wall is pulled in to 10 µm inside it, so
        // the propellant between them keeps a thickness.
        const double limit = od / 2.0 - 1e-5;
        // A moon's angles turn about the bore's own centre, not the grain's axis, so the centre is
        // kept for the fan that may close the bore.
        ring.centre = {shape.offset, 0.0};
        for (double t : angles) {
            const double x = rc * std::cos(t) + shape.offset, y = rc * std::sin(t);
            // Scales the point towards the grain's axis when it is past the limit. With a 54 mm
            // grain the limit is 26.99 mm, so a point at 28 mm gets f of about 0.964. A point on
            // the axis divides by zero, and min then leaves f at 1.
            const double f = std::min(1.0, limit / std::hypot(x, y));
            ring.points.emplace_back(x * f, y * f);
            // The unscaled point's extent along direction t, x cos t + y sin t, rather than its
            // distance from the axis.
            ring.radii.push_back(rc + shape.offset * std::cos(t));
        }
        return ring;
    }
    for (double t : angles) {
        const PlanePoint p = core_boundary_point(shape, t);
        ring.points.emplace_back(p.x, p.y);
        ring.radii.push_back(core_radius_at_angle(shape, t));
    }
    return ring;
}

}  // namespace

// Compares with exact zero, so a very small bore is still a ring. An empty ring also passes.
bool ring_is_axis_point(const CoreRing& ring) {
    return std::all_of(ring.points.begin(), ring.points.end(),
                       [](const auto& p) { return p.first == 0.0 && p.second == 0.0; });
}

double leading_solid_length(const std::vector<Section>& sections) {
    double length = 0.0;
    for (const Section& s : sections) {
        // Only the solid run at the head end counts; a solid section behind a cored one is not
        // added.
        if (s.kind != CoreShape::solid) break;
        length += s.length;
    }
    return length;
}

// The relative margin of 1e-9 keeps rounding in the summed lengths from leaving a sliver of core
// in a solid grain.
bool solid_throughout(const Grain& grain) {
    return leading_solid_length(grain.sections) >= 0.999999999 * grain.length;
}

// Corner angles go in exactly, so each ring has a vertex on them, and evenly spaced angles fill
// the gaps. The result is sorted and lies in 0 to 2π.
std::vector<double> mesh_angles(const std::vector<Section>& sections, bool for_export) {
    const MeshResolution res = mesh_resolution(for_export);
    const uint32_t n = has_featured_shape(sections) ? res.featured_steps : res.plain_steps;

    std::vector<double> features;
    for (const Section& s : sections) {
        // A taper can move the corners, so both ends add theirs. Without a taper the same angles
        // come twice and are merged below.
        add_feature_angles(s, s.start, features);
        add_feature_angles(s, s.end ? *s.end : s.start, features);
    }
    for (double& a : features) {
        a = std::fmod(a, kTwoPi);
        // fmod keeps the sign, and the lower corners of the first fin are negative: -0.2 becomes
        // about 6.083.
        if (a < 0) a += kTwoPi;
    }
    std::sort(features.begin(), features.end());
    std::vector<double> kept;
    for (double a : features) {
        if (kept.empty() || !(std::fabs(a - kept.back()) <= 1e-9)) kept.push_back(a);
    }
    // The merge above compares neighbours in sorted order and cannot see that an angle just under
    // 2π is the same direction as one at 0.
    if (kept.size() >= 2 && kTwoPi - kept.back() + kept.front() < 1e-9) kept.pop_back();

    std::vector<double> out = kept;
    const double step = kTwoPi / n;
    for (uint32_t k = 0; k < n; ++k) {
        const double a = k * kTwoPi / n;
        // Drops an even angle closer than a quarter step to a corner, which would give sliver
        // triangles: with 1 degree steps, one within 0.25 degrees. The corner itself stays.
        const bool near_feature = std::any_of(kept.begin(), kept.end(),
                                              [&](double f) { return circular_distance(a, f) < 0.25 * step; });
        if (!near_feature) out.push_back(a);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<CoreRing> core_rings(const Grain& grain, const std::vector<double>& angles, double z_start,
                                 double z_end, bool for_export) {
    const MeshResolution res = mesh_resolution(for_export);
    const std::vector<double> starts = section_start_offsets(grain.sections, 0.0);
    std::vector<CoreRing> rings;
    for (size_t i = 0; i < grain.sections.size(); ++i) {
        const Section& sec = grain.sections[i];
        const double s = starts[i], len = sec.length;
        const double m = std::max(s, z_start), o = std::min(s + len, z_end);
        if (m + 1e-12 >= o) continue;
        const double t = section_steps(sec, res, false);
        // A clipped section gets its share of the steps, rounded up: 8 steps over 0.3 of the
        // length give ceil(2.4) = 3.
        const int n = std::max(1, static_cast<int>(std::ceil(t * (o - m) / len)));
        for (int v = 0; v <= n; ++v) {
            const double z = v == n ? o : m + v * (o - m) / n;
            CoreRing ring = make_ring(sec, grain.od, s, z, angles);
            // Where two sections meet with the same shape, the second ring is dropped. Where the
            // bore jumps, both rings stay at one z, and stitching them forms the flat step between
            // the two bores.
            if (!rings.empty() && same_ring(rings.back(), ring)) continue;
            rings.push_back(std::move(ring));
        }
    }
    if (!rings.empty()) {
        rings.front().z = z_start;
        rings.back().z = z_end;
    }
    return rings;
}

// Worked in double, so a huge count gives a huge bound instead of wrapping round. For a straight D
// grain at 96 arc and 4 run segments it is (96 + 20) * 5 + 4 = 584, well above the 202 vertices
// its mesh has.
double grain_mesh_vertex_bound(const Grain& grain, bool for_export) {
    const MeshResolution res = mesh_resolution(for_export);
    const auto& sections = grain.sections;
    const bool prism = meshed_as_prism(grain);
    double angles = prism ? res.arc_segments + 5.0 * res.run_segments
                          : (has_featured_shape(sections) ? res.featured_steps : res.plain_steps);
    double rings = 2.0;  // outer rings, or room for the centres of caps
    for (const Section& s : sections) {
        rings += section_steps(s, res, prism) + 2.0;  // rounding of a clipped span may add a step
        // Both ends of a section add their corners.
        if (s.kind == CoreShape::star) angles += 4.0 * s.count;
        // Up to five angles per fin at each of the two ends; a star has two per point and end,
        // hence 4.
        if (s.kind == CoreShape::finocyl) angles += 10.0 * std::max<uint32_t>(s.count, 1);
    }
    return angles * rings + 4.0;
}

namespace {

std::string whole_number_text(double value) {
    // The largest finite double has 309 digits before the point, so the text fits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

}  // namespace

std::optional<std::string> mesh_budget_refusal(const std::vector<Grain>& grains, const MeshBudget& budget) {
    const std::string task(budget.task), limit_by(budget.limit_by);
    double total = 0.0;
    for (size_t i = 0; i < grains.size(); ++i) {
        const double bound = grain_mesh_vertex_bound(grains[i], budget.for_export);
        // Written as a negated <= so that a NaN bound is refused as well. The first grain over its
        // limit is reported, counted from 1, before the motor's total is looked at.
        if (!(bound <= budget.grain_vertices)) {
            return "Grain " + std::to_string(i + 1) + " is too detailed to " + task + ": it could need up to " +
                   whole_number_text(bound) + " mesh points, and " + limit_by + " at most " +
                   whole_number_text(budget.grain_vertices) +
                   ". Check its number of sections and of star points or fins.";
        }
        total += bound;
    }
    if (!(total <= budget.motor_vertices)) {
        return "The motor is too detailed to " + task + ": its grains together could need up to " +
               whole_number_text(total) + " mesh points, and " + limit_by + " at most " +
               whole_number_text(budget.motor_vertices) + " for the whole motor. Check its number of grains, " +
               "and of their sections and star points or fins.";
    }
    return std::nullopt;
}

// Vertices are laid out as the core rings from head to nozzle, the head outer ring, the nozzle
// outer ring, then the single centre points. The triangle code finds rings by these offsets, so
// the order of the pushes must stay in step with it.
TaggedMesh mesh_grain(const Grain& grain, double axial_offset, bool for_export) {
    const auto& sections = grain.sections;
    const uint8_t head_tag = grain.inhibit_top ? kNonBurningTag : kBurningTag;
    const uint8_t nozzle_tag = grain.inhibit_bottom ? kNonBurningTag : kBurningTag;
    if (meshed_as_prism(grain)) {
        return mesh_cut_profile(grain.od / 2.0, cut_profile(sections, 0.0, grain.length),
                                sections.front().kind == CoreShape::c_slot, axial_offset, false, for_export,
                                head_tag, nozzle_tag);
    }

    const std::vector<double> angles = mesh_angles(sections, for_export);
    const uint32_t n = static_cast<uint32_t>(angles.size());
    const double zc = leading_solid_length(sections);
    const bool solid = solid_throughout(grain);

    std::vector<CoreRing> rings;
    if (!solid) {
        rings = core_rings(grain, angles, zc, grain.length, for_export);
        // A core needs two rings to have a wall; without them the mesh is empty.
        if (rings.size() < 2) return {};
    }
    // A core that starts as a point on the axis would give n coincident vertices and triangles of
    // no area. That ring is left out, and a fan from one vertex takes its place.
    const bool apex = !solid && ring_is_axis_point(rings.front());
    const bool head_disk = starts_without_core(grain);
    // A core that begins behind solid propellant with a real opening needs a flat disk to close
    // its head end.
    const bool cap = head_disk && !solid && !apex;

    TaggedMesh mesh;
    const size_t emitted_from = apex ? 1 : 0;
    const size_t emitted = rings.size() - emitted_from;
    mesh.positions.reserve(3 * (n * (emitted + 2) + 4));
    for (size_t r = emitted_from; r < rings.size(); ++r) {
        for (const auto& [x, y] : rings[r].points) push_vertex(mesh, x, y, rings[r].z + axial_offset);
    }
    const uint32_t head_outer = static_cast<uint32_t>(mesh.vertex_count());
    for (double t : angles) push_vertex(mesh, grain.od / 2.0 * std::cos(t), grain.od / 2.0 * std::sin(t), axial_offset);
    const uint32_t nozzle_outer = static_cast<uint32_t>(mesh.vertex_count());
    for (double t : angles) {
        push_vertex(mesh, grain.od / 2.0 * std::cos(t), grain.od / 2.0 * std::sin(t), axial_offset + grain.length);
    }
    auto add_point = [&](double x, double y, double z) {
        push_vertex(mesh, x, y, z);
        return static_cast<uint32_t>(mesh.vertex_count() - 1);
    };
    const uint32_t apex_v = apex ? add_point(0.0, 0.0, zc + axial_offset) : 0;
    const uint32_t head_centre = head_disk ? add_point(0.0, 0.0, axial_offset) : 0;
    const uint32_t cap_centre =
        cap ? add_point(rings.front().centre.first, rings.front().centre.second, rings.front().z + axial_offset) : 0;
    const uint32_t nozzle_centre = solid ? add_point(0.0, 0.0, axial_offset + grain.length) : 0;

    // Takes the ring as counter-clockwise seen from +z: toward_nozzle keeps that order and faces
    // +z, otherwise the pair is swapped to face -z.
    auto fan = [&](uint32_t centre, uint32_t ring, bool toward_nozzle, uint8_t tag) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t a = ring + i, b = ring + (i + 1) % n;
            if (toward_nozzle) push_triangle(mesh, centre, a, b);
            else push_triangle(mesh, centre, b, a);
        }
        push_tags(mesh, n, tag);
    };
    const uint32_t first_ring = 0;
    const uint32_t last_ring = emitted > 0 ? static_cast<uint32_t>((emitted - 1) * n) : 0;

    if (apex) fan(apex_v, first_ring, true, kBurningTag);
    // Written as r + 1 < emitted because a solid grain emits no rings, and emitted - 1 would wrap
    // round.
    for (size_t r = 0; r + 1 < emitted; ++r) {
        stitch_rings(mesh, static_cast<uint32_t>(r * n), static_cast<uint32_t>((r + 1) * n), n, true);
        push_tags(mesh, 2 * size_t{n}, kBurningTag);
    }
    // The outer wall is wound the opposite way to the core wall: its outside faces away from the
    // axis, the core's towards it.
    stitch_rings(mesh, head_outer, nozzle_outer, n, false);
    push_tags(mesh, 2 * size_t{n}, kNonBurningTag);
    if (head_disk) {
        fan(head_centre, head_outer, false, head_tag);
    } else {
        stitch_rings(mesh, first_ring, head_outer, n, false);
        push_tags(mesh, 2 * size_t{n}, head_tag);
    }
    // Tagged burning whatever the inhibitors say, since this disk lies inside the core and is not
    // an end face.
    if (cap) fan(cap_centre, first_ring, true, kBurningTag);
    // A solid grain is a plain cylinder: 2n wall triangles and two fans of n.
    if (solid) {
        fan(nozzle_centre, nozzle_outer, true, nozzle_tag);
    } else {
        stitch_rings(mesh, last_ring, nozzle_outer, n, true);
        push_tags(mesh, 2 * size_t{n}, nozzle_tag);
    }
    return mesh;
}

}  // namespace ketterly
