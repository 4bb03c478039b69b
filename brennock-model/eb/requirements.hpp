#pragma once
// The shared method requirement registry: for each erosive-burning method,
// which inputs it needs before it can run (and in which role), how each of
// its constants is treated, and what makes its prediction characterized.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eb/fields.hpp"
#include "erosive/method_descriptor.hpp"

namespace ketterly {

struct InputRequirement {
    std::string_view key;  // field-registry key
    FieldRole role = FieldRole::base;
    std::optional<RequiredWhen> required_when = std::nullopt;
    std::optional<std::string_view> when = std::nullopt;  // the condition in words, never evaluated
    std::span<const ProvenanceKind> acceptable_for_met = {};  // empty: the field's own list
    std::optional<std::string_view> default_text = std::nullopt;
    std::optional<double> default_value = std::nullopt;
    bool optional = false;  // absent is no gap: the default is used
};

enum class PolicyKind { universal, none, literature_default, fit_only, provisional, computed_or_fitted };

struct ConstantPolicy {
    std::string_view key;
    PolicyKind policy = PolicyKind::none;
    std::optional<double> default_value = std::nullopt;
    bool calibratable = false;
    std::optional<std::pair<double, double>> plausible = std::nullopt;
    std::string_view source;
    std::span<const std::string_view> computed_from = {};
    std::optional<RequiredWhen> required_when = std::nullopt;
};

enum class CharacterizedBy { calibration, validation };

struct MethodRequirements {
    std::string_view code;
    std::span<const InputRequirement> requires_inputs;
    std::span<const ConstantPolicy> constant_policies;
    std::span<const std::string_view> propellant_classes;  // empty: no class restriction
    std::string_view classes_note;
    CharacterizedBy characterized_requires = CharacterizedBy::validation;
    bool provisional = false;
};

// The six records in registry order.
std::span<const MethodRequirements> requirement_registry();
// The record of exactly that code, or null.
const MethodRequirements* requirements_for(std::string_view code);

// What a page calls a model constant: a name for people and, where the
// method writes it with one, its symbol. A key the methods do not know is
// its own name.
struct ConstantName {
    std::string_view label;
    std::string_view symbol;
};
ConstantName constant_name(std::string_view key);

std::string_view policy_kind_text(PolicyKind kind);
std::string_view characterized_by_text(CharacterizedBy by);

// The text value of a method parameter as the propellant's set for the
// method gives it (`set` null when there is none). For "alpha_mode" a set
// without that text answers "specified" when it holds a finite alpha, else
// "computed".
std::optional<std::string> method_param_text(const ParamValues* set, std::string_view param);

// Whether a conditional entry applies to the method's set.
bool required_when_met(const RequiredWhen& condition, const ParamValues* set);

}  // namespace ketterly
