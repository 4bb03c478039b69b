#pragma once
// The identifiers of what Ketterly exchanges with the case program,
// recognised by form alone.
#include <cstdint>
#include <string>
#include <string_view>

// is_design_id, kept beside the design records so that the firings need not
// come up here for it.
#include "design/design_identity.hpp"

namespace ketterly {

// "wcc_" and 24 lower-case hexadecimal digits (0-9, a-f): 28 bytes in all.
bool is_case_id(std::string_view text);
// "wnd_" and up to 96 further bytes, each an ASCII letter, digit, '-' or '_'.
bool is_suggestion_id(std::string_view text);

// "wnq_", the UTC time "YYYYMMDDTHHMMSS", "_" and the low 24 bits of the seed
// as 6 lower-case hexadecimal digits: 26 bytes. `utc_text` is the clock's
// "YYYY-MM-DDTHH:MM:SS"; its dashes and colons are left out.
std::string case_request_id(std::string_view utc_text, uint32_t seed);
// The same with the clock read now.
std::string new_case_request_id(uint32_t seed);

}  // namespace ketterly
