#include "ballistics/flow_separation.hpp"

#include <algorithm>

#include "ballistics/nozzle_flow.hpp"

namespace ketterly {

SeparationEffect separation_effect(const Motor& motor, std::span<const SimStep> steps) {
    SeparationEffect out;
    const double gamma = motor.propellant.gamma;
    const double pa = motor.limits.ambient_pressure;
    const double exit_d = motor.nozzle.exit_d;
    // The exit pressure ratio takes some eighty powers: kept while the throat holds.
    double throat_d = -1.0, eps = 0.0, ratio = 0.0;
    for (const SimStep& step : steps) {
        if (step.throat_d != throat_d) {
            throat_d = step.throat_d;
            eps = (exit_d / throat_d) * (exit_d / throat_d);
            ratio = exit_pressure_ratio(eps, gamma);
        }
        if (&step == &steps.front() && pa > 0.0) out.separates_below = kSeparationPressureShare * pa / ratio;
        out.impulse += step.dt * step.thrust;
        // A step without thrust (the chamber at the air outside, or a thrust
        // clamped at zero) has none with the whole exit either: its
        // coefficient is never above the cut one.
        if (!(step.thrust > 0.0)) continue;
        const double pc = step.pressure;
        if (!separation_area_ratio(gamma, eps, ratio, pc, pa)) {
            out.full_exit_impulse += step.dt * step.thrust;
            continue;
        }
        out.separated_seconds += step.dt;
        const double cut = thrust_coefficient(gamma, eps, ratio, pc, pa);
        const double full = full_exit_thrust_coefficient(gamma, eps, ratio, pc, pa);
        out.full_exit_impulse += step.dt * std::max(step.thrust * full / cut, 0.0);
    }
    return out;
}

}  // namespace ketterly
