#pragma once
// Reading and writing the grain stack of a motor design.
#include <string_view>
#include <vector>

#include "design/grain.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// The `grains` member: a JSON array of grains, head end first.
Result<std::vector<Grain>> read_grains(const Json& v);
Result<Grain> read_grain(const Json& v);
Result<Section> read_section(const Json& v);
Result<Dims> read_dims(const Json& v);

Result<CoreShape> core_shape_from_text(std::string_view text);
// A shape text, or an object whose single member is named by the text and holds null.
Result<CoreShape> core_shape_from_value(const Json& v);

// Written forms, members in declaration order.
OrderedJson write_grains(const std::vector<Grain>& grains);
OrderedJson write_grain(const Grain& grain);
OrderedJson write_section(const Section& section);
OrderedJson write_dims(const Dims& dims);

}  // namespace ketterly
