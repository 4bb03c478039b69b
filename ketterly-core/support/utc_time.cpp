/*
 * Turns a clock reading into UTC date text by integer arithmetic alone. The current time and a
 * tick count both pass through utc_text_from_ticks, which clamps early readings and drops the
 * fraction, then through utc_text_from_unix_seconds, which works out the date.
 */
#include "support/utc_time.hpp"

#include <chrono>
#include <cstdio>

namespace ketterly {

namespace {
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicks1601To1970 = 116'444'736'000'000'000;
}  // namespace

std::string utc_text_from_unix_seconds(std::uint64_t s) {
    const std::uint64_t days = s / 86400;
    const std::uint64_t t = s - days * 86400;
    const std::uint64_t hour = t / 3600;
    const std::uint64_t minute = (t - hour * 3600) / 60;
    const std::uint64_t second = t % 60;

    // Civil date from a day count, with years starting on 1 March so that the
    // leap day falls at the end of the counted year.
    const std::uint64_t z = days + 719468;
    const std::uint64_t era = z / 146097;
    const std::uint64_t doe = z - era * 146097;
    // The last correction holds the final day of a 400-year era in year 399. For 2000-02-29, doe
    // is 146096 and (146096 - 100 + 4 - 1) / 365 gives 399; without the final 1 it would give 400.
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const std::uint64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the counted year that began the previous March, so they need
    // one added.
    const std::uint64_t year = yoe + 400 * era + (month <= 2 ? 1 : 0);

    char text[64];
    std::snprintf(text, sizeof text, "%04llu-%02llu-%02lluT%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(year), static_cast<unsigned long long>(month),
                  static_cast<unsigned long long>(day), static_cast<unsigned long long>(hour),
                  static_cast<unsigned long long>(minute), static_cast<unsigned long long>(second));
    return text;
}

std::string utc_text_from_ticks(std::int64_t ticks_since_1601) {
    // Subtract in a form that cannot overflow for very early readings.
    if (ticks_since_1601 < kTicks1601To1970) return utc_text_from_unix_seconds(0);
    const auto since_1970 = static_cast<std::uint64_t>(ticks_since_1601 - kTicks1601To1970);
    return utc_text_from_unix_seconds(since_1970 / kTicksPerSecond);
}

std::string utc_now_text() {
    using namespace std::chrono;
    const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(
                           system_clock::now().time_since_epoch())
                           .count();
    // Adds the offset that utc_text_from_ticks takes off again, so a clock set before 1970 meets
    // the same clamp.
    return utc_text_from_ticks(ticks + kTicks1601To1970);
}

}  // namespace ketterly
