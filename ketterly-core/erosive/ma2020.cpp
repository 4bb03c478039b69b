// Ma et al. (2020): the heat the core flow brings to the burning surface,
// reduced by the surface's blowing, raises the solid to its surface
// temperature at a rate that adds to the propellant's own. The heat-transfer
// coefficient comes from a Nusselt number by flow regime; the rate stands on
// both sides of the balance and is found by a safeguarded Newton iteration.
#include <cmath>

#include "erosive/erosive_model.hpp"
#include "erosive/model_support.hpp"
#include "erosive/rate_solves.hpp"

namespace ketterly {
namespace {

using namespace erosive_detail;

constexpr double laminar_limit = 2300.0;
constexpr double turbulent_limit = 4000.0;
constexpr int max_passes = 200;

double laminar_nusselt(double x, double Pr, double D_h, double L) {
    const double graetz = x * Pr * D_h / L;
    if (graetz <= 0.0) return 3.66;
    const double developing = 1.615 * std::cbrt(graetz) - 0.7;
    const double thermal = std::sqrt(graetz) * std::pow(2.0 / (1.0 + 22.0 * Pr), 0.16666666666666666);
    // 49.370896 is 3.66³ + 0.7³.
    return std::cbrt(49.370896 + developing * developing * developing + thermal * thermal * thermal);
}

double haaland_friction(double x, double roughness, double D_h) {
    const double sum = std::pow(roughness / (3.7 * D_h), 3.3333333333333335) + std::pow(6.9 / x, 3.0);
    const double root = -0.6 * std::log10(sum);
    return 1.0 / (root * root);
}

double turbulent_nusselt(double x, double Pr, double D_h, double L, double roughness, double K) {
    const double f8 = haaland_friction(x, roughness, D_h) / 8.0;
    const double gnielinski =
        f8 * (x - 1000.0) * Pr / (1.0 + 12.7 * std::sqrt(f8) * (std::pow(Pr, 0.6666666666666666) - 1.0));
    return K * gnielinski * (1.0 + std::pow(D_h / L, 0.6666666666666666));
}

}  // namespace

// r = r0 + S φ(u r), φ(B) = B / (e^B − 1): bracketed in [r0, r0 + S], Newton
// steps where they stay inside the bracket, bisection where they do not.
RateSolve solve_ma2020_balance(double r0, double S, double u) {
    const double slope_scale = u * S;
    double lo = r0, hi = r0 + S;
    RateSolve out{r0 + 0.5 * S, 0, false};
    while (out.steps < max_passes) {
        ++out.steps;
        const double J = out.r;
        const double B = u * J;
        double phi = 1.0, dphi = -0.5;
        if (B > 0.0) {
            phi = B > 700.0 ? B * std::exp(-B) : B / std::expm1(B);
            if (B > 30.0) {
                dphi = (1.0 - B) * std::exp(-B);
            } else {
                const double eB = std::exp(B);
                const double em1 = eB - 1.0;
                dphi = (em1 - B * eB) / (em1 * em1);
            }
        }
        const double residual = J - r0 - phi * S;
        if (residual > 0.0)
            hi = J;
        else
            lo = J;
        const double d = 1.0 - dphi * slope_scale;
        double next = 0.5 * (lo + hi);
        if (d > 0.0 && std::isfinite(d)) {
            const double candidate = J - residual / d;
            // A vanishing Newton step means J is the root, even though the
            // bracket has closed onto J and the candidate is not strictly
            // inside it: bisecting on would throw the root away and take
            // some forty more passes to come back to it.
            if (std::isfinite(candidate) && std::abs(candidate - J) <= 1e-15 * candidate) {
                out.r = candidate;
                out.settled = true;
                return out;
            }
            if (std::isfinite(candidate) && candidate > lo && candidate < hi) next = candidate;
        }
        if (std::abs(next - J) <= 1e-15 * next) {
            out.r = next;
            out.settled = true;
            return out;
        }
        out.r = next;
    }
    return out;
}

namespace {

class Ma2020 final : public ErosiveModel {
public:
    const MethodDescriptor& descriptor() const override { return ma2020_descriptor(); }

    RatioResult erosive_ratio(const StationInputs& s) const override {
        if (auto early = check_port_flow(s)) return *early;

        const ModelInputs& in = s.inputs;
        if (auto failed = check_thermal_inputs(in, "grain temperature at firing")) return *failed;

        auto h0 = heat_transfer_coefficient(s);
        if (!h0) return h0;
        if (!(*h0 > 0.0)) return 1.0;

        const double C = (*in.T_flame - *in.T_surface) / ((*in.T_surface - *in.T_initial) * *in.c_solid * in.rho_p);
        const RateSolve solved = solve_ma2020_balance(s.r0, C * *h0, *in.cp_gas * in.rho_p / *h0);
        if (!solved.settled) return RatioNotSettled{"the Ma (2020) solve for r did not settle in 200 steps"};
        return solved.r / s.r0;
    }

private:
    // h0, the coefficient without blowing, W/(m2 K).
    static RatioResult heat_transfer_coefficient(const StationInputs& s) {
        // Only the port length is implemented; the head-end distance variant
        // would silently give the port-length figures under another name.
        if (const std::string* mode = text_param(s.params, "length_mode"); mode && *mode != "port_length")
            return RatioInvalid{"M-MA computes its entrance term with length_mode port_length only; \"" + *mode +
                                "\" (local_x is the M-MA-X variant) is not implemented, so remove the setting or set "
                                "it to port_length"};
        if (!positive_finite(s.L_port))
            return RatioInvalid{
                "M-MA needs the port length for its entrance term (D_h/L)^(2/3), and this prediction did not supply "
                "one. For a segmented grain it is the total grain length including the gaps."};
        const ModelInputs& in = s.inputs;
        const double kappa = number_param(s.params, "kappa").value_or(0.45);
        double roughness = 0.0;
        if (auto given = number_param(s.params, "surface_roughness_override_m"))
            roughness = *given;
        else if (auto older = number_param(s.params, "roughness_m"))
            roughness = *older;
        else if (in.surface_roughness_m)
            roughness = *in.surface_roughness_m;
        if (!(roughness >= 0.0) || !std::isfinite(roughness))
            return RatioInvalid{"the surface roughness must not be negative"};

        const double Re = s.G * s.D_h / *in.mu_gas;
        const double conductivity = *in.mu_gas * *in.cp_gas / *in.Pr;
        const double K = std::pow(*in.T_flame / *in.T_surface, kappa);
        return conductivity * ma2020_nusselt(Re, *in.Pr, s.D_h, s.L_port, roughness, K) / s.D_h;
    }
};

}  // namespace

double ma2020_nusselt(double Re, double Pr, double D_h, double L, double roughness, double K) {
    if (Re < laminar_limit) return laminar_nusselt(Re, Pr, D_h, L);
    if (Re > turbulent_limit) return turbulent_nusselt(Re, Pr, D_h, L, roughness, K);
    const double w = (Re - laminar_limit) / (turbulent_limit - laminar_limit);
    return w * turbulent_nusselt(turbulent_limit, Pr, D_h, L, roughness, K) +
           (1.0 - w) * laminar_nusselt(laminar_limit, Pr, D_h, L);
}

const ErosiveModel& ma2020_model() {
    static const Ma2020 model;
    return model;
}

}  // namespace ketterly
