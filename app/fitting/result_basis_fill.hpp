#pragma once
// Stating what a fit or validation rests on: the propellant revision and
// burn-rate law, or the sentence why there is none.
#include <optional>
#include <string>

#include "firings/basis.hpp"
#include "propellant/propellant.hpp"
#include "propellant_library/library_folder.hpp"

namespace ketterly {

// Exactly one of the two is set. A basis is withdrawn again when the
// library's copy of the same revision holds other numbers than the design's.
void fill_result_basis(const Propellant& propellant, const LibraryListing& library, std::optional<Basis>& basis,
                       std::optional<std::string>& basis_missing);

}  // namespace ketterly
