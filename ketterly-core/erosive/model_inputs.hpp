#pragma once
// The values an erosive-burning model computes with, gathered once per
// prediction from the propellant and the design's run inputs (SI units).
#include <optional>

namespace ketterly {

struct ModelInputs {
    std::optional<double> cp_gas;     // J/(kg K)
    std::optional<double> mu_gas;     // Pa s
    std::optional<double> Pr;
    std::optional<double> T_flame;    // K
    std::optional<double> T_surface;  // K
    std::optional<double> T_initial;  // K, grain temperature at firing
    std::optional<double> c_solid;    // J/(kg K)
    std::optional<double> surface_roughness_m;
    double rho_p = 0.0;               // kg/m3

    friend bool operator==(const ModelInputs&, const ModelInputs&) = default;
};

}  // namespace ketterly
