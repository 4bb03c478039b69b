#pragma once
// For the fitting tests: the narrow BATES on screen, its KNSB carrying what
// the erosive methods need.
#include <string>

#include "fitting/fitting_fixtures.hpp"

namespace ketterly::fitting_test_support {

inline Quantity measured(double value, std::string unit) {
    Quantity q;
    q.value = value;
    q.unit = std::move(unit);
    q.provenance = ProvenanceKind::measured;
    return q;
}

inline Motor erosive_design() {
    Motor m = fitting_fixtures::erosive_motor(0.0125);
    Propellant& p = m.propellant;
    p.properties["cp_gas"] = measured(1700, "J/(kg K)");
    p.properties["mu_gas"] = measured(6.5e-5, "Pa s");
    p.properties["Pr"] = measured(0.75, "-");
    p.properties["T_flame"] = measured(1600, "K");
    p.properties["T_surface"] = measured(700, "K");
    p.properties["c_solid"] = measured(1300, "J/(kg K)");
    return m;
}

}  // namespace ketterly::fitting_test_support
