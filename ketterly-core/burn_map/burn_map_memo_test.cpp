/*
 * Checks that the memo hands back the very same map for equal grains at the same resolution, and
 * builds a matching new one when either differs. Pointer equality tells a kept map from a rebuilt
 * one, while the tables are compared with those of a direct build. A failed request between two
 * equal ones must leave the kept map in place.
 */
#include "burn_map/burn_map_memo.hpp"

#include <gtest/gtest.h>

#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

// Equal maps, bit for bit, table by table.
void expect_same_map(const BurnMap& a, const BurnMap& b) {
    EXPECT_EQ(a.slices, b.slices);
    EXPECT_EQ(a.tables, b.tables);
    EXPECT_EQ(a.face_tables, b.face_tables);
    EXPECT_EQ(a.web_step, b.web_step);
}

TEST(BurnMapMemo, KeepsTheLastMapForEqualGrainsOnly) {
    BurnMapMemo memo;
    const std::vector<Grain> bates = test_motors::bates_motor(2).grains;
    const std::vector<Grain> star = {test_motors::star_grain()};
    auto first = memo.map_for(bates, Resolution::draft);
    ASSERT_TRUE(first.ok()) << first.error();
    const std::vector<Grain> copy = bates;  // equal grains, another vector
    auto again = memo.map_for(copy, Resolution::draft);
    ASSERT_TRUE(again.ok());
    // Holds only while the draft map's tables fit within kKeptBytes; a larger map would be built
    // on both calls.
    EXPECT_EQ(again->get(), first->get()) << "the kept map is shared, not built again";

    std::vector<Grain> longer = bates;
    longer[1].length += 1e-6;
    struct Case {
        const char* name;
        const std::vector<Grain>& grains;
        Resolution resolution;
    };
    const Case others[] = {
        {"another resolution", bates, Resolution::normal},
        {"one grain a micrometre longer", longer, Resolution::draft},
        {"another core", star, Resolution::draft},
    };
    for (const Case& c : others) {
        auto kept = memo.map_for(c.grains, c.resolution);
        ASSERT_TRUE(kept.ok()) << c.name;
        auto built = build_burn_map(c.grains, c.resolution);
        ASSERT_TRUE(built.ok()) << c.name;
        SCOPED_TRACE(c.name);
        expect_same_map(**kept, *built);
    }
    // Only the last is kept: the first grains are built anew, to the same bits.
    auto back = memo.map_for(bates, Resolution::draft);
    ASSERT_TRUE(back.ok());
    // first still owns its map, so a rebuilt one cannot land at the same address and the pointers
    // must differ.
    EXPECT_NE(back->get(), first->get());
    expect_same_map(**back, **first);
}

TEST(BurnMapMemo, ARefusedMapLeavesTheKeptOne) {
    BurnMapMemo memo;
    const std::vector<Grain> bates = test_motors::bates_motor(2).grains;
    auto kept = memo.map_for(bates, Resolution::draft);
    ASSERT_TRUE(kept.ok());
    std::vector<Grain> coreless = bates;
    coreless[0].sections.clear();
    // The emptied section list makes these grains unequal to the kept ones, so the request goes on
    // to the builder and fails there, before anything is stored.
    auto refused = memo.map_for(coreless, Resolution::draft);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Each grain needs at least one core section.");
    auto again = memo.map_for(bates, Resolution::draft);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->get(), kept->get());
}

}  // namespace
}  // namespace ketterly
