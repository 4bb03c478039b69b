#pragma once
// The erosive model inputs of a potassium nitrate and sorbitol propellant like
// the test motors' KNSB, for the benchmarks of predictions.
#include "erosive/model_inputs.hpp"

namespace ketterly::bench_inputs {

inline ModelInputs knsb_model_inputs() {
    return ModelInputs{.cp_gas = 1700, .mu_gas = 6.5e-5, .Pr = 0.75, .T_flame = 1600, .T_surface = 700,
                       .T_initial = 293.15, .c_solid = 1300, .surface_roughness_m = 0.0, .rho_p = 1841};
}

}  // namespace ketterly::bench_inputs
