/*
 * Pins the id lookup and the published registry document, whose text other programs read. The
 * document is checked twice, as raw text for number format and member order, and as parsed JSON
 * for the values, because parsing would hide the first two.
 */
#include "reference/reference_designs.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace ketterly {
namespace {

// The refused ids cover a change of case, a prefix, an empty id and a trailing space, so a lookup
// that trims, folds case or matches partly fails here.
TEST(ReferenceDesigns, LookupIsExactAndRefusalRepeatsTheId) {
    for (std::string_view id : {"REF-BATES-50", "REF-EB-50-HI", "REF-EB-50-MID"}) {
        auto found = reference_design_by_id(id);
        ASSERT_TRUE(found) << id;
        EXPECT_EQ((*found)->id, id);
    }
    for (std::string_view id : {"ref-bates-50", "REF-BATES", "", "REF-EB-50-HI "}) {
        auto refused = reference_design_by_id(id);
        ASSERT_FALSE(refused) << id;
        EXPECT_EQ(refused.error(), "Ketterly has no reference design " + std::string(id) +
                                       ". They are REF-BATES-50, REF-EB-50-HI and REF-EB-50-MID.");
    }
}

TEST(ReferenceDesigns, RegistryDocumentIsStableAndReadsBack) {
    const std::string text = write_reference_registry();
    // Two calls must agree byte for byte, not just in meaning.
    EXPECT_EQ(text, write_reference_registry());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Whole floating-point values must keep their \".0\", and an empty list must stay on one line.
    EXPECT_NE(text.find("\"caution_flux\": 700.0,"), std::string::npos);
    EXPECT_NE(text.find("\"case_rating_pa\": 10000000.0,"), std::string::npos);
    EXPECT_NE(text.find("\"mandrels_m\": [],"), std::string::npos);

    auto doc = parse_json(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["format"], "brennock.eb-reference-motors");
    EXPECT_EQ((*doc)["version"], 1);
    EXPECT_TRUE((*doc)["version"].is_number_unsigned());
    EXPECT_EQ((*doc)["reference_od_m"].get<double>(), 0.05);
    EXPECT_EQ((*doc)["caution_flux"].get<double>(), 700.0);
    EXPECT_TRUE((*doc)["hardware_default"]["placeholder"].get<bool>());
    EXPECT_EQ((*doc)["appendix_c"].size(), 11u);
    EXPECT_EQ((*doc)["appendix_c"][0], "seg_len    = (3*D + d)/2");

    const auto& designs = (*doc)["designs"];
    ASSERT_EQ(designs.size(), 3u);
    const char* ids[] = {"REF-BATES-50", "REF-EB-50-HI", "REF-EB-50-MID"};
    const char* purposes[] = {"base_rate", "erosive_characterization", "erosive_characterization"};
    // Exact comparison is intended: each core must survive being written and parsed without losing
    // a bit.
    const double cores[] = {0.03, 0.0145, 0.0185};
    const unsigned segments[] = {2, 3, 3};
    const unsigned nozzles[] = {3, 1, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(designs[i]["id"], ids[i]);
        EXPECT_EQ(designs[i]["purpose"], purposes[i]);
        EXPECT_EQ(designs[i]["core_d_m"].get<double>(), cores[i]);
        EXPECT_EQ(designs[i]["segments"].get<unsigned>(), segments[i]);
        EXPECT_EQ(designs[i]["nozzles"].get<unsigned>(), nozzles[i]);
    }
    EXPECT_EQ(designs[0]["taps"], Json::array({"head"}));
    EXPECT_EQ(designs[2]["taps"], Json::array({"head", "aft"}));
    // Members in the order the family's readers expect.
    EXPECT_LT(text.find("\"notice\""), text.find("\"designs\""));
    // Compares positions in the text. These two checks pin the notice before the designs and the
    // hardware before the formulas, not the full order.
    EXPECT_LT(text.find("\"hardware_default\""), text.find("\"appendix_c\""));
}

}  // namespace
}  // namespace ketterly
