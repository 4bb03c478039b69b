#pragma once
// The erosive field registry: every input an erosive-burning method can ask
// for, described once, so that every screen of every program in the family
// shows the same quantity with the same label, symbol, unit, limits and owner.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "propellant/propellant.hpp"
#include "propellant/propellant_class.hpp"

namespace ketterly {

// How readiness treats a row of the field by default; the order is the
// numeric value other tables use.
enum class FieldRole { base, propellant, run_condition, computed_at_prediction, derived, constant };

struct FieldOwner {
    std::string_view app;     // "Ombrant" or "Ketterly"
    std::string_view screen;  // path steps joined by " › "
    std::string_view field;
};

// Bounds outside which a value is impossible; all exclusive, never overridable.
// A *_ref bound names another field whose value is the bound. The table names
// only the bounds a field has, so every member starts empty.
struct PhysicalLimits {
    std::optional<double> min_exclusive = std::nullopt;
    std::optional<double> max_exclusive = std::nullopt;
    std::optional<std::string_view> min_exclusive_ref = std::nullopt;
    std::optional<std::string_view> max_exclusive_ref = std::nullopt;
};

struct TypicalRange {
    PropellantClass propellant_class = PropellantClass::unknown;
    double low = 0.0;
    double high = 0.0;
    std::optional<double> class_default;  // the value the class_default estimator offers
};

struct FieldLimits {
    PhysicalLimits physical = {};
    std::optional<std::pair<double, double>> plausible = std::nullopt;  // refused outside unless overridden
    std::vector<TypicalRange> typical_by_class = {};                    // outside the class band: a note only
    bool guidance = false;  // plausible and typical ranges are unverified starting guidance
};

// One field. For `burn_rate_law` the limits apply to the exponent n.
struct FieldSpec {
    std::string_view key;
    std::string_view label;
    std::string_view symbol;
    std::string_view unit_si;  // "-" for a dimensionless field
    std::vector<std::string_view> display_units;  // preferred first
    FieldOwner owner;
    FieldRole role = FieldRole::base;
    FieldLimits limits;
    std::vector<ProvenanceKind> acceptable_for_met;
    std::vector<std::string_view> estimators;  // the first is offered when the value is missing
    std::vector<std::string_view> derived_from;
    std::string_view help_id;
    std::vector<std::string_view> figures;
    std::string_view sensitivity;
};

// The minimum pressure sample rate of a firing, per pressure channel.
struct AcquisitionRule {
    unsigned erosive_characterization_hz = 0;
    unsigned validation_hz = 0;
    std::string_view note;
};

// All 22 fields in table order.
std::span<const FieldSpec> field_registry();
// The field of that key (exact, case-sensitive, whole key), or null.
const FieldSpec* field_spec(std::string_view key);
const AcquisitionRule& acquisition_rule();

std::string_view field_role_text(FieldRole role);

// Whether `value` lies inside the field's physical bounds. A bound that names
// another field is checked only when that field's value is given.
bool within_physical_limits(const PhysicalLimits& limits, double value,
                            std::optional<double> min_ref_value = std::nullopt,
                            std::optional<double> max_ref_value = std::nullopt);

// The registry document eb-fields.json: indented JSON ending in a line feed.
std::string write_field_registry();

// One field as the document writes it.
OrderedJson write_field_entry(const FieldSpec& field);

}  // namespace ketterly
