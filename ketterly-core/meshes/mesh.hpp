#pragma once
// Triangle meshes of grains and mandrels, as the 3-D views and the STL and
// STEP writers take them.
//
// Frame: z is the motor axis, growing from the head end toward the nozzle;
// x and y span the cross-section. Positions are metres as 32-bit floats, three
// per vertex; indices three per triangle, wound counter-clockwise seen from
// outside the solid.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ketterly {

struct Mesh {
    std::vector<float> positions;
    std::vector<uint32_t> indices;

    size_t vertex_count() const { return positions.size() / 3; }
    size_t triangle_count() const { return indices.size() / 3; }
};

// Surface tags of a grain mesh, one per triangle.
inline constexpr uint8_t kBurningTag = 0;
inline constexpr uint8_t kNonBurningTag = 1;

struct TaggedMesh : Mesh {
    std::vector<uint8_t> tags;  // one per triangle, in triangle order
};

// The two levels of detail: the coarse preview of the page's 3-D views and the
// fine detail of exported files.
struct MeshResolution {
    uint32_t featured_steps;  // uniform angular steps when a section is not round or solid
    uint32_t plain_steps;     // uniform angular steps for round and solid sections only
    double taper_step;        // axial step along tapered sections, m
    uint32_t arc_segments;    // D-grain and C-slot outline: segments of the outer arc
    uint32_t run_segments;    // ... and per straight run
};

constexpr MeshResolution mesh_resolution(bool for_export) {
    return for_export ? MeshResolution{720, 360, 0.005, 360, 8} : MeshResolution{192, 96, 0.012, 96, 4};
}

// Appends one vertex (the coordinates are narrowed to 32 bits here, once).
inline void push_vertex(Mesh& mesh, double x, double y, double z) {
    mesh.positions.push_back(static_cast<float>(x));
    mesh.positions.push_back(static_cast<float>(y));
    mesh.positions.push_back(static_cast<float>(z));
}

inline void push_triangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
}

// Joins the ring of n vertices starting at ring_a to the ring of n vertices
// starting at ring_b with 2n triangles; triangles 2i and 2i+1 cover the segment
// from point i to point i+1 (wrapping). With both rings counter-clockwise and b
// nozzle-ward of a (or level with it), flip false faces away from the axis (an
// outer wall, a head-end annulus whose ring a is the inner one); flip true
// faces toward it (a core wall, a nozzle-end annulus). Appends no tags.
void stitch_rings(Mesh& mesh, uint32_t ring_a, uint32_t ring_b, uint32_t n, bool flip);

// Moves a mesh along the axis; only z changes, rounded once from the 64-bit sum.
void shift_along_axis(Mesh& mesh, double offset);

// Appends `count` copies of `tag` to the mesh's tags.
inline void push_tags(TaggedMesh& mesh, size_t count, uint8_t tag) { mesh.tags.insert(mesh.tags.end(), count, tag); }

}  // namespace ketterly
