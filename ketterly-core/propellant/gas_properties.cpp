/*
 * Computes characteristic velocity and flame temperature from ideal gas relations, and looks up
 * named properties in a propellant's own members. Lookups filter out unusable values, whereas the
 * formulas take their inputs as given.
 */
#include "propellant/gas_properties.hpp"

#include <cmath>

namespace ketterly {
namespace {

// NaN and infinity give nothing, and so does zero.
std::optional<double> positive(double x) {
    if (std::isfinite(x) && x > 0.0) return x;
    return std::nullopt;
}

}  // namespace

// Needs `gamma` above 1, since the exponent divides by `gamma - 1`. With gamma 1.2, 25 kg/kmol and
// 3000 K the flow term is about 0.592, which gives about 1540 m/s.
double ideal_cstar(double gamma, double molar_mass, double chamber_t) {
    const double numerator = std::sqrt(((universal_gas_constant / molar_mass) * gamma) * chamber_t);
    const double flow = std::sqrt(std::pow(2.0 / (1.0 + gamma), (1.0 + gamma) / (gamma - 1.0)));
    return numerator / (gamma * flow);
}

// Solves the same relation for temperature by squaring it, so 1540 m/s with that gas leads back to
// about 3000 K.
double flame_temperature_for_cstar(double gamma, double molar_mass, double cstar) {
    const double flow = std::sqrt(std::pow(2.0 / (gamma + 1.0), (gamma + 1.0) / (gamma - 1.0)));
    const double product = cstar * gamma * flow;
    return product * product * molar_mass / (universal_gas_constant * gamma);
}

double effective_cstar(const Propellant& p) {
    const double cstar = p.cstar ? *p.cstar : ideal_cstar(p.gamma, p.molar_mass, p.chamber_t);
    return cstar * p.cstar_efficiency;
}

// The pointer refers into `p` and lasts only as long as its gas block.
const GasStation* chamber_station(const Propellant& p) {
    if (!p.gas || !p.gas->chamber) return nullptr;
    return &*p.gas->chamber;
}

// A missing `cstar` gives nothing here; the ideal value is not put in its place.
std::optional<double> propellant_property_values(const Propellant& p, std::string_view key) {
    if (key == "rho_p") return positive(p.density);
    if (key == "gamma") return positive(p.gamma);
    if (key == "cstar") return p.cstar ? positive(*p.cstar) : std::nullopt;
    if (key == "T_flame") return positive(p.chamber_t);
    const GasStation* chamber = chamber_station(p);
    if (key == "M_gas_kg_per_kmol") {
        // The gaseous products' own molar mass when published, else the exhaust's.
        if (chamber) {
            if (auto m = positive(chamber->gas_molar_mass)) return m;
        }
        return positive(p.molar_mass);
    }
    // Keys below this point need a station; the molar mass is handled earlier because it can do
    // without one.
    if (!chamber) return std::nullopt;
    if (key == "cp_gas") return positive(chamber->cp);
    if (key == "mu_gas") return positive(chamber->viscosity);
    if (key == "Pr") return positive(chamber->prandtl);
    if (key == "lambda_gas") return positive(chamber->conductivity);
    if (key == "condensed_mass_frac") {
        // Zero is a valid fraction, so `positive` would not do here.
        const double f = chamber->condensed_mass_fraction;
        if (std::isfinite(f) && f >= 0.0 && f < 1.0) return f;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ketterly
