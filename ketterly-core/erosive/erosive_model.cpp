/*
 * Holds what the erosive models share: the station and thermal checks, the model registry, and the
 * lookup of a property's provenance. A check returns nothing when the model may go on, and
 * otherwise the answer the model should hand back. The registry's fixed order carries over to the
 * list of computing models.
 */
#include "erosive/erosive_model.hpp"

#include <array>
#include <charconv>

#include "erosive/model_support.hpp"
#include "propellant/gas_properties.hpp"

namespace ketterly {

namespace erosive_detail {

// Gives the shortest fixed notation that reads back to the same value, so 300 K appears as "300"
// and not "300.000000".
std::string plain_decimal(double value) {
    // Large enough for the 309 integer digits of the largest double.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

// An empty result means the model must go on; otherwise the result is final, either a refusal or
// the ratio 1.0.
std::optional<RatioResult> check_port_flow(const StationInputs& s) {
    if (auto failed = check_station_inputs(s.G, s.r0, s.inputs.rho_p)) return RatioResult(*failed);
    // Comes before the diameter test, so a station without flux gives 1.0 even when D_h is zero.
    if (s.G <= 0.0) return RatioResult(1.0);
    // The negated comparison also catches NaN.
    if (!(s.D_h > 0.0)) return RatioResult(RatioInvalid{"the port hydraulic diameter must be above zero"});
    return std::nullopt;
}

std::optional<RatioError> check_thermal_inputs(const ModelInputs& in, std::string_view initial_words) {
    RatioMissing missing;
    // The order here is the order in which missing keys are listed to the user.
    const std::pair<const char*, const std::optional<double>*> needed[] = {
        {"cp_gas", &in.cp_gas},       {"mu_gas", &in.mu_gas},       {"Pr", &in.Pr},
        {"T_flame", &in.T_flame},     {"T_surface", &in.T_surface}, {"T_initial", &in.T_initial},
        {"c_solid", &in.c_solid},
    };
    for (const auto& [key, value] : needed)
        if (!*value) missing.keys.emplace_back(key);
    // Must precede the comparisons, which dereference the optionals.
    if (!missing.keys.empty()) return missing;

    const double flame = *in.T_flame, surface = *in.T_surface, initial = *in.T_initial;
    // Equal temperatures are refused too: a surface at 300 K with grain at 300 K leaves no rise to
    // heat through.
    if (initial >= surface)
        return RatioInvalid{"the surface temperature (" + plain_decimal(surface) + " K) must be above the " +
                            std::string(initial_words) + " (" + plain_decimal(initial) + " K)"};
    if (surface >= flame)
        return RatioInvalid{"the flame temperature (" + plain_decimal(flame) +
                            " K) must be above the surface temperature (" + plain_decimal(surface) + " K)"};
    return std::nullopt;
}

}  // namespace erosive_detail

using erosive_detail::positive_finite;

std::optional<RatioError> check_station_inputs(double G, double r0, double rho_p) {
    // An unusable density is reported as not recorded, unlike the other two, which are called
    // invalid.
    if (!positive_finite(rho_p)) return RatioMissing{{"rho_p"}};
    if (!positive_finite(r0)) return RatioInvalid{"the propellant's own burn rate at this pressure must be above zero"};
    if (!std::isfinite(G)) return RatioInvalid{"the mass flux is not a usable number"};
    return std::nullopt;
}

std::span<const ErosiveModel* const> all_models() {
    static const std::array<const ErosiveModel*, 6> models{
        &base_law_model(),     &lenoir_robillard_model(), &king_model(),
        &mukunda_paul_model(), &ma2020_model(),           &threshold_linear_model(),
    };
    return models;
}

const ErosiveModel* model_by_code(std::string_view code) {
    for (const ErosiveModel* model : all_models())
        if (model->descriptor().code == code) return model;
    return nullptr;
}

std::vector<const ErosiveModel*> computing_models() {
    std::vector<const ErosiveModel*> out;
    for (const ErosiveModel* model : all_models())
        if (model->descriptor().computes) out.push_back(model);
    return out;
}

std::optional<ProvenanceKind> model_property_inputs(const Propellant& propellant, std::string_view key) {
    if (key == "a_mm_s" || key == "n" || key == "p_ref_Pa") {
        const auto& laws = propellant.burn_rate_laws;
        if (laws.empty()) return std::nullopt;
        // The first active law wins; with none marked active, the first in the list stands in.
        for (const auto& law : laws)
            if (law.active) return law.provenance;
        return laws.front().provenance;
    }
    if (auto it = propellant.properties.find(std::string(key)); it != propellant.properties.end()) {
        const Quantity& q = it->second;
        // A unit made of white space counts as not given, and the lookup then goes on to the
        // propellant's own members.
        const bool unit_given = q.unit.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
        if (std::isfinite(q.value) && unit_given) return q.provenance;
    }
    // Needs both a provenance block and a value under that key.
    if (!propellant.provenance || !propellant_property_values(propellant, key)) return std::nullopt;
    static constexpr std::array<std::string_view, 6> gas_keys{"Pr",         "mu_gas",           "cp_gas",
                                                              "lambda_gas", "M_gas_kg_per_kmol", "condensed_mass_frac"};
    // Estimates in the gas data affect the listed gas keys; another key, such as rho_p, stays
    // computed.
    for (auto gas_key : gas_keys)
        if (key == gas_key)
            return propellant.provenance->gas == "calculated_with_estimates" ? ProvenanceKind::estimated
                                                                               : ProvenanceKind::computed;
    return ProvenanceKind::computed;
}

}  // namespace ketterly
