#pragma once
// The JSON value types of Ketterly.
//  - Json: a parsed value. Objects hold each key once, in ascending byte order;
//    numbers keep their kind (unsigned, negative integer, float).
//  - OrderedJson: what record writers build, members in the record's own order,
//    turned into indented or compact text or into a Json value by write.hpp.
#include <nlohmann/json.hpp>

namespace ketterly {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace ketterly
