#pragma once
// Small pieces the erosive models share: reading a parameter, the range test
// of an input, and temperatures as their messages write them.
#include <array>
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

// Several number parameters in one walk over the map, in the order of
// `names`; each absent, NaN or infinite one stays empty. A station calls this
// in the prediction's innermost loop, where a map lookup per name costs more
// than the model's arithmetic.
template <size_t N>
std::array<std::optional<double>, N> number_params(const ParamValues& params,
                                                   const std::array<std::string_view, N>& names) {
    std::array<std::optional<double>, N> out{};
    for (const auto& [key, value] : params.numbers) {
        const std::string_view k = key;
        for (size_t i = 0; i < N; ++i) {
            // Length and first letter settle most pairs without a memcmp.
            const std::string_view name = names[i];
            if (k.size() != name.size() || k.empty() || k.front() != name.front() || k != name) continue;
            if (std::isfinite(value)) out[i] = value;
            break;
        }
    }
    return out;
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
