#pragma once
// Reading and writing the basis of a fit or validation report: the
// propellant revision and burn-rate law it was made against.
#include <optional>

#include "firings/basis.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object or array; unknown keys are skipped. `id` and `revision` are
// required, a missing `name` gives an empty one.
Result<BasisPropellant> read_basis_propellant(const Json& v);
// Object or array of `a_mm_s`, `n`, `p_ref_Pa`, all three required.
Result<BasisLaw> read_basis_law(const Json& v);
// Object or array of `propellant`, `law`, both required.
Result<Basis> read_basis(const Json& v);
// The `basis` member of a fit or validation report: null gives none.
Result<std::optional<Basis>> read_basis_arg(const Json& v);

// {"propellant": {"id", "revision", "name"}, "law": {"a_mm_s", "n", "p_ref_Pa"}};
// an empty name is left out.
OrderedJson write_basis(const Basis& basis);

// Its declaration (json/record.hpp).
template <class R>
struct RecordShape;
const RecordShape<Basis>& basis_shape();

}  // namespace ketterly
