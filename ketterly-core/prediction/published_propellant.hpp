#pragma once
// A propellant as the propellant program publishes it, for the tests of
// results that must rest on a published revision.
#include <cmath>

#include "propellant/propellant.hpp"

namespace ketterly::test_propellants {

// A published propellant whose range agrees with its law: 5 mm/s at 1 MPa, n 0.3.
inline Propellant published() {
    Propellant p;
    p.name = "Blue 7";
    p.id = "bkp_0123456789abcdef01234567";
    p.revision = 4;
    BurnRateLaw law;
    law.a_mm_s = 5.0;
    law.n = 0.3;
    law.p_ref_Pa = 1e6;
    law.active = true;
    p.burn_rate_laws = {law};
    p.tabs = {BurnTab{5.0 * 0.001 / std::pow(1e6, 0.3), 0.3, 0.0, 1e9}};
    return p;
}

}  // namespace ketterly::test_propellants
