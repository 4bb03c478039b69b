#pragma once
// Plane and solid geometry of a grain's core.
//
// Each cross-section is drawn perpendicular to the grain axis with the origin
// on the axis and +x along the first star point, the first fin, the moon's
// offset, the D grain's flat normal and the C-slot's opening; angles run
// counter-clockwise from +x. Every shape is symmetric about the x axis.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "design/grain.hpp"
#include "geometry/outline_plan.hpp"

namespace ketterly {

// The cross-section of one section at one axial position.
struct SectionShape {
    double core_d = 0.0;
    double tip_d = 0.0;
    double width = 0.0;
    double offset = 0.0;
    double od = 0.0;  // the grain's outside diameter
    uint32_t count = 0;
    CoreShape kind = CoreShape::round;

    friend bool operator==(const SectionShape&, const SectionShape&) = default;
};

// A section is tapered when its end dimensions differ from its start ones
// (a NaN counts as differing).
bool is_tapered(const Section& section);

// The shape at fraction t (clamped to [0, 1]) of the section's length.
SectionShape section_shape_at(const Section& section, double od, double t);

// The section holding axial position z of the grain (from its head end) and
// the fraction t along it. A position on a boundary belongs to the later
// section; beyond the last section gives the last with t = 1.
std::pair<size_t, double> locate_section(const Grain& grain, double z);

// The shape of the grain's cross-section at axial position z.
SectionShape grain_shape_at(const Grain& grain, double z);

// Head-end position of each section: start plus the lengths before it.
std::vector<double> section_start_offsets(const std::vector<Section>& sections, double start);

// Distance from the axis, along the ray at angle theta, to the core boundary.
double core_radius_at_angle(const SectionShape& shape, double theta);

// A point on the core outline for parameter theta.
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};
PlanePoint core_boundary_point(const SectionShape& shape, double theta);

// Port area of the cross-section.
double port_area(const SectionShape& shape);

// Burning perimeter of the core wall of an untapered cross-section (for a D
// grain the flat only, for a C-slot its bottom and sides: the rest is case).
double core_perimeter(const SectionShape& shape);

// True when the raster cell centred at (x, y), inside the outer circle, lies
// in the port of the burn map's raster.
bool raster_cell_is_port(const SectionShape& shape, double x, double y);
// The same for many cells of one shape, with plan = outline_plan(shape).
bool raster_cell_is_port(const SectionShape& shape, const OutlinePlan& plan, double x, double y);

// Distance from (x, y), at axial offset dz from the plane of `shape`, to that
// plane's port boundary, searched near polar angle theta within ± w.
double section_boundary_distance(const SectionShape& shape, double x, double y, double dz, double theta, double w);

// The search in two parts: the outline points scanned around theta depend only
// on where the search starts, so every cell with the same nearest source can
// share them. Same results as the call above.
struct BoundaryScan {
    double theta = 0.0;
    double w = 0.0;
    double sin_theta = 0.0, cos_theta = 1.0;  // worked out once for the refinement too
    std::array<PlanePoint, 26> points{};  // at theta, then theta - w + 2w·m/24 for m = 0..24
    OutlinePlan plan;  // the shape's constants, for the refinement
};
BoundaryScan boundary_scan(const SectionShape& shape, double theta, double w);
// `scan` comes from boundary_scan on the same shape.
double section_boundary_distance(const SectionShape& shape, const BoundaryScan& scan, double x, double y, double dz);

// The same search split once more, so that many of them refine side by side:
// begin_boundary_search takes the scan's part, and boundary_search_distances
// the refinements, four round cores at a time, each lane doing the
// operations of one search alone. Same results as the calls above. `shape`
// and `plan` (outline_plan of the shape) must outlive the search; the scan
// need not.
struct BoundarySearch {
    const SectionShape* shape = nullptr;
    const OutlinePlan* plan = nullptr;
    double x = 0.0, y = 0.0, dz = 0.0;
    double theta = 0.0, sin_theta = 0.0, cos_theta = 1.0;
    double lo = 0.0, hi = 0.0;  // the interval the refinement narrows
    double best2 = 0.0;         // the scan's nearest squared distance
};
BoundarySearch begin_boundary_search(const SectionShape& shape, const OutlinePlan& plan, const BoundaryScan& scan,
                                     double x, double y, double dz);
// out[i] = the distance of searches[i], for n searches.
void boundary_search_distances(const BoundarySearch* searches, size_t n, double* out);

// Initial burning surface of a validated grain: core walls, steps between
// sections and uninhibited end faces (m²).
double grain_burn_surface(const Grain& grain);

// Propellant volume of a validated grain: its cylinder less its core (m³).
double grain_propellant_volume(const Grain& grain);

}  // namespace ketterly
