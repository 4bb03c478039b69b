/*
 * Checks the reply by taking its bytes apart again with `decode` and comparing header and values
 * with numbers that follow from simple grains. Framing, field sharing, detail levels, distances,
 * thread independence and the size limit each have a test. Most build at draft, where a grain has
 * 48 cells across.
 */
#include "burn_map/burn_field.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstring>

#include "json/parse.hpp"

namespace ketterly {
namespace {

// The braces fill Grain and its section by position, so the order of their members matters here. A
// `core_d` of 0 describes a round section without a port.
Grain round_grain(double od, double length, double core_d, bool top = false, bool bottom = false) {
    return {od, length, top, bottom, {{length, CoreShape::round, 0, {core_d}, std::nullopt}}};
}

struct Reply {
    uint32_t h = 0;
    Json header;
    std::vector<float> values;
};

// Expects a well-formed reply: the parse result is used unchecked. The floats are copied as raw
// bytes, so the host has to be little-endian.
Reply decode(const std::vector<uint8_t>& bytes) {
    Reply r;
    r.h = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    std::string text(bytes.begin() + 4, bytes.begin() + 4 + r.h);
    r.header = *parse_json(text.substr(0, text.find_last_not_of(' ') + 1));
    r.values.resize((bytes.size() - 4 - r.h) / 4);
    std::memcpy(r.values.data(), bytes.data() + 4 + r.h, r.values.size() * 4);
    return r;
}

TEST(BurnField, HeaderIsPaddedToFourBytes) {
    const std::vector<float> values{1.5f, -2.0f};
    const std::vector<uint8_t> a = burn_field_bytes(std::string(157, 'x'), values);
    EXPECT_EQ(a[0], 160);
    EXPECT_EQ(a[1] | a[2] | a[3], 0);
    // The text starts at byte 4 and ends at 161; three spaces fill up to 164, where the first
    // value begins.
    EXPECT_EQ(std::string(a.begin() + 4 + 157, a.begin() + 164), "   ");
    float first;
    std::memcpy(&first, a.data() + 164, 4);
    EXPECT_EQ(first, 1.5f);
    // A length that is already a multiple of 4 gets no padding.
    const std::vector<uint8_t> b = burn_field_bytes(std::string(160, 'x'), values);
    EXPECT_EQ(b[0], 160);
    EXPECT_EQ(b.size(), 4u + 160 + 8);
}

TEST(BurnField, EqualGrainsShareOneField) {
    auto bytes = build_burn_field({round_grain(0.05, 0.1, 0.02), round_grain(0.05, 0.1, 0.02)}, "draft");
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const Reply r = decode(*bytes);
    ASSERT_EQ(r.header["fields"].size(), 1u);
    ASSERT_EQ(r.header["grains"].size(), 2u);
    EXPECT_EQ(r.header["grains"][0]["field"], 0);
    EXPECT_EQ(r.header["grains"][1]["field"], 0);
    EXPECT_EQ(r.header["grains"][0]["z0"], 0.0);
    EXPECT_EQ(r.header["grains"][1]["z0"], 0.1);
    const Json& f = r.header["fields"][0];
    // 48 cells span the full diameter, while the 24 rows cover only one side of the mirror plane.
    EXPECT_EQ(f["nx"], 48);
    EXPECT_EQ(f["ny"], 24);
    EXPECT_EQ(f["offset"], 0);
    EXPECT_EQ(r.values.size(), f["nx"].get<size_t>() * f["ny"].get<size_t>() * f["nz"].get<size_t>());
    // Header keys in byte order, no white space.
    const std::string text(bytes->begin() + 4, bytes->begin() + 4 + r.h);
    EXPECT_TRUE(text.starts_with("{\"fields\":[{\"h\":")) << text;
}

TEST(BurnField, DetailLevels) {
    const struct {
        const char* detail;
        // The capital in "Fine" does not match, so it falls back to the normal 76.
        int nx;
    } cases[] = {{"draft", 48}, {"normal", 76}, {"Fine", 76}, {"fine", 112}, {"anything", 76}};
    for (const auto& c : cases) {
        // At 1 mm long the grain would get one layer at draft and three at fine, so the minimum of
        // 4 applies in every case.
        auto bytes = build_burn_field({round_grain(0.05, 0.001, 0.02)}, c.detail);
        ASSERT_TRUE(bytes.ok());
        const Reply r = decode(*bytes);
        EXPECT_EQ(r.header["fields"][0]["nx"], c.nx) << c.detail;
        EXPECT_EQ(r.header["fields"][0]["nz"], 4) << c.detail;  // a short grain still gets 4 layers
    }
}

TEST(BurnField, RoundGrainValuesFollowBoreAndFaces) {
    const double od = 0.05, len = 0.1, core = 0.02;
    auto bytes = build_burn_field({round_grain(od, len, core)}, "draft");
    ASSERT_TRUE(bytes.ok());
    const Reply r = decode(*bytes);
    const Json& f = r.header["fields"][0];
    const size_t nx = f["nx"], ny = f["ny"], nz = f["nz"];
    const double h = f["h"], hz = f["hz"];
    size_t checked = 0;
    for (size_t k = 0; k < nz; k += 3)
        for (size_t j = 0; j < ny; ++j)
            for (size_t i = 0; i < nx; ++i) {
                // Cell centres: x is measured from the axis at half the diameter, while y starts
                // on the axis.
                const double x = (i + 0.5) * h - od / 2, y = (j + 0.5) * h, z = (k + 0.5) * hz;
                const double rho = std::hypot(x, y);
                // Leaves out the port, the outside and a cell's width along both circles, so only
                // the propellant between them is compared.
                if (rho <= core / 2 + h || rho >= od / 2 - h) continue;
                // The front that arrives first decides: the bore, the top face or the bottom face.
                // The tolerance of 0.75 h is about 0.78 mm here.
                const double expect = std::min({rho - core / 2, z, len - z});
                EXPECT_NEAR(r.values[i + nx * j + nx * ny * k], expect, 0.75 * h) << i << "," << j << "," << k;
                ++checked;
            }
    // Without this the test would pass even if the loop skipped every cell.
    EXPECT_GT(checked, 100u);
    auto inhibited = build_burn_field({round_grain(od, len, 0.0, true, true)}, "draft");
    ASSERT_TRUE(inhibited.ok());
    const Reply s = decode(*inhibited);
    EXPECT_EQ(s.values[0], 1e10f);  // no port and no end-face limit
}

TEST(BurnField, SameBytesWithOneOrManyThreads) {
    // The star's end dimensions differ from its start, so it tapers; with the straight round grain
    // beside it the reply holds two different fields.
    Grain tapered{0.05, 0.05, false, false, {{0.05, CoreShape::star, 5, {0.012, 0.03}, Dims{0.02, 0.034}}}};
    auto run = [&](int threads) {
        // The limit lasts as long as this object, so the build has to run in the same scope.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        return build_burn_field({tapered, round_grain(0.05, 0.1, 0.02)}, "draft");
    };
    auto one = run(1), many = run(8);
    ASSERT_TRUE(one.ok() && many.ok());
    EXPECT_EQ(*one, *many);
}

TEST(BurnField, ThousandsOfGrainsAreRefused) {
    std::vector<Grain> many;
    // Lengths 0.1 µm apart keep any two grains from sharing a field. Even at the minimum of 4
    // layers each needs 4 * 112 * 56 = 25,088 values, so the total passes 40 million after about
    // 1,600 grains.
    for (int i = 0; i < 20000; ++i) many.push_back(round_grain(0.05, 0.01 + i * 1e-7, 0.02));
    auto r = build_burn_field(many, "fine");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("This design is too fine to compute")) << r.error();
}

}  // namespace
}  // namespace ketterly
