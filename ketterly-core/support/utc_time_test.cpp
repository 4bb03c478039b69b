/*
 * Pins the date arithmetic at leap days and century ends, the clamp before 1970, the dropping of
 * fractions and the shape of the current time. Apart from the current time, inputs are fixed
 * counts, so results don't depend on when the tests run.
 */
#include "support/utc_time.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace ketterly {
namespace {

constexpr std::int64_t kEpochTicks = 116'444'736'000'000'000;
constexpr std::int64_t kTick = 1;
constexpr std::int64_t kSecond = 10'000'000;
constexpr std::uint64_t kDay = 86400;

TEST(UtcTime, DatesAcrossLeapYearsAndCenturies) {
    struct Case {
        std::uint64_t seconds;
        const char* text;
    };
    // 2000 has a 29 February but 2100 has none, so one day after 2100-02-28 is 1 March. The last
    // day of 2023 is 364 days after its first, that of leap year 2024 is 365.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00"},
        {1736240703, "2025-01-07T09:05:03"},
        {951782400, "2000-02-29T00:00:00"},
        {1709164800, "2024-02-29T00:00:00"},
        {4107456000, "2100-02-28T00:00:00"},
        {4107456000 + kDay, "2100-03-01T00:00:00"},
        {1672531200 + 364 * kDay, "2023-12-31T00:00:00"},
        {1704067200 + 365 * kDay, "2024-12-31T00:00:00"},
        {253402300799, "9999-12-31T23:59:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(utc_text_from_unix_seconds(c.seconds), c.text) << c.seconds;
}

TEST(UtcTime, ClockBeforeNineteenSeventyGivesTheEpoch) {
    EXPECT_EQ(utc_text_from_ticks(kEpochTicks), "1970-01-01T00:00:00");
    EXPECT_EQ(utc_text_from_ticks(kEpochTicks - kTick), "1970-01-01T00:00:00");
    EXPECT_EQ(utc_text_from_ticks(0), "1970-01-01T00:00:00");
    EXPECT_EQ(utc_text_from_ticks(INT64_MIN), "1970-01-01T00:00:00");
}

TEST(UtcTime, FractionOfASecondIsDropped) {
    const std::int64_t new_year_2025 = kEpochTicks + 1735689600LL * kSecond;
    EXPECT_EQ(utc_text_from_ticks(new_year_2025 - kTick), "2024-12-31T23:59:59");
    EXPECT_EQ(utc_text_from_ticks(new_year_2025), "2025-01-01T00:00:00");
    // Eight tenths of a second is 8,000,000 ticks; rounding instead of truncating would give
    // 09:05:04.
    EXPECT_EQ(utc_text_from_ticks(kEpochTicks + 1736240703LL * kSecond + 8 * kSecond / 10),
              "2025-01-07T09:05:03");
}

TEST(UtcTime, NowHasTheFixedForm) {
    EXPECT_TRUE(std::regex_match(utc_now_text(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
}

}  // namespace
}  // namespace ketterly
