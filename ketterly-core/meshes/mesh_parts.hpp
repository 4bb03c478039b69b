#pragma once
// Splitting a tagged grain mesh into its surfaces, and binary STL bytes.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "meshes/mesh.hpp"

namespace ketterly {

// The triangles carrying `tag`, in source order with their winding, on just
// the vertices they use (in order of first use). Triangles without a tag and
// tags without a triangle are ignored.
Mesh extract_mesh_part(const Mesh& mesh, const std::vector<uint8_t>& tags, uint8_t tag);

// Inches per metre, the scale of an STL in inches (millimetres use 1000).
inline constexpr double kInchesPerMetre = 39.37007874015748;

// The whole binary STL file of the meshes in list order: an 80-byte header
// "Ketterly <label>" (cut or space-padded), the facet count, then 50 bytes a
// triangle (unit normal, three vertices, a zero attribute count), all
// little-endian. `scale` turns metres into the file's unit.
std::vector<uint8_t> write_binary_stl(std::span<const Mesh> meshes, double scale, std::string_view label);

// The same file of meshes held elsewhere, in list order.
std::vector<uint8_t> binary_stl_of(std::span<const Mesh* const> meshes, double scale, std::string_view label);

}  // namespace ketterly
