#pragma once
// Reading and writing the propellant's composition block.
#include <string_view>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

std::string_view size_basis_text(SizeBasis basis);
std::string_view bonding_status_text(BondingStatus status);
// Exact, case-sensitive matches; every other text is `unknown`.
SizeBasis match_size_basis(std::string_view text);
BondingStatus match_bonding_status(std::string_view text);

// Each record reads from an object (unknown keys dropped) or from an array of
// its members in declaration order.
Result<GradeFraction> read_grade_fraction(const Json& value);
Result<CompIngredient> read_comp_ingredient(const Json& value);
Result<Binder> read_binder(const Json& value);
Result<BondingAgent> read_bonding_agent(const Json& value);
Result<Composition> read_composition(const Json& value);

OrderedJson write_grade_fraction(const GradeFraction& grade);
OrderedJson write_comp_ingredient(const CompIngredient& ingredient);
OrderedJson write_binder(const Binder& binder);
OrderedJson write_bonding_agent(const BondingAgent& agent);
OrderedJson write_composition(const Composition& composition);

}  // namespace ketterly
