#pragma once
// Combustion gas properties of a propellant: the characteristic velocity and
// the values its own members give for the named propellant properties.
#include <optional>
#include <string_view>

#include "propellant/propellant.hpp"

namespace ketterly {

// Universal gas constant, J/(kmol·K); molar masses are in kg/kmol.
inline constexpr double universal_gas_constant = 8314.462618;

// Ideal characteristic velocity, m/s, of a gas with ratio of specific heats
// `gamma`, molar mass `molar_mass` (kg/kmol) and flame temperature
// `chamber_t` (K).
double ideal_cstar(double gamma, double molar_mass, double chamber_t);
// The flame temperature, K, at which the ideal characteristic velocity of that
// gas is `cstar` (m/s): the inverse of ideal_cstar.
double flame_temperature_for_cstar(double gamma, double molar_mass, double cstar);

// The c* the chamber actually delivers: the given c* (or the ideal one when
// none is given) times the c* efficiency.
double effective_cstar(const Propellant& propellant);

// The chamber station of the gas block, when the propellant has one.
const GasStation* chamber_station(const Propellant& propellant);

// The value the record's own members give for a named property key
// ("rho_p", "gamma", "cstar", "T_flame", "M_gas_kg_per_kmol", "cp_gas",
// "mu_gas", "Pr", "lambda_gas", "condensed_mass_frac"), only when it is usable:
// finite and above zero (the condensed fraction: finite, at least 0 and below
// 1). Any other key gives nothing.
std::optional<double> propellant_property_values(const Propellant& propellant, std::string_view key);

}  // namespace ketterly
