#pragma once
// Reading and writing the limits of a motor design and the computing resolution.
#include <string_view>

#include "design/limits.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

Result<Limits> read_limits(const Json& v);
// "draft", "normal" or "fine", as a text or a one-member object holding null.
Result<Resolution> read_resolution(const Json& v);
Result<Resolution> resolution_from_text(std::string_view text);

// max_stack_length is left out when absent.
OrderedJson write_limits(const Limits& limits);

}  // namespace ketterly
