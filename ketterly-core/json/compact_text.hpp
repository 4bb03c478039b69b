#pragma once
// Building compact JSON text directly, for the large answers (simulations and
// predictions) whose thousands of numbers would be slow to pass through a tree.
#include <string>
#include <string_view>
#include <vector>

#include "json/write.hpp"

namespace ketterly {

// Starts a member of an object being written: a comma unless it is the first.
inline void open_field(std::string& out, std::string_view name) {
    if (!out.empty() && out.back() != '{') out += ',';
    append_json_string(out, name);
    out += ':';
}

inline void append_number_field(std::string& out, std::string_view name, double value) {
    open_field(out, name);
    append_json_number(out, value);
}

// `"name":[...]` with each element appended by `element`.
template <class T, class F>
void append_list_field(std::string& out, std::string_view name, const std::vector<T>& items, F element) {
    open_field(out, name);
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        element(out, items[i]);
    }
    out += ']';
}

}  // namespace ketterly
