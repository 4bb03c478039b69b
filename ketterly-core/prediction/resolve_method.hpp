#pragma once
// Turning a method code, the propellant's stored erosive constants, the
// caller's parameters and the design's run inputs into a model ready to run.
#include <optional>
#include <string_view>

#include "erosive/erosive_model.hpp"
#include "design/run_in.hpp"
#include "json/json.hpp"
#include "prediction/prediction_settings.hpp"
#include "support/result.hpp"

namespace ketterly {

// The model and the settings a prediction runs it with: the code as given,
// the laid-over constants, the gathered inputs and the usual limits.
struct ResolvedMethod {
    const ErosiveModel* model = nullptr;  // static, never null in a resolved method
    PredictionSettings settings;
};

// The model of `method` (exact code), the constants of the propellant's first
// erosive set of that code with the caller's `params` (an object of names to
// numbers or texts) laid over them, and the gathered model inputs. Fails only
// on a code Ketterly has no model for.
Result<ResolvedMethod> resolve_erosive_method(const Propellant& propellant, std::string_view method,
                                              const std::optional<Json>& params,
                                              const std::optional<RunIn>& erosive_inputs);

}  // namespace ketterly
