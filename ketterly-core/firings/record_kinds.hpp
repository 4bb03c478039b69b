#pragma once
// Value kinds the firing records share (json/record.hpp).
#include <utility>

#include "firings/fit_records.hpp"
#include "json/record.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {

// A provenance word; a text that names no kind reads as unknown.
inline constexpr auto provenance_kind = kind_of(read_provenance_kind, write_provenance_kind);

// [low, high] or [start, end]: exactly two numbers.
inline constexpr auto pair_kind = kind_of(
    [](const Json& v) -> Result<NumberPair> {
        auto r = read_number_pair(v);
        if (!r) return std::move(r).take_error();
        return NumberPair{(*r)[0], (*r)[1]};
    },
    [](const NumberPair& p) { return OrderedJson::array({p.first, p.second}); });

}  // namespace ketterly
