/*
 * Checks the splitting of meshes by tag and the exact bytes of the STL writer. Expected counts
 * come from a solid grain and from meshes small enough to work out by hand. The file tests read
 * values back at fixed byte offsets through read_u32 and read_f32, so a field that moves or
 * changes size fails them.
 */
#include "meshes/mesh_parts.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "meshes/grain_mesh.hpp"
#include "meshes/mesh_test_support.hpp"

namespace ketterly {
namespace {

uint32_t read_u32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first, since a plain uint8_t is promoted to int and a value of 128
    // or more would land on the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
float read_f32(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t u = read_u32(b, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
std::string header(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.begin() + 80); }

// With the head end inhibited and no core, the nozzle-end disk is the one burning surface.
Grain end_burner() {
    Grain g;
    g.od = 0.054;
    g.length = 0.08;
    g.inhibit_top = true;
    Section s;
    s.kind = CoreShape::solid;
    s.length = 0.08;
    g.sections = {s};
    return g;
}

TEST(MeshParts, SolidGrainSplitsIntoWallWithHeadDiskAndNozzleDisk) {
    const TaggedMesh m = mesh_grain(end_burner(), 0.0, false);
    const size_t n = 96;
    const Mesh cold = extract_mesh_part(m, m.tags, kNonBurningTag);
    // The wall takes two triangles for each of the 96 points around and the head disk one, 288 in
    // all. The vertices are two rings of 96 and the centre of the disk, 193.
    EXPECT_EQ(cold.triangle_count(), 3 * n);
    EXPECT_EQ(cold.vertex_count(), 2 * n + 1);
    const Mesh hot = extract_mesh_part(m, m.tags, kBurningTag);
    EXPECT_EQ(hot.triangle_count(), n);
    EXPECT_EQ(hot.vertex_count(), n + 1);
    // Vertices come in order of first use; the triangles keep their winding.
    EXPECT_EQ(hot.indices[0], 0u);
    EXPECT_EQ(hot.indices[1], 1u);
    EXPECT_EQ(hot.indices[2], 2u);
    // Starts at 2 and steps by 3 to read z alone: the whole burning disk lies at the grain's
    // length.
    for (size_t i = 2; i < hot.positions.size(); i += 3) EXPECT_FLOAT_EQ(hot.positions[i], 0.08f);
    EXPECT_EQ(extract_mesh_part(m, m.tags, 7).positions.size(), 0u);
}

TEST(MeshParts, TagsAndTrianglesBeyondEachOtherAreIgnored) {
    Mesh m;
    for (int i = 0; i < 4; ++i) push_vertex(m, i, 0, 0);
    m.indices = {0, 1, 2, 1, 2, 3};
    // One tag for two triangles: the second triangle has none and is dropped.
    const Mesh few_tags = extract_mesh_part(m, {0}, 0);
    EXPECT_EQ(few_tags.indices, (std::vector<uint32_t>{0, 1, 2}));
    // Tag 0 matches the second triangle only, and the last two tags have no triangle. Vertices 1,
    // 2, 3 are renumbered from zero but keep their x values.
    const Mesh many_tags = extract_mesh_part(m, {1, 0, 0, 0}, 0);
    EXPECT_EQ(many_tags.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(many_tags.positions, (std::vector<float>{1, 0, 0, 2, 0, 0, 3, 0, 0}));
}

TEST(BinaryStl, EmptyListIsHeaderAndZeroCount) {
    const auto b = write_binary_stl({}, 1000, "");
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(header(b), "Ketterly" + std::string(72, ' '));
    EXPECT_EQ(read_u32(b, 80), 0u);
}

TEST(BinaryStl, HeaderIsPaddedOrCutAtEightyBytes) {
    // The name and its space take 9 bytes, so 71 more fill the header exactly.
    const std::string fits(71, 'a');
    EXPECT_EQ(header(write_binary_stl({}, 1, fits)), "Ketterly " + fits);
    EXPECT_EQ(header(write_binary_stl({}, 1, "grain 1")), "Ketterly grain 1" + std::string(64, ' '));
    // 70 ASCII bytes then a two-byte character straddling byte 80: cut inside it.
    const std::string straddle = std::string(70, 'b') + "\xC3\xA9" + "tail";
    const auto b = write_binary_stl({}, 1, straddle);
    EXPECT_EQ(header(b), ("Ketterly " + straddle).substr(0, 80));
    // 9 + 70 bytes come first, so the character's first byte lands at index 79 and its second is
    // cut off.
    EXPECT_EQ(b[79], 0xC3);
    EXPECT_EQ(b.size(), 84u);
}

TEST(BinaryStl, FacetLayoutNormalsAndScale) {
    Mesh a;
    push_vertex(a, 0, 0, 0);
    push_vertex(a, 0.05, 0, 0);
    push_vertex(a, 0, 0.05, 0);
    a.indices = {0, 1, 2};
    Mesh degenerate = a;
    degenerate.indices = {0, 1, 1};  // zero cross product: kept, with a zero normal
    const auto b = write_binary_stl(std::vector<Mesh>{a, degenerate}, 1000, "x");
    ASSERT_EQ(b.size(), 84u + 2 * 50);
    EXPECT_EQ(read_u32(b, 80), 2u);
    // Within a facet the normal starts at byte 0, the vertices at 12, 24 and 36, and the attribute
    // count at 48.
    const size_t f = 84;
    EXPECT_EQ(read_f32(b, f), 0.0f);
    EXPECT_EQ(read_f32(b, f + 4), 0.0f);
    EXPECT_EQ(read_f32(b, f + 8), 1.0f);  // counter-clockwise about +z
    EXPECT_EQ(read_f32(b, f + 24), 50.0f);   // second vertex x in millimetres
    EXPECT_EQ(read_f32(b, f + 40), 50.0f);   // third vertex y
    EXPECT_EQ(b[f + 48], 0);
    EXPECT_EQ(b[f + 49], 0);
    const size_t g = f + 50;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(read_f32(b, g + 4 * k), 0.0f);
    EXPECT_EQ(read_f32(b, g + 24), 50.0f);
    // The third vertex repeats the second, so its x is 50 as well.
    EXPECT_EQ(read_f32(b, g + 36), 50.0f);

    const auto inches = write_binary_stl(std::vector<Mesh>{a}, kInchesPerMetre, "x");
    // 0.05 m times 39.37 is 1.9685 inches.
    EXPECT_NEAR(read_f32(inches, f + 24), 1.9685, 1e-4);
}

TEST(BinaryStl, GrainFileLengthFollowsItsTriangles) {
    const TaggedMesh m = mesh_grain(end_burner(), 0.0, false);
    const auto b = write_binary_stl(std::vector<Mesh>{m, m}, 1000, "two");
    EXPECT_EQ(read_u32(b, 80), 2 * m.triangle_count());
    EXPECT_EQ(b.size(), 84 + 50 * 2 * m.triangle_count());
}

}  // namespace
}  // namespace ketterly
