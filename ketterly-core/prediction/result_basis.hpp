#pragma once
// What a calibration or validation of an erosive method rests on: the
// published propellant revision and burn-rate law now in the design. The
// propellant program files such a result with that revision, and calibrated
// constants mean nothing against another law.
#include "firings/basis.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// The basis of a result made with this propellant, or the sentence saying why
// it has none: an edited copy, no published identity, a law changed in the
// design, or no usable published law.
Result<Basis> result_revision_note(const Propellant& propellant);

}  // namespace ketterly
