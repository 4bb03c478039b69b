#pragma once
// The ignition estimate of one erosive method for one nozzle of a reference
// motor: the chamber pressure at which the grain, burning with that method's
// erosion, makes as much gas as the throat passes. A steady balance over the
// whole core at one pressure; it ignores the axial pressure drop and the
// ignition transient.
#include <functional>
#include <string>
#include <variant>

#include "erosive/erosive_model.hpp"
#include "erosive/model_inputs.hpp"
#include "propellant/propellant.hpp"
#include "reference/reference_geometry.hpp"
#include "support/result.hpp"

namespace ketterly {

struct IgnitionEstimate {
    std::string method;     // the method's code
    double p_ign_pa = 0.0;  // chamber pressure at ignition with this method's erosion
    double ratio = 0.0;     // p_ign_pa over the nozzle's no-erosion pressure
    double peak_eps = 1.0;  // largest erosive ratio along the core at p_ign_pa, never below 1
};

// Why a method gave no estimate. `unsettled` marks a solve that neither
// balanced nor ran away: its last iterate is no answer, and a hardware check
// that leaned on it would pass a motor on a number nobody computed.
struct IgnitionFailure {
    std::string text;
    bool unsettled = false;
};

using IgnitionOutcome = std::variant<IgnitionEstimate, IgnitionFailure>;

struct GeneratedFlow {
    double m_gen = 0.0;     // kg/s from the whole stack
    double peak_eps = 1.0;  // largest erosive ratio at a segment's aft end
};

// The mass per second the stack makes at chamber pressure `p`, with the
// method's erosion integrated along each segment's core.
Result<GeneratedFlow> generated_mass_flow(const ErosiveModel& model, const Propellant& propellant,
                                          const ModelInputs& inputs, const ReferenceGeometry& stack, double p);

// The balance at x = ln P: ln m_gen(e^x) - ln(e^x At / c*eff), or why it
// could not be evaluated.
using IgnitionResidual = std::function<Result<double>(double x)>;

// Solves residual(x) = 0 by the secant method from x0 and x0 + 0.05, in at
// most 60 steps. Gives the root, a runaway failure past 1e9 Pa (text filled
// with `code`), or an unsettled failure when the last iterate does not
// balance.
std::variant<double, IgnitionFailure> solve_ignition(const IgnitionResidual& residual, double x0,
                                                     std::string_view code);

IgnitionOutcome ignition_estimate(const ErosiveModel& model, const Propellant& propellant, const ModelInputs& inputs,
                                  const ReferenceGeometry& stack, double p0, double throat_area, double cstar_eff);

}  // namespace ketterly
