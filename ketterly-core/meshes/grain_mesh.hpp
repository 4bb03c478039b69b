#pragma once
// The closed surface of one grain, built from rings of core boundary points
// sampled at shared angles (D-grain and C-slot grains are prisms, see
// cut_prism.hpp). Each triangle is tagged burning (core wall, step faces,
// faces inside the core, end faces that are not inhibited) or non-burning
// (outer wall, inhibited end faces).
#include <optional>
#include <string>
#include <string_view>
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

// How many mesh points a task may build, and the words its refusals use.
struct MeshBudget {
    bool for_export = false;
    double grain_vertices = 0;    // for any one grain (and its mandrel)
    double motor_vertices = 0;    // for the whole stack
    std::string_view task;        // "draw in the 3D view"
    std::string_view limit_by;    // "the view draws"
};

// The sentence refusing grains whose vertex bound exceeds the budget, for one
// grain or for them all together; none when they fit.
std::optional<std::string> mesh_budget_refusal(const std::vector<Grain>& grains, const MeshBudget& budget);

// The grain's closed surface, its head-end face at z = axial_offset. The grain
// must have passed validate_grain.
TaggedMesh mesh_grain(const Grain& grain, double axial_offset, bool for_export);

}  // namespace ketterly
