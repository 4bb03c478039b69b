#include "ballistics/nozzle_flow.hpp"

#include <cmath>

namespace ketterly {

double area_ratio_at_mach(double mach, double gamma) {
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

double thrust_coefficient(double gamma, double eps, double pc, double pa) {
    return thrust_coefficient(gamma, eps, exit_pressure_ratio(eps, gamma), pc, pa);
}

double thrust_coefficient(double gamma, double eps, double exit_ratio, double pc, double pa) {
    double r = exit_ratio;
    if (pc > 0.0 && pa > 0.0) {
        const double pe = r * pc;
        const double p_sep = kSeparationPressureShare * pa;
        if (p_sep > pe) {
            const double eps_sep = pc > p_sep ? expansion_area_ratio(pc, p_sep, gamma) : 1.0;
            if (std::isnan(eps) || eps_sep < eps) {
                eps = eps_sep;
                r = exit_pressure_ratio(eps, gamma);
            }
        }
    }
    const double momentum = (2.0 * gamma * gamma / (gamma - 1.0)) *
                            std::pow(2.0 / (gamma + 1.0), (gamma + 1.0) / (gamma - 1.0)) *
                            (1.0 - std::pow(r, (gamma - 1.0) / gamma));
    return std::sqrt(std::fmax(0.0, momentum)) + eps * (r * pc - pa) / pc;
}

}  // namespace ketterly
