/*
 * Turns SI quantities into text by scaling to the chosen unit and rounding through fixed_decimals,
 * with the number of decimals shifted to suit the size of the imperial unit. The plain converters
 * use the same factors but leave the number unrounded. The last function works the other way and
 * infers a unit system from a drill step.
 */
#include "support/unit_words.hpp"

#include <algorithm>
#include <cmath>

#include "support/text.hpp"

namespace ketterly {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kPascalsPerPsi = 6894.757293168;
constexpr double kKilogramsPerPound = 0.45359237;
// One pound over one square inch, per second, in kg/(m² s).
constexpr double kFluxPerImperial = kKilogramsPerPound / (kMetresPerInch * kMetresPerInch);

// The tolerance is relative, to absorb rounding in the division. The 0.5 floor turns away zero and
// negative values, and the finite check turns away NaN and infinity.
bool whole_number_of(double value, double step) {
    const double steps = value / step;
    return std::isfinite(steps) && steps >= 0.5 && std::abs(steps - std::round(steps)) < 1e-6 * steps;
}

}  // namespace

const std::vector<std::pair<std::string_view, UnitSystem>>& unit_system_names() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<std::pair<std::string_view, UnitSystem>> names{{"si", UnitSystem::si},
                                                                             {"imperial", UnitSystem::imperial}};
    return names;
}

std::string length_words(double m, int mm_decimals, UnitSystem units) {
    if (units == UnitSystem::imperial) return fixed_decimals(m / kMetresPerInch, mm_decimals + 2) + " in";
    return fixed_decimals(m * 1000.0, mm_decimals) + " mm";
}

std::string fine_length_words(double m, int mm_decimals, UnitSystem units) {
    const bool inches = units == UnitSystem::imperial;
    const double shown = inches ? m / kMetresPerInch : m * 1000.0;
    // These decimals are the least shown. For 0.0127 mm, log10 floors to -2, giving 1 + 2 = 3
    // decimals and "0.013". Zero is kept from the logarithm, whose infinite result cannot be cast
    // to int. Since clamp needs its lower bound at or below 9, mm_decimals may be at most 9, or 7
    // for inches.
    int decimals = inches ? mm_decimals + 2 : mm_decimals;
    // Two significant figures at least, down to a nanometre or so.
    if (shown != 0.0 && std::isfinite(shown))
        decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(std::abs(shown)))), decimals, 9);
    return fixed_decimals(shown, decimals) + (inches ? " in" : " mm");
}

std::string pressure_words(double pa, int mpa_decimals, UnitSystem units) {
    // Without the max, one MPa decimal would give -1, which printf treats as no precision and
    // prints six decimals.
    if (units == UnitSystem::imperial) return fixed_decimals(pa / kPascalsPerPsi, std::max(0, mpa_decimals - 2)) + " psi";
    return fixed_decimals(pa / 1e6, mpa_decimals) + " MPa";
}

std::string flux_words(double kg_per_m2_s, int decimals, UnitSystem units) {
    if (units == UnitSystem::imperial) return fixed_decimals(kg_per_m2_s / kFluxPerImperial, decimals + 2) + " lb/in²·s";
    return fixed_decimals(kg_per_m2_s, decimals) + " kg/(m2 s)";
}

std::string mass_words(double kg, int g_decimals, UnitSystem units) {
    if (units == UnitSystem::imperial) return fixed_decimals(kg / kKilogramsPerPound, g_decimals + 4) + " lb";
    return fixed_decimals(kg * 1000.0, g_decimals) + " g";
}

std::string temperature_span_words(double low_c, double high_c, UnitSystem units) {
    if (units == UnitSystem::imperial)
        return fixed_decimals(low_c * 9.0 / 5.0 + 32.0, 0) + " to " + fixed_decimals(high_c * 9.0 / 5.0 + 32.0, 0) +
               " °F";
    return fixed_decimals(low_c, 0) + " to " + fixed_decimals(high_c, 0) + " °C";
}

double inches_of(double m) { return m / kMetresPerInch; }
double psi_of(double pa) { return pa / kPascalsPerPsi; }
double lb_per_in2_s_of(double kg_per_m2_s) { return kg_per_m2_s / kFluxPerImperial; }
// Multiplies where the flux itself divides, because the unit is inverted.
double in2_s_per_lb_of(double m2_s_per_kg) { return m2_s_per_kg * kFluxPerImperial; }
// Takes kelvin, while temperature_span_words takes degrees Celsius: 293.15 K gives 68 °F.
double fahrenheit_of(double kelvin) { return (kelvin - 273.15) * 9.0 / 5.0 + 32.0; }
double feet_per_second_of(double m_per_s) { return m_per_s / 0.3048; }

UnitSystem drill_unit_system(double increment_m, UnitSystem page) {
    const bool inch = whole_number_of(increment_m, kMetresPerInch / 64000.0);
    const bool metric = whole_number_of(increment_m, 1e-5);
    // A step of 1/64 in is 1000 inch steps but about 39.69 metric ones, so it is imperial; 0.1 mm
    // is 10 metric steps and about 251.97 inch ones, so it is SI. A step of 0.05 in is also 1.27
    // mm and fits both, and zero fits neither, so the page decides.
    if (inch == metric) return page;
    return inch ? UnitSystem::imperial : UnitSystem::si;
}

}  // namespace ketterly
