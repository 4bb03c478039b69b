/*
 * Vets the values held for one library propellant and, when nothing is refused, hands them on as a
 * suggestion document. offer_values_to_ombrant works on its own copy of the offer:
 * check_value_offer first fills in blank units and returns the first refusal as a sentence for the
 * user, and the document is then built from that same copy, so it carries the filled units. Fixed
 * limits come from the field registry; limits that depend on another field are looked up in one
 * map merged from the page's known values and the recipe.
 */
#include "ombrant/value_offer.hpp"

#include <charconv>
#include <cmath>

#include "eb/fields.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/propellant_identity.hpp"
#include "support/exchange_folders.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// The shortest decimal that reads back the same, never with an exponent and
// without a point when whole: 1700, 0.0001.
std::string plain_number(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "inf" : "-inf");
    // In fixed form the largest finite double takes 309 digits and the tiniest about 327
    // characters with its sign, so 400 holds any finite value.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

std::map<std::string, double> cross_check_values(const ValueOffer& offer) {
    std::map<std::string, double> values = offer.known.value_or(std::map<std::string, double>{});
    // The recipe's numbers count only when its id is that of the target; otherwise the values
    // would be compared with another propellant's.
    if (!offer.recipe || !offer.recipe->id || *offer.recipe->id != offer.target.id) return values;
    // The page's known values win over the recipe's own.
    for (const FieldSpec& field : field_registry()) {
        const auto value = propellant_property(*offer.recipe, field.key);
        // emplace leaves a key that is already present alone: with 1700 known and 1650 in the
        // recipe, 1700 stays.
        if (value && std::isfinite(*value)) values.emplace(std::string(field.key), *value);
    }
    return values;
}

// For an unknown key the result is a view of the argument itself, so the key's text must outlive
// it.
std::string_view label_of(std::string_view key) {
    const FieldSpec* field = field_spec(key);
    return field ? field->label : key;
}

// The first failing check decides the message. The unit is matched before the number is judged, so
// the later messages can show the value with the registry's unit.
std::optional<std::string> check_value(const OfferedValue& v, const std::map<std::string, double>& cross) {
    const FieldSpec* field = field_spec(v.key);
    if (!field) return v.key + " is not a field in eb-fields.json.";
    const std::string label(field->label), unit_si(field->unit_si);
    if (field->role != FieldRole::base && field->role != FieldRole::propellant)
        return label + " is set per firing or worked out at prediction time, so it does not belong in a formulation.";
    if (v.unit != unit_si)
        return label + " is offered in " + v.unit + "; Ombrant takes it only in " + unit_si + ", unconverted.";
    if (v.provenance != "measured" && v.provenance != "literature" && v.provenance != "estimated")
        return "Only measured, literature or estimated values can be offered, not " + v.provenance + ".";
    const std::string shown = label + " = " + plain_number(v.value) + " " + unit_si;
    const PhysicalLimits& physical = field->limits.physical;
    // Finiteness comes first because NaN compares false with both bounds and would pass them.
    // These bounds refuse equality, while the plausible range below includes its ends.
    if (!std::isfinite(v.value) || (physical.min_exclusive && v.value <= *physical.min_exclusive) ||
        (physical.max_exclusive && v.value >= *physical.max_exclusive))
        return shown + " is not physically possible.";
    if (const auto& plausible = field->limits.plausible;
        plausible && (v.value < plausible->first || v.value > plausible->second))
        return shown + " is outside the plausible " + plain_number(plausible->first) + "\u2013" +
               plain_number(plausible->second) + ". Check the value and its unit.";
    // Compares the value with another field's. No reference, or no number known for it, means no
    // refusal. Equality is refused both ways: against 1700, a value that must be above it fails at
    // 1700 and passes at 1700.1.
    const auto relative = [&](const std::optional<std::string_view>& ref, bool above) -> std::optional<std::string> {
        if (!ref) return std::nullopt;
        const auto other = cross.find(std::string(*ref));
        if (other == cross.end()) return std::nullopt;
        const bool refused = above ? other->second >= v.value : v.value >= other->second;
        if (!refused) return std::nullopt;
        return shown + " must be " + (above ? "above" : "below") + " the recipe's " + std::string(label_of(*ref)) +
               ", " + plain_number(other->second) + ".";
    };
    if (auto refused = relative(physical.min_exclusive_ref, true)) return refused;
    return relative(physical.max_exclusive_ref, false);
}

}  // namespace

std::optional<std::string> check_value_offer(ValueOffer& offer) {
    // Must run before the checks, since check_value compares units as exact text. An unknown key
    // keeps its blank unit and is refused there by its key.
    for (OfferedValue& v : offer.values)
        if (is_blank(v.unit))
            if (const FieldSpec* field = field_spec(v.key)) v.unit = std::string(field->unit_si);
    const auto cross = cross_check_values(offer);
    if (!is_propellant_id(offer.target.id))
        return "This propellant did not come from Ombrant's library, so there is no formulation to offer the values "
               "to. Enter them in Ombrant yourself.";
    if (offer.values.empty()) return "There are no values entered here to offer.";
    for (const OfferedValue& v : offer.values)
        if (auto refused = check_value(v, cross)) return refused;
    return std::nullopt;
}

Result<std::string> offer_values_to_ombrant(ValueOffer offer, const exchange::InboxTarget& folders,
                                            const exchange::IdSource& source) {
    if (auto refused = check_value_offer(offer)) return fail(std::move(*refused));
    // The document contains its own id, so it is built in a callback that receives the id. The
    // callback borrows offer and source by reference and must not outlive this call.
    return exchange::send_inbox_item(
        folders, exchange::kSuggestionIdPrefix,
        [&](const std::string& id) -> Result<std::string> {
            return write_pretty_json_value(
                value_suggestion_document(id, offer.target, offer.values, offer.reason, source.utc_now()));
        },
        source);
}

}  // namespace ketterly
