#pragma once
// The closed surface of one grain, built from rings of core boundary points
// sampled at shared angles (D-grain and C-slot grains are prisms, see
// cut_prism.hpp). Each triangle is tagged burning (core wall, step faces,
// faces inside the core, end faces that are not inhibited) or non-burning
// (outer wall, inhibited end faces).
#include <utility>
#include <vector>

#include "design/grain.hpp"
#include "meshes/mesh.hpp"

namespace ketterly {

// One cross-section of the core at axial position z (from the grain's head-end
// face): the boundary point and its distance from the axis at each angle.
struct CoreRing {
    std::vector<double> radii;
    std::vector<std::pair<double, double>> points;
    double z = 0.0;
    std::pair<double, double> centre{0.0, 0.0};  // (offset, 0) for a moon, else the axis
};

// True when every point of the ring is exactly the axis: a round core that
// starts at zero diameter, meshed as the tip of a cone.
bool ring_is_axis_point(const CoreRing& ring);

// The length of the leading solid sections: the plug ahead of the core.
double leading_solid_length(const std::vector<Section>& sections);

// True when the leading solid sections fill the grain (to a part in 10⁹): an
// end burner, with no core to mesh and no mandrel.
bool solid_throughout(const Grain& grain);

// The angles every ring of the grain uses, ascending in [0, 2π): a uniform
// set plus the star tips and valleys and the fin corners, so the mesh passes
// exactly through the shape's corners.
std::vector<double> mesh_angles(const std::vector<Section>& sections, bool for_export);

// The core's rings between two axial positions, in axial order. When not
// empty the first lies exactly at z_start and the last exactly at z_end; no ring
// repeats its predecessor (a step between sections keeps two rings at one z).
std::vector<CoreRing> core_rings(const Grain& grain, const std::vector<double>& angles, double z_start,
                                 double z_end, bool for_export);

// An upper bound on the vertices of the grain's mesh (and of its mandrel's),
// worked out without meshing: callers refuse designs too detailed to draw
// before they exhaust memory (a star of a billion points is a valid shape).
double grain_mesh_vertex_bound(const Grain& grain, bool for_export);

// The grain's closed surface, its head-end face at z = axial_offset. The grain
// must have passed validate_grain.
TaggedMesh mesh_grain(const Grain& grain, double axial_offset, bool for_export);

}  // namespace ketterly
