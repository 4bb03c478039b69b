/*
 * Sums the slopes of the map's tables into one burning area per web step, divides the first or the
 * largest of them by a Kn to get a throat area, and turns that into a diameter. When the rule is a
 * peak pressure, the Kn is first worked out from the burn law. The erosion fit starts from that
 * diameter, so sizing has to come before it. A count of sizing calls is kept per thread.
 */
#include "ballistics/throat_sizing.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "ballistics/motor_march.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/gas_properties.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

thread_local size_t throats_sized = 0;

// Kn that holds pressure P in equilibrium with the burn-rate range that
// applies there. Not a number without a range (validation refuses that).
double kn_for_pressure(const Propellant& p, double pressure) {
    auto tab = select_burn_tab(p.tabs, pressure);
    if (!tab) return std::numeric_limits<double>::quiet_NaN();
    const BurnTab& t = **tab;
    // In equilibrium the propellant makes gas as fast as the throat passes it, so P^(1 - n) = Kn *
    // density * a * c*. With n = 0.319, doubling the pressure multiplies Kn by 2^0.681, about 1.6.
    return std::pow(pressure, 1.0 - t.n) / (p.density * t.a * effective_cstar(p));
}

}  // namespace

std::vector<double> burning_area_steps(const BurnMap& map) {
    if (map.slices.empty() || map.tables.empty() || map.tables[0].empty()) return {};
    // A table holds one entry more than it has steps, so 5 entries give 4 areas. The test above
    // keeps this subtraction from wrapping round.
    const size_t steps = map.tables[0].size() - 1;
    std::vector<double> area(steps, 0.0);
    for (size_t i = 0; i < map.slices.size(); ++i)
        for (size_t j = 0; j < steps; ++j) area[j] += burning_area_at_step(map, i, j);
    return area;
}

size_t throats_sized_on_this_thread() { return throats_sized; }

double sized_throat_diameter(const Motor& motor, const BurnMap& map) {
    // Counted before the early return, so a fixed throat counts as well.
    ++throats_sized;
    const ThroatSizing& sizing = motor.nozzle.sizing;
    if (sizing.mode == ThroatSizingMode::fixed) return motor.nozzle.throat_d;

    const std::vector<double> area = burning_area_steps(map);
    // A map without steps gives area 0 and so a diameter of 0, which is left to the check in
    // usable_throat_diameter.
    const double initial = area.empty() ? 0.0 : area[0];
    double peak = 0.0;
    for (double a : area)
        if (a > peak) peak = a;

    double throat_area = 0.0;
    switch (sizing.mode) {
        case ThroatSizingMode::fixed: break;
        case ThroatSizingMode::initial_kn: throat_area = initial / sizing.value; break;
        case ThroatSizingMode::peak_kn: throat_area = peak / sizing.value; break;
        // Without a burn-rate range the Kn is NaN, and the NaN carries through the square root
        // into the result.
        case ThroatSizingMode::peak_pressure: throat_area = peak / kn_for_pressure(motor.propellant, sizing.value); break;
    }
    // A burning area of 0.02 m^2 at a Kn of 200 needs 1e-4 m^2 of throat, a diameter of about 11.3
    // mm.
    return std::sqrt(4.0 * throat_area / std::numbers::pi);
}

Result<double> usable_throat_diameter(const Motor& motor, const BurnMap& map) {
    const double d0 = sized_throat_diameter(motor, map);
    if (auto problem = check_sized_throat(motor.nozzle, d0)) return fail(*problem);
    return d0;
}

ThroatGrowth resolve_throat_erosion(const Motor& motor, const BurnMap& map, double d0, const CancelToken* stop) {
    const ThroatErosion& erosion = motor.nozzle.erosion;
    auto non_negative = [](double v) { return v > 0.0 ? v : 0.0; };  // NaN gives 0
    switch (erosion.mode) {
        case ThroatErosionMode::none: return {};
        case ThroatErosionMode::rate: return {non_negative(erosion.value), 0.0};
        case ThroatErosionMode::pressure: return {0.0, non_negative(erosion.value)};
        case ThroatErosionMode::measured: break;
    }
    const double end_d = erosion.value;
    // Written as a negation so that a NaN on either side also gives no growth.
    if (!(end_d > d0)) return {};
    // Each run applies the coefficient fitted from the pressure history of the
    // run before it.
    double k = 0.0;
    for (int run = 0; run < 4; ++run) {
        const auto marched = march_motor(motor, map, d0, ThroatGrowth{0.0, k}, MarchRates{.stop = stop});
        if (!marched || marched->steps.empty()) return {};
        double pressure_integral = 0.0;
        for (const auto& s : marched->steps) pressure_integral += s.dt * s.pressure;
        if (!(pressure_integral > 0.0)) return {};
        // With no constant rate the throat grows by k times the integral of P dt: 1 mm over 1e7
        // Pa*s gives k = 1e-10. A wider throat changes the pressure, hence the repeated runs.
        k = (end_d - d0) / pressure_integral;
    }
    return {0.0, k};
}

}  // namespace ketterly
