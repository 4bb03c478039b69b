#pragma once
// What a caller hands an erosive prediction besides the design: the model's
// inputs and parameters, and the march's limits.
#include <optional>
#include <string>
#include <string_view>

#include "ballistics/march_limits.hpp"
#include "erosive/model_inputs.hpp"
#include "propellant/propellant.hpp"
#include "support/cancel_token.hpp"

namespace ketterly {

// What the result's notes need to know of one input key from the field
// registry, which lives above this library: its label, and whether its value
// belongs to the propellant (role base or propellant) rather than to the run.
struct InputFieldFacts {
    std::string_view label;
    bool of_propellant = true;
};
// Null, or the facts of a key; none when the registry has no such key.
using InputFieldLookup = std::optional<InputFieldFacts> (*)(std::string_view key);

// The limits every caller uses.
inline constexpr double kCautionFlux = 700.0;          // kg/(m2 s)

struct PredictionSettings {
    ModelInputs inputs;
    std::optional<double> port_length;  // m; absent: the sum of the grain lengths
    std::string method;                 // the code the caller asked for, carried for the caller
    ParamValues params;
    // m/s; a c* entered for this prediction, which the chamber burns at in
    // place of the propellant's own.
    std::optional<double> chamber_cstar;
    double caution_flux = kCautionFlux;
    double settle_tolerance = kSettleTolerance;
    unsigned pass_limit = kPassLimit;
    // Labels and roles of the inputs named in the unsourced-input note; null
    // treats every key as a propellant value labelled by the key itself.
    InputFieldLookup field_facts = nullptr;
    const CancelToken* stop = nullptr;  // looked at between steps of the march
};

// The settings of a fit of erosive constants: the given parameters and
// inputs with the usual limits.
PredictionSettings prediction_settings_for_fit(std::string_view method, ParamValues params, ModelInputs inputs);

}  // namespace ketterly
