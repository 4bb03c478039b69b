#pragma once
// Turning a method code, the propellant's stored erosive constants, the
// caller's parameters and the design's run inputs into a model ready to run.
#include <optional>
#include <string>
#include <string_view>

#include "erosive/erosive_model.hpp"
#include "erosive/model_inputs.hpp"
#include "erosive/run_in.hpp"
#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

struct ResolvedMethod {
    const ErosiveModel* model = nullptr;  // static, never null in a resolved method
    ModelInputs inputs;
    std::optional<double> L_port;  // m; absent: the prediction takes it from the design
    std::string method;            // the code as given
    ParamValues params;
    double caution_flux = 700.0;       // kg/(m2 s)
    double settle_tolerance = 1e-10;
    int max_passes = 50;
};

// The model of `method` (exact code), the constants of the propellant's first
// erosive set of that code with the caller's `params` (an object of names to
// numbers or texts) laid over them, and the gathered model inputs. Fails only
// on a code Ketterly has no model for.
Result<ResolvedMethod> resolve_erosive_method(const Propellant& propellant, std::string_view method,
                                              const std::optional<Json>& params,
                                              const std::optional<RunIn>& erosive_inputs);

}  // namespace ketterly
