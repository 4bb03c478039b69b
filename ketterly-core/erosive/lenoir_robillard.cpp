// Lenoir-Robillard: the own rate plus a convective term driven by the core
// flow and weakened by the surface's blowing. The rate stands on both sides,
// so it is solved by Newton's method.
#include <cmath>

#include "erosive/erosive_model.hpp"
#include "erosive/model_support.hpp"
#include "erosive/rate_solves.hpp"

namespace ketterly {
namespace {

using namespace erosive_detail;

// The "did not settle" message in solve() spells out 100, so the two must change together.
constexpr int max_steps = 100;

// Whether alpha comes from the properties: an explicit mode decides, else a
// given alpha means it was entered.
bool alpha_computed(const ParamValues& params) {
    if (const std::string* mode = text_param(params, "alpha_mode")) {
        if (*mode == "computed") return true;
        if (*mode == "specified") return false;
    }
    // Also reached when the mode is some other word, which then counts as no mode at all.
    return !number_param(params, "alpha");
}

class LenoirRobillard final : public ErosiveModel {
public:
    const MethodDescriptor& descriptor() const override { return lenoir_robillard_descriptor(); }

    RatioResult erosive_ratio(const StationInputs& s) const override {
        if (auto early = check_port_flow(s)) return *early;
        const double beta = number_param(s.params, "beta").value_or(53.0);
        // Written as a negated comparison so that NaN is refused too.
        if (!(beta > 0.0)) return RatioInvalid{"beta must be above zero"};

        double alpha = 0.0;
        if (alpha_computed(s.params)) {
            auto computed = lenoir_robillard_alpha(s.inputs);
            if (!computed) return computed;
            alpha = *computed;
        } else {
            auto given = number_param(s.params, "alpha");
            if (!given) return RatioMissing{{"alpha"}};
            if (*given < 0.0) return RatioInvalid{"alpha must not be negative"};
            alpha = *given;
        }
        return solve(s, alpha, beta);
    }

private:
    static RatioResult solve(const StationInputs& s, double alpha, double beta) {
        const double A = alpha * std::pow(s.G, 0.8) * std::pow(s.D_h, -0.2);
        // The blowing exponent per unit of burn rate: solve_lenoir_robillard weakens A by exp(-k
        // r). Dividing by G means a stronger core flow is blocked less.
        const double k = beta * s.inputs.rho_p / s.G;
        const RateSolve solved = solve_lenoir_robillard(s.r0, A, k);
        if (!solved.settled)
            return RatioNotSettled{"the Lenoir\u2013Robillard solve for r did not settle in 100 steps"};
        return solved.r / s.r0;
    }
};

}  // namespace

RatioResult lenoir_robillard_alpha(const ModelInputs& in) {
    if (auto failed = check_thermal_inputs(in, "initial grain temperature")) return *failed;
    const double flame = *in.T_flame, surface = *in.T_surface, initial = *in.T_initial;
    return 0.0288 * *in.cp_gas * std::pow(*in.mu_gas, 0.2) * std::pow(*in.Pr, -0.6666666666666666) *
           (flame - surface) / ((surface - initial) * *in.c_solid * in.rho_p);
}

RateSolve solve_lenoir_robillard(double r0, double A, double k) {
    RateSolve out{r0, 0, false};
    // Newton on f(r) = r - r0 - A e^(-k r). For A and k not negative the slope is at least 1, so
    // the division can't blow up, and f is concave, so starting at r0 the iterates climb to the
    // root from below without overshooting.
    while (out.steps < max_steps) {
        const double e = std::exp(-k * out.r);
        const double step = (out.r - r0 - A * e) / (1.0 + A * k * e);
        out.r -= step;
        ++out.steps;
        // The tolerance is relative to r, as burn rates in m/s are small numbers. With A = 0 the
        // first step is 0 and r stays r0, a ratio of 1. A NaN never passes, so the loop runs out
        // and reports unsettled.
        if (std::abs(step) <= 1e-14 * out.r) {
            out.settled = true;
            break;
        }
    }
    return out;
}

const ErosiveModel& lenoir_robillard_model() {
    static const LenoirRobillard model;
    return model;
}

}  // namespace ketterly
