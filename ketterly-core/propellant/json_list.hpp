#pragma once
// Writes a list of records as a JSON array, each element by its record writer.
#include <vector>

#include "json/json.hpp"

namespace ketterly {

template <class T, class F>
OrderedJson list_to_json(const std::vector<T>& items, F element) {
    OrderedJson out = OrderedJson::array();
    for (const auto& item : items) out.push_back(element(item));
    return out;
}

}  // namespace ketterly
