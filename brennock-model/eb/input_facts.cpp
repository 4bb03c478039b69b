/*
 * Reduces a registry row to its label and a propellant flag: T_flame gives true, T_initial, a run
 * condition, false.
 */
#include "eb/input_facts.hpp"

#include "eb/fields.hpp"

namespace ketterly {

std::optional<InputFieldFacts> registry_input_facts(std::string_view key) {
    const FieldSpec* field = field_spec(key);
    if (!field) return std::nullopt;
    return InputFieldFacts{field->label, field->role == FieldRole::base || field->role == FieldRole::propellant};
}

}  // namespace ketterly
