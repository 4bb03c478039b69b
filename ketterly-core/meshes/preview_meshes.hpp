#pragma once
// The body of the page's `preview_meshes` command: the meshes of the 3-D views
// at preview detail, placed along the motor axis as the grains are stacked.
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "meshes/grain_mesh.hpp"
#include "meshes/mesh.hpp"
#include "support/result.hpp"

namespace ketterly {

struct MeshPreview {
    std::vector<Mesh> meshes;
    std::vector<std::string> notes;
};

// Far beyond any real grain (a long tapered star needs some 20 000 points),
// yet small enough that the answer stays a few tens of megabytes; the whole
// stack, ten such grains and more, still a reply of well under a hundred
// megabytes built in a second or two. Triangles follow the points (about two
// a point), so the points bound both.
inline constexpr MeshBudget kPreviewMeshBudget{false, 250000, 500000, "draw in the 3D view", "the view draws"};

// The preview's mode that shows the mandrels; any other text shows the grains.
inline constexpr std::string_view kMandrelMode = "mandrel";

// Validates the design (its message on failure), then meshes every grain head
// end first. Grain mode: two meshes a grain, its burning surfaces then its
// non-burning ones, and no notes. Mandrel mode: every mandrel piece of every
// grain, and one note a grain ("Grain N: " ahead of it when there are several).
Result<MeshPreview> preview_meshes_body(const Motor& motor, const std::string& mode);

// Compact JSON: {"meshes":[{"positions":[...],"indices":[...]},...],"notes":[...]};
// positions in the shortest text of each 32-bit value (null when not finite).
std::string mesh_preview_json_text(const MeshPreview& preview);

// The command's answer for a design read from its arguments: the JSON text, or
// the failure's sentence.
Result<std::string> preview_meshes_command(const Motor& motor, const std::string& mode);

}  // namespace ketterly
