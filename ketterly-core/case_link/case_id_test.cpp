/*
 * Checks the id tests and the request id builder against fixed texts, and what a motor must carry
 * before it yields a design stamp.
 */
#include "case_link/case_id.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "case_link/design_stamp.hpp"

namespace ketterly {
namespace {

TEST(DesignIds, TheOneRuleForADesignsId) {
    const std::string hex24 = "0123456789abcdef01234567";
    const std::pair<std::string, bool> cases[] = {
        {"ktd_" + hex24, true},
        {"ktd_0123456789aBcdef01234567", false},  // a capital among the digits
        {"KTD_" + hex24, false},
        {"ktd_" + hex24.substr(1), false},        // 23 digits
        {"ktd_" + hex24 + "8", false},            // 25 digits
        {"wcc_" + hex24, false},                  // a case id
        {"", false},
    };
    for (const auto& [text, design] : cases) {
        EXPECT_EQ(is_design_id(text), design) << text;
        // No text may pass as both kinds of id.
        EXPECT_FALSE(is_case_id(text) && design) << text;
    }
    EXPECT_FALSE(is_case_id("ktd_" + hex24));
}

TEST(CaseRequestIds, ClockTextAndTheSeedsLowBits) {
    // Only the low 24 bits of the seed show: 2^24 + 1 leaves 000001, and 0xDEADBEEF leaves adbeef.
    const std::pair<uint32_t, std::string> cases[] = {
        {0u, "wnq_20261217T091256_000000"},
        {(1u << 24) + 1u, "wnq_20261217T091256_000001"},
        {0xDEADBEEFu, "wnq_20261217T091256_adbeef"},
    };
    for (const auto& [seed, id] : cases) EXPECT_EQ(case_request_id("2026-12-17T09:12:56", seed), id);
    // The clock is live, so the time is checked by shape alone. The seed 42 is 2a in hexadecimal.
    const std::string now = new_case_request_id(42);
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(wnq_\d{8}T\d{6}_00002a)"))) << now;
}

// The motor is tried without a revision, then with all three parts, then without its hash.
TEST(SavedDesignStamp, NeedsIdRevisionAndHash) {
    Motor m;
    m.id = "ktd_x";  // not tested here: callers test the form
    m.content_sha256 = "abc";
    EXPECT_EQ(saved_design_stamp(m), std::nullopt);
    m.revision = 3;
    EXPECT_EQ(saved_design_stamp(m), (DesignStamp{"ktd_x", "abc", 3}));
    m.content_sha256.reset();
    EXPECT_EQ(saved_design_stamp(m), std::nullopt);
}

}  // namespace
}  // namespace ketterly
