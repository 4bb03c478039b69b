/*
 * Copies the triangles of one tag out of a mesh onto a compact vertex list, and turns meshes into
 * binary STL bytes. The two jobs share no state. For STL, write_binary_stl gathers pointers to its
 * meshes and leaves the work to binary_stl_of, which counts the facets first because the count
 * precedes them in the file.
 */
#include "meshes/mesh_parts.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace ketterly {

Mesh extract_mesh_part(const Mesh& mesh, const std::vector<uint8_t>& tags, uint8_t tag) {
    // Marks a source vertex that has no copy in the output yet.
    constexpr uint32_t kNotCopied = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> remap(mesh.vertex_count(), kNotCopied);
    Mesh out;
    // The smaller count keeps both tags[j] and the three indices of triangle j in range.
    const size_t triangles = std::min(tags.size(), mesh.triangle_count());
    for (size_t j = 0; j < triangles; ++j) {
        if (tags[j] != tag) continue;
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t e = mesh.indices[3 * j + c];
            if (remap[e] == kNotCopied) {
                // Taken before the positions are appended, so it is the slot the vertex is about
                // to fill. A lone triangle 1, 2, 3 becomes 0, 1, 2.
                remap[e] = static_cast<uint32_t>(out.vertex_count());
                out.positions.insert(out.positions.end(), mesh.positions.begin() + 3 * size_t{e},
                                     mesh.positions.begin() + 3 * size_t{e} + 3);
            }
            out.indices.push_back(remap[e]);
        }
    }
    return out;
}

namespace {

// Shifting the value rather than copying its memory gives low byte first on any host: 0x01020304
// goes out as 04 03 02 01.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Narrowing to float comes last, so scaling and normals are worked out in double.
void put_f32(std::vector<uint8_t>& out, double v) { put_u32(out, std::bit_cast<uint32_t>(static_cast<float>(v))); }

struct Vec3 {
    double x, y, z;
};

}  // namespace

std::vector<uint8_t> write_binary_stl(std::span<const Mesh> meshes, double scale, std::string_view label) {
    std::vector<const Mesh*> list;
    list.reserve(meshes.size());
    for (const Mesh& m : meshes) list.push_back(&m);
    return binary_stl_of(list, scale, label);
}

std::vector<uint8_t> binary_stl_of(std::span<const Mesh* const> meshes, double scale, std::string_view label) {
    size_t facets = 0;
    for (const Mesh* m : meshes) facets += m->triangle_count();

    std::vector<uint8_t> out;
    // 84 is the header and the four-byte count; 50 is twelve floats of four bytes and two
    // attribute bytes. Two facets make 184 bytes.
    out.reserve(84 + 50 * facets);
    std::string header = "Ketterly " + std::string(label);
    header.resize(80, ' ');  // cut at byte 80, even inside a character, or padded
    out.insert(out.end(), header.begin(), header.end());
    put_u32(out, static_cast<uint32_t>(facets));

    for (const Mesh* mesh : meshes) {
        const Mesh& m = *mesh;
        auto vertex = [&](uint32_t i) {
            const float* p = m.positions.data() + 3 * size_t{i};
            return Vec3{p[0] * scale, p[1] * scale, p[2] * scale};
        };
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const Vec3 a = vertex(m.indices[t]), b = vertex(m.indices[t + 1]), c = vertex(m.indices[t + 2]);
            const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
            Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const double len2 = n.x * n.x + n.y * n.y + n.z * n.z;
            // A triangle without area has no direction. Dividing by its zero length would write
            // NaN, so it keeps its place in the file with a zero normal.
            if (len2 > 0) {
                const double len = std::sqrt(len2);
                n = {n.x / len, n.y / len, n.z / len};
            } else {
                n = {0, 0, 0};
            }
            for (const Vec3& q : {n, a, b, c}) {
                put_f32(out, q.x);
                put_f32(out, q.y);
                put_f32(out, q.z);
            }
            out.push_back(0);
            out.push_back(0);
        }
    }
    return out;
}

}  // namespace ketterly
