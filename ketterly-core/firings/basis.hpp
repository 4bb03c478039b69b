#pragma once
// What a fit or a validation of an erosive method rests on: the propellant
// revision and the burn-rate law that were in force when it was made.
#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

struct BasisPropellant {
    std::string id;
    uint32_t revision = 0;
    std::string name;

    bool operator==(const BasisPropellant&) const = default;
};

struct BasisLaw {
    double a_mm_s = 0.0;  // coefficient, mm/s at the reference pressure
    double n = 0.0;       // pressure exponent
    double p_ref_Pa = 0.0;

    bool operator==(const BasisLaw&) const = default;
};

struct Basis {
    BasisPropellant propellant;
    BasisLaw law;

    bool operator==(const Basis&) const = default;
};

// Readers of command arguments; unknown keys are skipped. `id` and
// `revision` are required, `name` defaults to empty; all three law members
// are required.
Result<BasisPropellant> read_basis_propellant(const Json& v);
Result<BasisLaw> read_basis_law(const Json& v);
// The `basis` member of a fit or validation report: null gives none.
Result<std::optional<Basis>> read_basis_arg(const Json& v);

// {"propellant": {"id", "revision", "name"}, "law": {"a_mm_s", "n", "p_ref_Pa"}}.
OrderedJson write_basis(const Basis& basis);

}  // namespace ketterly
