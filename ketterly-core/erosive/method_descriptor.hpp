#pragma once
// What each erosive-burning method says of itself: its equation, sources,
// constants, inputs, parameters and what is known of its range. Static data,
// shown to users and published to the other programs of the family.
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "propellant/propellant.hpp"

namespace ketterly {

// Provenance words of the erosive side are the propellant's seven named kinds;
// `ProvenanceKind::unknown` never appears here.
using InputProvenance = ProvenanceKind;

struct MethodVariable {
    std::string_view symbol, name, unit;
};

struct MethodConstant {
    std::string_view name;
    double value = 0.0;
    InputProvenance provenance = InputProvenance::literature;
    std::string_view source;
    bool overridable = true;
};

// Whether, and how, an input may be estimated when it is not measured.
struct InputEstimate {
    bool acceptable = false;
    std::string_view formula;  // only when acceptable
};

struct RequiredInput {
    std::string_view key, unit;
    InputEstimate estimate;
};

struct RequiredWhen {
    std::string_view param, equals;
};

struct NumberParam {
    std::optional<double> default_value;
    std::optional<InputProvenance> default_provenance;
};
struct ChoiceParam {
    std::span<const std::string_view> allowed;
    std::string_view default_value;
};

struct MethodParam {
    std::string_view name, unit;
    std::variant<NumberParam, ChoiceParam> kind;
    bool fitted_only = false;
    std::optional<RequiredWhen> required_when;
    std::string_view note;
};

using ValueRange = std::pair<double, double>;

struct MethodValidity {
    std::optional<ValueRange> g{}, p_pa{}, d_h_m{};
    std::span<const std::string_view> propellant_classes;  // empty: no restriction read from the source
    std::string_view classes_note, note;
};

struct MethodVerification {
    bool goldens = false;
    bool citation_checked = false;
};

enum class MassFluxConvention { total, gas_only };

struct MethodDescriptor {
    std::string_view code, version, name, summary, citation, equation;
    std::span<const MethodVariable> variables;
    std::span<const MethodConstant> constants;
    std::span<const RequiredInput> required_inputs;
    std::span<const MethodParam> params;
    MethodValidity validity;
    bool has_threshold = false;
    bool computes = true;
    MassFluxConvention mass_flux_convention = MassFluxConvention::total;
    MethodVerification verification;
    std::string_view help_id;
};

const MethodDescriptor& base_law_descriptor();
const MethodDescriptor& lenoir_robillard_descriptor();
const MethodDescriptor& king_descriptor();
const MethodDescriptor& mukunda_paul_descriptor();
const MethodDescriptor& ma2020_descriptor();
const MethodDescriptor& threshold_linear_descriptor();

// The default of a number parameter of the descriptor, or none.
std::optional<double> param_default(const MethodDescriptor& descriptor, std::string_view name);

}  // namespace ketterly
