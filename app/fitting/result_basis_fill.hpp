#pragma once
// Stating what a fit or validation rests on: the propellant revision and
// burn-rate law, or the sentence why there is none.
#include <optional>
#include <string>

#include "firings/basis.hpp"
#include "propellant/propellant.hpp"

namespace ketterly {

// Exactly one of the two is set.
void fill_result_basis(const Propellant& propellant, std::optional<Basis>& basis,
                       std::optional<std::string>& basis_missing);

}  // namespace ketterly
