// Feeds arbitrary names to the parser of temporary, pending and claim names
// ("<name>.<pid>-<nanos>-<counter><ending>") and to the claims' age rule.
// The first byte picks the ending and the clock; the rest is the name. A name
// the parser takes is made back from what it read; a name it makes from any
// target and numbers reads back as them; written_target_name always ends on a
// name that is no temporary one; and a claim is judged abandoned only when it
// is one, always once far older than any answer takes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "exchange/inbox.hpp"
#include "files/atomic_write.hpp"

namespace {

using namespace ketterly;

constexpr std::string_view kEndings[] = {".tmp", exchange::kClaimEnding, exchange::kPendingEnding, ".x"};

void check_parsed(std::string_view name, std::string_view ending) {
    const auto writer = temporary_file_writer(name, ending);
    const auto nanos = temporary_file_nanos(name, ending);
    if (writer.has_value() != nanos.has_value()) std::abort();
    if (!writer) return;
    const std::string_view target = temporary_target_name(name, ending);
    if (target.empty() || !name.starts_with(std::string(target) + ".") || !name.ends_with(ending)) std::abort();
    const std::string again = temporary_file_name(target, *writer, *nanos, 0, ending);
    if (temporary_file_writer(again, ending) != writer || temporary_file_nanos(again, ending) != nanos ||
        temporary_target_name(again, ending) != target)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view ending = kEndings[pick % std::size(kEndings)];
    check_parsed(name, ending);

    const std::string_view written = written_target_name(name);
    if (!name.starts_with(written) || temporary_file_writer(written)) std::abort();

    // Any target and numbers: the name made of them reads back as them.
    if (!name.empty() && name.find('\0') == std::string_view::npos) {
        const std::uint64_t pid = size * 7919u + pick, nanos = std::uint64_t{pick} << 56 | size, counter = pick;
        const std::string made = temporary_file_name(name, pid, nanos, counter, ending);
        if (temporary_file_writer(made, ending) != pid || temporary_file_nanos(made, ending) != nanos ||
            temporary_target_name(made, ending) != name)
            std::abort();
    }

    // The claims' rule, with a clock anywhere from before 1970 to far ahead.
    using clock = std::chrono::system_clock;
    const auto now = clock::time_point(std::chrono::duration_cast<clock::duration>(
        std::chrono::hours(24 * 365) * (static_cast<int>(pick) - 64)));
    const auto dead = [](std::uint64_t) { return false; };
    const auto alive = [](std::uint64_t) { return true; };
    const bool claim = temporary_file_writer(name, exchange::kClaimEnding).has_value();
    if (!claim && (exchange::is_abandoned_claim(name, now, dead) || exchange::is_abandoned_claim(name, now, alive)))
        std::abort();
    if (claim) {
        const auto taken = std::chrono::nanoseconds(
            static_cast<std::int64_t>(std::min<std::uint64_t>(*temporary_file_nanos(name, exchange::kClaimEnding),
                                                              INT64_MAX / 2)));
        const auto long_after = clock::time_point(std::chrono::duration_cast<clock::duration>(taken)) +
                                exchange::kClaimLimit + std::chrono::seconds(1);
        if (*temporary_file_nanos(name, exchange::kClaimEnding) <= INT64_MAX / 2 &&
            !exchange::is_abandoned_claim(name, long_after, alive))
            std::abort();
        // A claim whose owner ended is given back whatever the clock says,
        // but within its first seconds.
        if (exchange::is_abandoned_claim(name, now, alive) && !exchange::is_abandoned_claim(name, now, dead))
            std::abort();
    }
    return 0;
}
