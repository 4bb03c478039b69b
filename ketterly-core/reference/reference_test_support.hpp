#pragma once
// The propellant of the reference motors' worked example: one burn-rate range
// of 1 to 8 MPa with a = 5e-5 (SI) and n = 0.35, 1800 kg/m³ and a c* of
// 1500 m/s delivered in full. No gas data, so only the no-erosion method
// gives an ignition estimate.
#include "propellant/propellant.hpp"
#include "reference/hardware.hpp"

namespace ketterly::test_support {

inline Propellant worked_example_propellant() {
    Propellant p;
    p.name = "Worked";
    p.density = 1800.0;
    p.tabs = {{5e-5, 0.35, 1e6, 8e6}};
    p.cstar = 1500.0;
    p.cstar_efficiency = 1.0;
    return p;
}

// A profile of the user's own that blocks nothing: the placeholder's numbers.
inline Hardware own_hardware() {
    Hardware h = placeholder_hardware();
    h.placeholder = false;
    return h;
}

}  // namespace ketterly::test_support
