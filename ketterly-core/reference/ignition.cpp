/*
 * Finds the chamber pressure at which the eroding grain makes as much gas as the throat passes.
 * For a trial pressure, the mass flux is integrated down the core, segment by segment, to give the
 * generated flow. A secant solve then moves the logarithm of pressure until the generated and
 * passed flows agree. Errors from the burn law or the erosive model travel up as text through the
 * solver, which adds its own failures for running away and for not settling.
 */
#include "reference/ignition.hpp"

#include <algorithm>
#include <cmath>

#include "propellant/burn_law.hpp"
#include "propellant/erosive_set_json.hpp"

namespace ketterly {

namespace {

constexpr int kRungeKuttaSteps = 250;
constexpr int kSecantSteps = 60;
constexpr double kLnRunaway = 20.72326583694641;  // ln 1e9 Pa
// The balance is held in logarithms of mass flow: one part in a million.
constexpr double kSettledResidual = 1e-6;

std::string code_text(const ErosiveModel& model) { return std::string(model.descriptor().code); }

// A propellant with no set for this method gives empty parameters rather than an error; the model
// is still called with them.
ParamValues method_params(const ErosiveModel& model, const Propellant& propellant) {
    const ErosiveSet* set = erosive_set_for(propellant, model.descriptor().code);
    return set ? split_erosive_params(*set) : ParamValues{};
}

// G is the mass flux in the port, growing from the forward end to the aft end. The end faces add
// to it in jumps and the core wall adds to it continuously. The wall term feeds on itself, because
// the erosive ratio depends on the flux reached so far.
Result<GeneratedFlow> flow_with(const ErosiveModel& model, const Propellant& propellant, const ModelInputs& inputs,
                                const ParamValues& params, const ReferenceGeometry& stack, double p) {
    auto rate = burn_rate_at(propellant.tabs, p);
    if (!rate) return std::move(rate).take_error();
    const double r0 = *rate;
    if (!(r0 > 0.0)) return fail("the burn rate at this pressure is not above zero");
    const double rho = propellant.density;
    const double d = stack.core_d;
    const double m_face = stack.face * r0 * rho;
    const double dG_face = m_face / stack.port_area;

    // The lambdas below return only true or false, so that four slopes can be chained in one
    // condition; the words of the failure wait here for the caller.
    std::string failure;
    const auto ratio_at = [&](double G, double& eps) {
        const RatioResult r = model.erosive_ratio({inputs, params, p, G, d, r0, stack.total_len});
        if (!r) {
            failure = code_text(model) + ": " + ratio_error_words(r.error(), model.descriptor());
            return false;
        }
        eps = *r;
        return true;
    };
    const auto slope = [&](double G, double& out) {
        double eps = 0.0;
        if (!ratio_at(G, eps)) return false;
        // Wall area per unit length over port area is pi d / (pi d^2 / 4) = 4 / d, which turns the
        // wall's burning rate into a gain of flux per metre.
        out = 4.0 * rho * eps * r0 / d;
        return true;
    };

    double G = 0.0;
    double peak = 1.0;
    const double h = stack.seg_len / kRungeKuttaSteps;
    for (unsigned k = 1; k <= stack.segments; ++k) {
        G += dG_face;  // the segment's forward face
        for (int i = 0; i < kRungeKuttaSteps; ++i) {
            double k1 = 0, k2 = 0, k3 = 0, k4 = 0;
            // The order matters: each stage uses the slope before it, and the chain stops at the
            // first stage that fails.
            if (!slope(G, k1) || !slope(G + h * k1 / 2.0, k2) || !slope(G + h * k2 / 2.0, k3) ||
                !slope(G + h * k3, k4))
                return fail(failure);
            G += h * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
        }
        double eps = 0.0;
        if (!ratio_at(G, eps)) return fail(failure);
        if (!std::isnan(eps)) peak = std::max(peak, eps);
        if (k < stack.segments) G += dG_face;  // its aft face; the last one feeds the plenum
    }
    // With three segments there are six burning faces: five are already in G, and the last one is
    // added here as m_face.
    return GeneratedFlow{m_face + stack.port_area * G, peak};
}

}  // namespace

Result<GeneratedFlow> generated_mass_flow(const ErosiveModel& model, const Propellant& propellant,
                                          const ModelInputs& inputs, const ReferenceGeometry& stack, double p) {
    return flow_with(model, propellant, inputs, method_params(model, propellant), stack, p);
}

std::variant<double, IgnitionFailure> solve_ignition(const IgnitionResidual& residual, double x0,
                                                     std::string_view code) {
    double x1 = x0 + 0.05;
    auto f0 = residual(x0);
    if (!f0) return IgnitionFailure{f0.error()};
    auto f1 = residual(x1);
    if (!f1) return IgnitionFailure{f1.error()};
    double F0 = *f0, F1 = *f1;
    for (int step = 0; step < kSecantSteps; ++step) {
        // Both stops guard the division below. They only leave the loop; the residual test after
        // it decides whether the point counts as a root.
        if (std::abs(F1 - F0) < 1e-15) break;
        if (std::abs(x1 - x0) < 1e-13) break;
        const double x2 = x1 - (x1 - x0) * F1 / (F1 - F0);
        // Tested before the residual is evaluated, so the burn law and the model are not asked
        // about a pressure from a step beyond the limit.
        if (!std::isfinite(x2) || x2 > kLnRunaway)
            return IgnitionFailure{std::string(code) +
                                   ": the ignition solve ran away rather than settling. The erosion this method "
                                   "predicts raises the pressure, which raises the erosion, with no steady state: a "
                                   "motor doing this bursts."};
        auto f2 = residual(x2);
        if (!f2) return IgnitionFailure{f2.error()};
        x0 = x1;
        F0 = F1;
        x1 = x2;
        F1 = *f2;
    }
    // A stop on a flat residual or on the step count is no balance unless the
    // residual says so.
    if (!(std::abs(F1) <= kSettledResidual))
        return IgnitionFailure{std::string(code) +
                                   ": the ignition solve did not settle on a pressure where the grain makes as much "
                                   "gas as the throat passes, so this method gives no ignition pressure the hardware "
                                   "check can rely on. Check the method's inputs, or size for another target pressure.",
                               true};
    return x1;
}

IgnitionOutcome ignition_estimate(const ErosiveModel& model, const Propellant& propellant, const ModelInputs& inputs,
                                  const ReferenceGeometry& stack, double p0, double throat_area, double cstar_eff) {
    const ParamValues params = method_params(model, propellant);
    const auto flow = [&](double p) -> Result<GeneratedFlow> {
        auto f = flow_with(model, propellant, inputs, params, stack, p);
        if (!f) return f;
        // The residual takes the logarithm of this flow, so zero, negative and NaN are turned into
        // a failure first.
        if (!(f->m_gen > 0.0)) return fail("no mass generated");
        return f;
    };
    const IgnitionResidual residual = [&](double x) -> Result<double> {
        const double p = std::exp(x);
        auto f = flow(p);
        if (!f) return std::move(f).take_error();
        // Positive when the grain makes more than the throat passes. With a rate going as p^0.35
        // and no erosion this is a straight line of slope -0.65, which the secant step solves at
        // once.
        return std::log(f->m_gen) - std::log(p * throat_area / cstar_eff);
    };
    const std::string code = code_text(model);
    auto solved = solve_ignition(residual, std::log(p0), code);
    if (auto* failed = std::get_if<IgnitionFailure>(&solved)) return std::move(*failed);
    const double p_ign = std::exp(std::get<double>(solved));
    // The solver hands back only the root, so the flow is worked out once more there to obtain the
    // peak ratio.
    auto last = flow(p_ign);
    if (!last) return IgnitionFailure{last.error()};
    return IgnitionEstimate{code, p_ign, p_ign / p0, last->peak_eps};
}

}  // namespace ketterly
