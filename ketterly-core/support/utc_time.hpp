#pragma once
// UTC date and time as the fixed 19-character text YYYY-MM-DDTHH:MM:SS that
// documents and identifiers carry (no fraction, no zone letter).
#include <cstdint>
#include <string>

namespace ketterly {

// The current wall-clock time in UTC. Reads the clock once; never fails.
std::string utc_now_text();

// The text of a count of 100-nanosecond ticks since 1601-01-01 00:00:00 UTC
// (the clock's native count); readings before 1970 give 1970-01-01T00:00:00.
std::string utc_text_from_ticks(std::int64_t ticks_since_1601);

// The text of whole seconds since 1970-01-01 00:00:00 UTC.
std::string utc_text_from_unix_seconds(std::uint64_t seconds);

}  // namespace ketterly
