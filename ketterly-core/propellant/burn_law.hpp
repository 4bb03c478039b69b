#pragma once
// Burn-law evaluation and the propellant check: what the simulation, the
// erosive prediction and the exports compute with, and whether a propellant is
// usable at all.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// Steady chamber pressure (Pa) at which the propellant's gas production equals
// the nozzle's discharge for a Kn (burning area over throat area). Kn <= 0
// gives 0 Pa. Fails only when the propellant has no burn-rate range.
Result<double> equilibrium_pressure(const Propellant& propellant, double kn);

// The burn-rate range that applies at a pressure (Pa): the first range holding
// it, else the only range, else the nearest (earlier one on a tie). The
// pointer is never null on success; it points into `tabs`. Fails on an empty
// list.
Result<const BurnTab*> select_burn_tab(const std::vector<BurnTab>& tabs, double pressure);

// Burn rate (m/s) at a pressure (Pa) by the range that applies there; a
// pressure below zero counts as zero. Fails on an empty list.
Result<double> burn_rate_at(const std::vector<BurnTab>& tabs, double pressure);

// A named propellant property: a stored entry of `properties` (with a finite
// value and a unit) serves keys the record's own members do not cover, and
// covered keys only while it agrees with the member to a relative 1e-9.
std::optional<double> propellant_property(const Propellant& propellant, std::string_view key);

// The first problem that makes the propellant unusable, as a sentence for the
// user; none when it passes.
std::optional<std::string> validate_propellant(const Propellant& propellant);

}  // namespace ketterly
