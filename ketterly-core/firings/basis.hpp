#pragma once
// What a fit or a validation of an erosive method rests on: the propellant
// revision and the burn-rate law that were in force when it was made.
#include <cstdint>
#include <string>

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

}  // namespace ketterly
