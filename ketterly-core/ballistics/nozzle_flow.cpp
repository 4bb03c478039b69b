/*
 * Turns an area ratio and the pressures inside and outside into a thrust coefficient. The exit
 * Mach number is found by bisection and gives the exit pressure ratio; the way back from pressure
 * to area is a direct formula. The thrust coefficient first asks whether the flow separates and,
 * if so, evaluates the nozzle at the cut. No state is kept, and gamma must differ from 1, since
 * gamma - 1 is a divisor throughout.
 */
#include "ballistics/nozzle_flow.hpp"

#include <cmath>

namespace ketterly {

double area_ratio_at_mach(double mach, double gamma) {
    // At gamma 1.4 and Mach 2 the base is 1.8 / 1.2 = 1.5 and the exponent 3, so the result is
    // 3.375 / 2 = 1.6875.
    const double base = (2.0 / (gamma + 1.0)) * (1.0 + (gamma - 1.0) / 2.0 * mach * mach);
    return (1.0 / mach) * std::pow(base, (gamma + 1.0) / (2.0 * (gamma - 1.0)));
}

double exit_mach_number(double eps, double gamma) {
    double hi = 2.0;
    if (eps > area_ratio_at_mach(2.0, gamma)) {
        do {
            hi *= 2.0;
        } while (!(hi >= 1000.0 || eps <= area_ratio_at_mach(hi, gamma)));
    }
    double lo = 1.0;
    // Eighty halvings shrink even the widest bracket, 1 to 1024, below the spacing of doubles.
    // Above Mach 1 the area ratio rises with Mach, so a midpoint whose ratio is too small becomes
    // the lower end.
    for (int round = 0; round < 80; ++round) {
        const double mid = (lo + hi) / 2.0;
        if (eps > area_ratio_at_mach(mid, gamma))
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

double exit_pressure_ratio(double eps, double gamma) {
    if (eps > 1.0) {
        const double me = exit_mach_number(eps, gamma);
        return std::pow(1.0 + (gamma - 1.0) / 2.0 * me * me, -gamma / (gamma - 1.0));
    }
    return std::pow(2.0 / (gamma + 1.0), gamma / (gamma - 1.0));
}

double expansion_area_ratio(double pc, double p, double gamma) {
    const double m2 = (2.0 / (gamma - 1.0)) * (std::pow(pc / p, (gamma - 1.0) / gamma) - 1.0);
    double m = std::sqrt(m2);
    if (!(m >= 1.0)) m = 1.0;
    const double base = (2.0 / (gamma + 1.0)) * (1.0 + (gamma - 1.0) / 2.0 * m2);
    return std::pow(base, (gamma + 1.0) / (2.0 * (gamma - 1.0))) / m;
}

namespace {

// The thrust coefficient of a nozzle of area ratio `eps` whose exit pressure
// ratio is `r`, its pressure term against `pa`.
double full_flow_coefficient(double gamma, double eps, double r, double pc, double pa) {
    const double momentum = (2.0 * gamma * gamma / (gamma - 1.0)) *
                            std::pow(2.0 / (gamma + 1.0), (gamma + 1.0) / (gamma - 1.0)) *
                            (1.0 - std::pow(r, (gamma - 1.0) / gamma));
    return std::sqrt(std::fmax(0.0, momentum)) + eps * (r * pc - pa) / pc;
}

}  // namespace

double thrust_coefficient(double gamma, double eps, double pc, double pa) {
    return thrust_coefficient(gamma, eps, exit_pressure_ratio(eps, gamma), pc, pa);
}

std::optional<double> separation_area_ratio(double gamma, double eps, double exit_ratio, double pc, double pa) {
    if (!(pc > 0.0 && pa > 0.0)) return std::nullopt;
    const double p_sep = kSeparationPressureShare * pa;
    if (!(p_sep > exit_ratio * pc)) return std::nullopt;
    // With pa = 101325 the separation pressure is about 35464; a chamber at 30000 cannot expand
    // down to it, so the cut falls at the throat.
    const double eps_sep = pc > p_sep ? expansion_area_ratio(pc, p_sep, gamma) : 1.0;
    if (std::isnan(eps) || eps_sep < eps) return eps_sep;
    return std::nullopt;
}

double thrust_coefficient(double gamma, double eps, double exit_ratio, double pc, double pa) {
    // The caller's exit_ratio belongs to the full eps, so the cut needs its own.
    if (const auto cut = separation_area_ratio(gamma, eps, exit_ratio, pc, pa))
        return full_flow_coefficient(gamma, *cut, exit_pressure_ratio(*cut, gamma), pc, pa);
    return full_flow_coefficient(gamma, eps, exit_ratio, pc, pa);
}

double full_exit_thrust_coefficient(double gamma, double eps, double exit_ratio, double pc, double pa) {
    return full_flow_coefficient(gamma, eps, exit_ratio, pc, pa);
}

}  // namespace ketterly
