#pragma once
// Small pieces the erosive models share: reading a parameter, the range test
// of an input, and temperatures as their messages write them.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "erosive/erosive_model.hpp"
#include "propellant/propellant.hpp"

namespace ketterly::erosive_detail {

// Above zero and finite (tiny subnormals included).
inline bool positive_finite(double x) { return std::isfinite(x) && x > 0.0; }

// A number parameter; one that is absent, NaN or infinite counts as absent.
inline std::optional<double> number_param(const ParamValues& params, std::string_view name) {
    if (params.numbers.empty()) return std::nullopt;
    auto it = params.numbers.find(std::string(name));
    if (it == params.numbers.end() || !std::isfinite(it->second)) return std::nullopt;
    return it->second;
}

inline const std::string* text_param(const ParamValues& params, std::string_view name) {
    auto it = params.texts.find(std::string(name));
    return it == params.texts.end() ? nullptr : &it->second;
}

// The opening of M-MP, M-LR and M-MA: the station check, then no erosion
// without a flow along the port, then a usable hydraulic diameter. None when
// the model goes on to compute.
std::optional<RatioResult> check_port_flow(const StationInputs& station);

// The check both heat-transfer models make of their seven properties: all
// present (else the absent ones, in order), then initial < surface < flame.
// `initial_words` names the grain temperature in the first message.
std::optional<RatioError> check_thermal_inputs(const ModelInputs& inputs, std::string_view initial_words);

// Plain decimal notation, the shortest that reads back: 298.15, 300.
std::string plain_decimal(double value);

}  // namespace ketterly::erosive_detail
