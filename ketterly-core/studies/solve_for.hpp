#pragma once
// The solve-for instruction of a study request: which variable is solved for
// at every evaluated design so that which target is met.
#include <cstdint>
#include <optional>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

struct SolveFor {
    uint64_t variable = 0;  // position in the request's `variables`
    uint64_t target = 0;    // position in the request's `targets`

    bool operator==(const SolveFor&) const = default;
};

// The `solve` member of a study request: null gives none. The positions are
// not checked against the request's lists; the study decides what an
// out-of-range position means.
Result<std::optional<SolveFor>> read_solve_for_arg(const Json& v);

}  // namespace ketterly
