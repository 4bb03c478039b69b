#pragma once
// The batch a firing was made from, as its record names it.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace ketterly {

struct BatchRef {
    std::string id;  // never empty
    std::optional<std::uint32_t> revision;
    // By id, then a batch without revision before its revisions, ascending.
    auto operator<=>(const BatchRef&) const = default;
};

}  // namespace ketterly
