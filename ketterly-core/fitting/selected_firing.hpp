#pragma once
// One firing chosen for a fit or a validation: the motor as it was fired,
// with the measured head-end trace of that firing.
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "propellant/propellant.hpp"

namespace ketterly {

struct SelectedFiring {
    Motor motor;                 // as fired
    std::string id;              // the trace's id
    std::vector<double> p_head;  // Pa, equally spaced
    double dt = 0.0;             // s
    double p_amb = 101325.0;     // Pa, of the firing
    ProvenanceKind provenance = ProvenanceKind::unknown;
};

// The weakest of the firings' provenances; unknown when there are none.
ProvenanceKind weakest_provenance(const std::vector<SelectedFiring>& firings);

}  // namespace ketterly
