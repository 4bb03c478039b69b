#pragma once
// Whether a text has the form of a saved design's id.
#include <string_view>

#include "support/prefixed_id.hpp"

namespace ketterly {

// "ktd_" and 24 lower-case hexadecimal digits (0-9, a-f): 28 bytes in all.
// The one rule by which everything decides whether a design carries an id.
inline bool is_design_id(std::string_view text) { return is_prefixed_hex_id(text, "ktd_"); }

}  // namespace ketterly
