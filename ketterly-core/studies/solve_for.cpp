/*
 * Reads a solve-for instruction through a record shape built on first use, with two required
 * positions, wrapped so that null yields an empty optional.
 */
#include "studies/solve_for.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

const RecordShape<SolveFor>& solve_for_shape() {
    static const RecordShape<SolveFor> shape{
        "SolveFor",
        {
            required("variable", &SolveFor::variable, usize_kind),
            required("target", &SolveFor::target, usize_kind),
        },
    };
    return shape;
}

}  // namespace

Result<std::optional<SolveFor>> read_solve_for_arg(const Json& v) {
    return optional_of(record_of(solve_for_shape()))(v);
}

}  // namespace ketterly
