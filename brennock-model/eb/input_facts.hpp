#pragma once
// The field registry as an erosive prediction's notes see it.
#include <optional>
#include <string_view>

#include "prediction/prediction_settings.hpp"

namespace ketterly {

// What the notes need of a key, from its field: the label, and whether the
// value belongs to the propellant (role base or propellant); none for a key
// the registry does not hold. Every prediction whose notes the user reads is
// given this lookup.
std::optional<InputFieldFacts> registry_input_facts(std::string_view key);

}  // namespace ketterly
