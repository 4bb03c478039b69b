// Mukunda-Paul: the port flux scaled by the propellant's own mass burning
// flux and corrected by the blowing surface's Reynolds number, with a
// threshold below which there is no erosion.
#include <cmath>

#include "erosive/erosive_model.hpp"
#include "erosive/model_support.hpp"

namespace ketterly {
namespace {

using namespace erosive_detail;

constexpr double default_threshold = 35.0;
constexpr double default_exponent = 0.8;
// The threshold's term with the published constants, worked out once.
const double default_threshold_term = std::pow(default_threshold, default_exponent);

// The order of the constants in the prepared form.
enum Constant { threshold, coef, exponent, re_ref, re_exp, threshold_term };

class MukundaPaul final : public ErosiveModel {
public:
    const MethodDescriptor& descriptor() const override { return mukunda_paul_descriptor(); }

    RatioResult erosive_ratio(const StationInputs& s) const override { return prepared_ratio(s, prepare(s.params)); }

    PreparedParams prepare(const ParamValues& params) const override {
        static constexpr std::array<std::string_view, 5> names{"g_th", "coef", "exp", "re_ref", "re_exp"};
        const auto [given_threshold, given_coef, given_exp, given_re_ref, given_re_exp] = number_params(params, names);
        PreparedParams out{&params, {}};
        auto& c = out.constants;
        c[threshold] = given_threshold.value_or(default_threshold);
        c[coef] = given_coef.value_or(0.023);
        c[exponent] = given_exp.value_or(default_exponent);
        c[re_ref] = given_re_ref.value_or(1000.0);
        c[re_exp] = given_re_exp.value_or(-0.125);
        c[threshold_term] = c[threshold] == default_threshold && c[exponent] == default_exponent
                                ? default_threshold_term
                                : std::pow(c[threshold], c[exponent]);
        return out;
    }

    RatioResult prepared_ratio(const StationInputs& s, const PreparedParams& prepared) const override {
        if (auto early = check_port_flow(s)) return *early;
        if (!s.inputs.mu_gas) return RatioMissing{{"mu_gas"}};
        const auto& c = prepared.constants;
        if (!(c[re_ref] > 0.0)) return RatioInvalid{"the Reynolds reference must be above zero"};

        const double own_flux = s.inputs.rho_p * s.r0;
        const double g0 = s.G / own_flux;
        const double re0 = s.D_h * own_flux / *s.inputs.mu_gas;
        const double g = g0 * std::pow(re0 / c[re_ref], c[re_exp]);
        if (!(g > c[threshold])) return 1.0;
        return 1.0 + c[coef] * (std::pow(g, c[exponent]) - c[threshold_term]);
    }
};

}  // namespace

const ErosiveModel& mukunda_paul_model() {
    static const MukundaPaul model;
    return model;
}

}  // namespace ketterly
