/*
 * Works out the steady chamber pressure of a propellant from its burn-rate ranges, finds the range
 * and rate that apply at a pressure, looks up named properties and decides whether a propellant
 * can be used. The pressure solver, the range selector and the rate function share one rule for
 * picking a range, so they agree on bounds, gaps and ties. That rule needs at least one range,
 * which each of the three checks before using it. The solver also divides by 1 - n, so it relies
 * on the exponent limit that the propellant check enforces.
 */
#include "propellant/burn_law.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "propellant/gas_properties.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

// Shared with the check: a propellant without ranges has no burn rate.
constexpr const char* no_burn_rate = "The propellant needs a burn rate (a and n).";

// Both ends count as inside, so a pressure on a bound shared by two ranges is held by both and the
// earlier one wins. A NaN pressure or bound makes a comparison false, so nothing is held.
bool holds(const BurnTab& tab, double p) { return tab.min_pressure <= p && p <= tab.max_pressure; }

// The pressure at which this range alone balances the nozzle.
double own_pressure(const BurnTab& tab, double kn, double density, double cstar_eff) {
    // From P = a · P^n · Kn · density · c*, collecting P gives P^(1-n) = a · Kn · density · c*.
    // With n = 1 the exponent would divide by zero.
    return std::pow(tab.a * (kn * density) * cstar_eff, 1.0 / (1.0 - tab.n));
}

// Distance of a pressure from a range: below it, or beyond its upper end.
double distance(const BurnTab& tab, double p) {
    // Meant for pressures the range does not hold; a NaN pressure takes the second branch and
    // yields NaN.
    return p < tab.min_pressure ? tab.min_pressure - p : p - tab.max_pressure;
}

// IEEE total order among numbers (so -0 comes before +0), with every NaN after
// every number whatever its sign bit.
bool strictly_nearer(double candidate, double current) {
    if (std::isnan(candidate)) return false;
    if (std::isnan(current)) return true;
    return std::strong_order(candidate, current) == std::strong_ordering::less;
}

// The list must not be empty, since the fallback starts from its front. The result refers into
// `tabs` and lives no longer than it does.
const BurnTab& choose(const std::vector<BurnTab>& tabs, double p) {
    for (const auto& tab : tabs)
        if (holds(tab, p)) return tab;
    const BurnTab* best = &tabs.front();
    double best_distance = distance(*best, p);
    for (size_t i = 1; i < tabs.size(); ++i) {
        const double d = distance(tabs[i], p);
        // Strictly nearer is required, so a tie keeps the earlier range: at 4 MPa, ranges ending
        // at 3 MPa and starting at 5 MPa are both 1 MPa away.
        if (strictly_nearer(d, best_distance)) {
            best = &tabs[i];
            best_distance = d;
        }
    }
    return *best;
}

bool positive_finite(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

Result<double> equilibrium_pressure(const Propellant& p, double kn) {
    // Comes before the check for ranges, so no burning area gives zero pressure even for a
    // propellant without a burn rate.
    if (kn <= 0.0) return 0.0;
    if (p.tabs.empty()) return fail(no_burn_rate);
    const double cstar_eff = effective_cstar(p);
    for (const auto& tab : p.tabs) {
        const double own = own_pressure(tab, kn, p.density, cstar_eff);
        // A range is self-consistent when the pressure it produces lies within it; the first such
        // range in list order wins.
        if (holds(tab, own)) return own;
    }
    // No range agrees with itself, so the first range's pressure picks the one to use. That
    // range's own pressure is returned even if it falls outside its bounds.
    const double p0 = own_pressure(p.tabs.front(), kn, p.density, cstar_eff);
    const BurnTab& k = choose(p.tabs, p0);
    if (&k == &p.tabs.front()) return p0;
    return own_pressure(k, kn, p.density, cstar_eff);
}

Result<const BurnTab*> select_burn_tab(const std::vector<BurnTab>& tabs, double pressure) {
    if (tabs.empty()) return fail(no_burn_rate);
    return &choose(tabs, pressure);
}

Result<double> burn_rate_at(const std::vector<BurnTab>& tabs, double pressure) {
    if (tabs.empty()) return fail(no_burn_rate);
    const BurnTab& tab = choose(tabs, pressure);
    // The range was chosen with the raw pressure; only the power sees the clamp. A negative base
    // with a fractional exponent would give NaN. NaN also becomes zero here, because its
    // comparison is false.
    const double p = pressure > 0.0 ? pressure : 0.0;
    return std::pow(p, tab.n) * tab.a;
}

std::optional<double> propellant_property(const Propellant& p, std::string_view key) {
    const std::optional<double> member = propellant_property_values(p, key);
    const auto it = p.properties.find(std::string(key));
    if (it == p.properties.end()) return member;
    const Quantity& stored = it->second;
    if (!std::isfinite(stored.value)) return member;
    if (is_blank(stored.unit)) return member;
    if (!member) return stored.value;
    const double scale = std::max({std::fabs(stored.value), std::fabs(*member), 1e-30});
    // The tolerance follows the larger magnitude: for a gamma of 1.2 it is about 1.2e-9, so a
    // stored 1.25 yields to the member.
    if (std::fabs(stored.value - *member) > 1e-9 * scale) return member;
    return stored.value;
}

std::optional<std::string> validate_propellant(const Propellant& p) {
    if (!positive_finite(p.density)) return "The propellant needs a density above zero.";
    if (p.tabs.empty()) return std::string(no_burn_rate);
    // Each range is checked for a and then n before the next, so a bad n in the first is reported
    // ahead of a bad a in the second.
    for (const auto& tab : p.tabs) {
        if (!positive_finite(tab.a)) return "The burn rate coefficient a must be above zero.";
        if (!(std::isfinite(tab.n) && tab.n < 1.0))
            return "The burn rate exponent n must be below 1; at 1 or above the chamber pressure has no stable "
                   "value.";
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(p.gamma > 1.0 && p.gamma < 2.0)) return "The ratio of specific heats must be between 1 and 2.";
    if (p.cstar) {
        // A given c* of zero, below zero or not a number would give zero or
        // meaningless pressures that look like a result.
        if (!positive_finite(*p.cstar))
            return "The characteristic velocity c* must be above zero; leave it empty to work it out from "
                   "gamma, molar mass and flame temperature.";
    } else if (!(positive_finite(p.molar_mass) && positive_finite(p.chamber_t))) {
        // Reached only without a given c*; with one, molar mass and flame temperature are not
        // examined.
        return "The propellant needs either c* or a molar mass and flame temperature.";
    }
    // The efficiency is a fraction here, though the message speaks in percent: exactly 1 passes, 0
    // does not.
    if (!(p.cstar_efficiency > 0.0 && p.cstar_efficiency <= 1.0))
        return "The c* efficiency must be between 0 and 100%.";
    return std::nullopt;
}

}  // namespace ketterly
