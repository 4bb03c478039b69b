#pragma once
// The pieces of the two heat-transfer models that their tests and the
// benchmarks look at directly: Lenoir-Robillard's alpha, the burn-rate solves
// and Ma's Nusselt number.
#include "erosive/erosive_model.hpp"

namespace ketterly {

// Lenoir-Robillard's alpha from the seven properties, after checking that
// they are all there and that the temperatures are in order.
RatioResult lenoir_robillard_alpha(const ModelInputs& inputs);

struct RateSolve {
    double r = 0.0;      // m/s, the last estimate
    int steps = 0;       // steps taken
    bool settled = false;
};

// Lenoir-Robillard: r = r0 + A exp(-k r) by Newton's method from r0, at most
// 100 steps, until a step is within 1e-14 of r.
RateSolve solve_lenoir_robillard(double r0, double A, double k);

// Ma (2020): r = r0 + S φ(u r) with the blowing factor φ(B) = B / (e^B − 1),
// S = C h0 and u = c_p ρp / h0; at most 200 passes.
RateSolve solve_ma2020_balance(double r0, double S, double u);

// Ma (2020): the Nusselt number of a port by flow regime (laminar developing
// flow below Re 2300, Gnielinski with the Haaland friction factor above 4000,
// a linear blend between). `K` is the property-ratio factor, which scales the
// turbulent part only.
double ma2020_nusselt(double Re, double Pr, double D_h, double L, double roughness, double K);

}  // namespace ketterly
