/*
 * Judges whether one erosive-burning method can run with the inputs gathered for a propellant, and
 * explains the verdict row by row. assess_readiness makes three passes over the method's
 * requirements: plain inputs, then derived values, then model constants. The passes share one
 * growing list of rows through Context, and the later ones read the earlier rows to find blockers
 * and inherited caveats, so their order matters. The finished rows are then rolled up into a
 * status, a count of missing items and the weakest provenance in use. method_readiness wraps this
 * report with names, headline and cautions for display, and the functions at the end turn the
 * enumerators into words.
 */
#include "eb/readiness.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "erosive/erosive_model.hpp"
#include "erosive/model_support.hpp"
#include "propellant/provenance_json.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

using erosive_detail::plain_decimal;
using P = ProvenanceKind;
using R = RowReason;
using S = RowState;

constexpr std::string_view constants_help = "fields/model-constants";
constexpr std::string_view base_rate_designs[] = {"REF-BATES-50"};
constexpr std::string_view campaign_designs[] = {"REF-EB-50-HI", "REF-EB-50-MID"};

// Fixed-point text with rounding: 0.93456 at 3 decimals gives "0.935". snprintf never writes past
// the buffer, so a longer text is cut at 63 characters.
std::string fixed(double x, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    return buf;
}

// A bound with its unit, so that the page can show it in the chosen units;
// a number without unit stands alone.
std::string quantity_text(double x, std::string_view unit) {
    return plain_decimal(x) + (unit == "-" ? std::string() : " " + std::string(unit));
}

// A name inside a sentence: "the threshold mass flux".
std::string lower_first(std::string_view name) {
    std::string out(name);
    // Touches ASCII capitals alone. A name that begins with a Greek letter starts with a UTF-8
    // lead byte outside A to Z and is left whole.
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
    return out;
}

// Adds an s for any count but one: "0 firings", "1 firing", "2 firings".
std::string plural(std::size_t n, std::string_view word) {
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

template <class T>
std::string join(const std::vector<T>& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        // The separator goes in once some text is there, so the result has none at either end, and
        // an empty list gives an empty string.
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

bool contains(std::span<const ProvenanceKind> list, ProvenanceKind p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

// What every row of one assessment needs to know besides its field.
struct Context {
    // References and pointers only, so the report, the inputs and the run must outlive it. rows is
    // the list still being built: a row pushed by one pass is visible to the next.
    const MethodRequirements& method;
    const SuppliedInputs& supplied;
    const RunConditions& run;
    const ErosiveSetSummary* set;  // the propellant's set for the method, if any
    std::vector<InputRow>& rows;
};

// The pointer goes into the vector and lasts until the vector reallocates, so use it at once and
// do not keep it across a push. Null means that no row has been made for the key so far, not that
// the input is missing.
const InputRow* first_row(const std::vector<InputRow>& rows, std::string_view key) {
    for (const auto& row : rows)
        if (row.key == key) return &row;
    return nullptr;
}

// ---- actions ---------------------------------------------------------------

RowAction action(ActionKind kind) { return RowAction{kind}; }

RowAction keyed(ActionKind kind, std::string_view key, std::string_view unit = {}) {
    RowAction a{kind};
    a.key = key;
    a.unit = unit;
    return a;
}

RowAction open_action(const FieldSpec& f, const SuppliedInputs& s) {
    RowAction a{ActionKind::open_in_ombrant};
    a.app = f.owner.app;
    a.screen = f.owner.screen;
    a.field = f.owner.field;
    // The link carries the propellant's key as well as the field's, so it leads to this
    // formulation's copy of the field.
    a.link = ombrant_field_link(s.propellant_key, f.key);
    return a;
}

RowAction help_action(std::string_view help_id) {
    RowAction a{ActionKind::how_do_i_get_this};
    a.help_id = help_id;
    return a;
}

RowAction plan_test(std::string_view purpose, std::span<const std::string_view> designs) {
    RowAction a{ActionKind::plan_test};
    a.purpose = purpose;
    // Copies the design names into the action, which therefore does not depend on the span it was
    // given.
    a.designs.assign(designs.begin(), designs.end());
    return a;
}

RowAction campaign_action() { return plan_test("erosive_characterization", campaign_designs); }
RowAction base_rate_action() { return plan_test("base_rate", base_rate_designs); }

// Wording for use inside a sentence. The class comparison in assess_readiness uses
// propellant_class_text instead, so a change of wording here does not affect which methods apply.
std::string class_words(PropellantClass c) {
    switch (c) {
        case PropellantClass::ap_composite: return "ap composite";
        case PropellantClass::kn_sugar: return "kn sugar";
        case PropellantClass::unknown: break;
    }
    return "unknown";
}

// Null when the field has no band for this class. The typical-range check is then skipped and no
// class default can be offered.
const TypicalRange* typical_for(const FieldSpec& f, PropellantClass c) {
    for (const auto& t : f.limits.typical_by_class)
        if (t.propellant_class == c) return &t;
    return nullptr;
}

std::optional<double> supplied_value(const SuppliedInputs& s, std::string_view key) {
    const InputValue* v = lookup(s, key);
    // An input that was not supplied and one recorded without a number both come out empty here,
    // while the row functions tell the two apart.
    return v ? v->value : std::nullopt;
}

std::optional<double> positive_supplied(const SuppliedInputs& s, std::string_view key) {
    auto v = supplied_value(s, key);
    // Zero, negative, infinite and NaN values count as absent, because the formulas below divide
    // by these values or take roots of them.
    if (v && std::isfinite(*v) && *v > 0.0) return v;
    return std::nullopt;
}

// μ·cp/Pr from the three supplied gas properties, when all are usable.
std::optional<double> conductivity_from_gas(const SuppliedInputs& s) {
    auto mu = positive_supplied(s, "mu_gas"), cp = positive_supplied(s, "cp_gas"), pr = positive_supplied(s, "Pr");
    if (!mu || !cp || !pr) return std::nullopt;
    // With mu_gas 9e-5, cp_gas 2000 and Pr 0.45 this gives 0.18 / 0.45 = 0.4 W/(m K).
    return *mu * *cp / *pr;
}

// Eucken's Prandtl number from the ratio of specific heats.
std::optional<double> eucken_prandtl(const SuppliedInputs& s) {
    auto gamma = positive_supplied(s, "gamma");
    // A ratio of specific heats must exceed 1. Above that the denominator is greater than 4, so
    // the division cannot fail. A gamma of 1.2 gives 4.8 / 5.8, about 0.828.
    if (!gamma || *gamma <= 1.0) return std::nullopt;
    return 4.0 * *gamma / (9.0 * *gamma - 5.0);
}

// The gas viscosity's power law in the flame temperature, scaled by the
// square root of the molar mass.
std::optional<double> viscosity_power_law(const SuppliedInputs& s) {
    auto molar = positive_supplied(s, "M_gas_kg_per_kmol"), flame = positive_supplied(s, "T_flame");
    if (!molar || !flame) return std::nullopt;
    // A molar mass of 25 and a flame temperature of 3000 give 1.184e-7 · 5 · 121.97, about 7.2e-5.
    return 1.184e-7 * std::sqrt(*molar) * std::pow(*flame, 0.6);
}

// The offer of the field's first estimator, when it makes one, with its value
// when the propellant holds what the estimator works from.
std::optional<RowAction> estimate_offer(const FieldSpec& f, const SuppliedInputs& s) {
    // Just the first estimator in the field's list is looked at, so the order of that list decides
    // which offer the user sees.
    if (f.estimators.empty()) return std::nullopt;
    const std::string_view name = f.estimators.front();
    const PropellantClass c = s.propellant_class;
    RowAction a{ActionKind::use_estimate};
    a.estimator = name;
    // These two names yield no offer at all, which differs from an offer without a value.
    if (name == "room_temperature" || name == "burn_law_conditioning") return std::nullopt;
    if (name == "eucken") {
        a.label = "Use estimate: Eucken, 4γ/(9γ − 5)";
        // The value may stay empty when gamma is missing or unusable. The offer is still made,
        // with its label and without a number.
        a.value = eucken_prandtl(s);
    } else if (name == "smooth_zero") {
        a.label = "Use the default: smooth, 0";
        a.value = 0.0;
    } else if (name == "mu_cp_over_pr") {
        a.label = "Compute: μ·cp/Pr";
        a.value = conductivity_from_gas(s);
    } else if (name == "class_default") {
        const TypicalRange* t = typical_for(f, c);
        // A class without a default still returns an action, with no value, whose label says why
        // there is nothing to use and what to do instead.
        if (t && t->class_default) {
            a.label = "Use estimate: " + plain_decimal(*t->class_default) + " " + std::string(f.unit_si) + " (" +
                      class_words(c) + " class default)";
            a.value = t->class_default;
        } else {
            a.label = "No class default for a " + class_words(c) +
                      " propellant — name the class in Ombrant, or enter a value";
        }
    } else if (name == "theoretical_95pc") {
        a.label = "Use estimate: 95% of theoretical density";
    } else if (name == "power_law_appendix_a") {
        a.label = "Use estimate: viscosity power law in temperature";
        a.value = viscosity_power_law(s);
    } else if (name == "ingredient_mass_weighted") {
        a.label = "Estimate in Ombrant (mass-weighted from the ingredients)";
    } else {
        // An estimator name not handled above still gives an offer, labelled with the raw name and
        // carrying no value.
        a.label = "Use estimate: " + std::string(name);
    }
    return a;
}

// ---- rows of inputs ---------------------------------------------------------

InputRow field_row(const FieldSpec& f) {
    // Copies what identifies the field. State, reasons, value, detail and actions are left to the
    // caller, which must set a state that fits.
    InputRow row;
    row.key = f.key;
    row.label = f.label;
    row.symbol = f.symbol;
    row.unit = f.unit_si;
    row.role = f.role;
    row.help_id = f.help_id;
    return row;
}

// Puts reasons in enumerator order and drops repeats. The sort has to come first, because
// std::unique removes only neighbours that are equal.
void sort_reasons(std::vector<RowReason>& reasons) {
    std::sort(reasons.begin(), reasons.end());
    reasons.erase(std::unique(reasons.begin(), reasons.end()), reasons.end());
}

// Appends without sorting, for a reason that should stand after the others. Sorting the list
// afterwards would undo that place.
void add_reason_last(std::vector<RowReason>& reasons, RowReason reason) {
    if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) reasons.push_back(reason);
}

// The reason a provenance outside the accepted list gives.
RowReason provenance_reason(ProvenanceKind p) {
    // Called for a provenance the field does not accept, and for synthetic or fictitious values
    // even where it does. A measured value refused by a field that wants a fit reads as
    // not_fitted, and an unknown origin is treated as an estimate.
    switch (p) {
        case P::measured:
        case P::fitted:
        case P::computed: return R::not_fitted;
        case P::literature: return R::literature_default;
        case P::synthetic: return R::synthetic;
        case P::fictitious: return R::fictitious;
        case P::estimated:
        case P::unknown: break;
    }
    return R::estimated;
}

// A refusal of step 1 or 2: the value kept, and what can be done about it.
void refuse(InputRow& row, const FieldSpec& f, const Context& c, double x, const InputValue& v, RowReason reason,
            std::string detail) {
    // The state is missing although a number is present, so a refused value counts as an input
    // still needed and keeps the method from being ready. The number is kept so that the user can
    // see what was refused.
    row.state = S::missing;
    row.reasons = {reason};
    row.value = x;
    row.provenance = v.provenance;
    row.detail = std::move(detail);
    row.actions = {open_action(f, c.supplied), keyed(ActionKind::enter_here, f.key, f.unit_si), help_action(f.help_id)};
}

std::optional<std::string> failed_reference(const FieldSpec& f, const SuppliedInputs& s, double x) {
    const auto& limits = f.limits.physical;
    auto check = [&](std::optional<std::string_view> ref, bool below) -> std::optional<std::string> {
        // Nothing can be checked when the limit names no other field or that field holds no
        // number. Empty therefore means "no contradiction found", not "confirmed".
        if (!ref) return std::nullopt;
        const auto r = supplied_value(s, *ref);
        if (!r) return std::nullopt;
        // The bounds are exclusive: a value equal to its reference fails on either side, and so
        // does a NaN. With an upper reference of 300, 299 passes and 300 does not.
        if (below ? x < *r : x > *r) return std::nullopt;
        const FieldSpec* other = field_spec(*ref);
        const std::string_view label = other ? other->label : *ref;
        const std::string_view unit = other ? other->unit_si : f.unit_si;
        return plain_decimal(x) + " " + std::string(f.unit_si) + (below ? " must be below " : " must be above ") +
               std::string(label) + " (" + plain_decimal(*r) + " " + std::string(unit) +
               "), and it is not. One of the two is wrong.";
    };
    // The lower reference is tried first and the first failure is returned, so a row reports one
    // contradiction at a time.
    if (auto d = check(limits.min_exclusive_ref, false)) return d;
    return check(limits.max_exclusive_ref, true);
}

// The physical, cross-field and plausible checks refuse and return at once. The later steps add
// reasons and can lower the row no further than caveat.
InputRow judge_supplied(const FieldSpec& f, const InputValue& v, const Context& c) {
    InputRow row = field_row(f);
    const auto& limits = f.limits;
    bool caveat = false;
    // An entry without a number skips the range checks and is judged by its provenance alone.
    if (v.value) {
        const double x = *v.value;
        // 1. Physical limits: a number bound first, then a bound by another field.
        const bool outside = (limits.physical.min_exclusive && !(x > *limits.physical.min_exclusive)) ||
                             (limits.physical.max_exclusive && !(x < *limits.physical.max_exclusive));
        // The bounds are tested as "not above" and "not below", so a NaN counts as outside
        // wherever a bound is set. A value equal to an exclusive bound is outside too: with a
        // minimum of 0, 0 is refused.
        if (outside) {
            refuse(row, f, c, x, v, R::outside_physical,
                   plain_decimal(x) + " " + std::string(f.unit_si) + " is physically impossible for this quantity.");
            return row;
        }
        if (auto detail = failed_reference(f, c.supplied, x)) {
            refuse(row, f, c, x, v, R::cross_check_failed, std::move(*detail));
            return row;
        }
        // 2. Plausible range, bounds included.
        if (limits.plausible && (x < limits.plausible->first || x > limits.plausible->second)) {
            // The guidance flag changes the wording only. A range marked as unverified refuses a
            // value just as an established one does.
            refuse(row, f, c, x, v, R::outside_plausible,
                   plain_decimal(x) + " " + std::string(f.unit_si) + " is outside the plausible range " +
                       quantity_text(limits.plausible->first, f.unit_si) + " to " +
                       quantity_text(limits.plausible->second, f.unit_si) +
                       (limits.guidance ? " (unverified guidance, not an established range)" : "") +
                       ". Check it, or override it with a reason, which leaves the row flagged.");
            return row;
        }
        // 3. Typical band of the propellant's class: a note only.
        if (const TypicalRange* t = typical_for(f, c.supplied.propellant_class); t && (x < t->low || x > t->high)) {
            // The value stays in use, but the row ends as a caveat even when its provenance is
            // accepted.
            row.reasons.push_back(R::outside_typical);
            caveat = true;
        }
    }
    // 4. Provenance.
    if (contains(f.acceptable_for_met, v.provenance)) {
        // Invented data is flagged even where the field accepts its provenance, so such a row
        // cannot reach met.
        if (v.provenance == P::synthetic || v.provenance == P::fictitious) {
            row.reasons.push_back(provenance_reason(v.provenance));
            caveat = true;
        }
    } else {
        row.reasons.push_back(provenance_reason(v.provenance));
        caveat = true;
    }
    // 5. Entered for this prediction.
    if (v.origin == ValueOrigin::entered) {
        // An entered value gets a reason but no caveat, so a row can be met and still list
        // local_override. Do not take a non-empty reason list as a sign of a caveat here.
        row.reasons.push_back(R::local_override);
        row.actions.push_back(keyed(ActionKind::push_to_ombrant, f.key));
    }
    // 6. Actions.
    if (caveat) {
        // A caveat row gets an explanation, the way to the source field and, where there is one,
        // an estimate. A met row offers its history instead.
        row.actions.push_back(action(ActionKind::why_caveat));
        row.actions.push_back(open_action(f, c.supplied));
        if (auto offer = estimate_offer(f, c.supplied)) row.actions.push_back(std::move(*offer));
    } else {
        row.actions.push_back(keyed(ActionKind::history, f.key));
    }
    row.actions.push_back(help_action(f.help_id));
    // 7. The rest.
    sort_reasons(row.reasons);
    row.state = caveat ? S::caveat : S::met;
    row.value = v.value;
    row.provenance = v.provenance;
    // A note recorded with the value takes precedence over the plain provenance word.
    row.detail = v.note ? *v.note : std::string(provenance_kind_text(v.provenance));
    return row;
}

InputRow computed_at_prediction_row(const FieldSpec& f) {
    InputRow row = field_row(f);
    // An info row is neither missing nor a caveat, so it does not hold the status back.
    row.state = S::info;
    row.reasons = {R::computed_at_prediction};
    row.detail = "Ketterly works this out at prediction time. " + std::string(f.sensitivity);
    row.actions = {keyed(ActionKind::show_math, f.key), help_action(f.help_id)};
    return row;
}

// The law is read from the supplied basis and not looked up by key like other inputs, because it
// is a fit with several numbers. No basis or an impossible law makes the row missing. Weak
// statistics or a weak origin make it a caveat.
InputRow burn_law_row(const FieldSpec& f, const Context& c) {
    InputRow row = field_row(f);
    const auto& basis = c.supplied.basis;
    if (!basis) {
        row.state = S::missing;
        row.reasons = {R::absent};
        row.detail =
            "No burn law. Fit one from at least three non-erosive firings (Guide A), or enter your own points in "
            "Ombrant.";
        row.actions = {open_action(f, c.supplied), base_rate_action(), help_action(f.help_id)};
        return row;
    }
    const double a = basis->a, n = basis->n;
    // Infinite and NaN coefficients are refused along with those out of range, and both ends of
    // the range for n are excluded, so n = 1 is refused.
    if (!(std::isfinite(a) && a > 0.0) || !(std::isfinite(n) && n > 0.0 && n < 1.0)) {
        row.state = S::missing;
        row.reasons = {R::outside_physical};
        row.detail = "The law has a = " + plain_decimal(a) + " mm/s and n = " + plain_decimal(n) +
                     ", and n must be above 0 and below 1.";
        row.actions = {open_action(f, c.supplied)};
        return row;
    }
    // A law of unknown origin is treated as estimated from here on, in the reasons as well as in
    // the provenance shown.
    const ProvenanceKind p = basis->provenance == P::unknown ? P::estimated : basis->provenance;
    const std::uint32_t k = basis->test_count;
    const auto& r2 = basis->fit_quality;
    const auto [low, high] = basis->pressure_range;
    // Requires a positive low end and a higher high end, so that the ratio high / low below is
    // defined and above 1.
    const bool range = basis->range_usable && low > 0.0 && low < high;

    // The notes are gathered for any law but used only for a fitted one, both for the reason and
    // in the detail. For example, two firings, an R² of 0.93 and a range of 3 to 5 MPa give three
    // notes, the last with a span of 1.67×.
    std::vector<std::string> notes;
    if (k < 3) notes.push_back("fitted from " + plural(k, "firing") + ", and three is the minimum");
    if (r2 && *r2 < 0.95)
        notes.push_back("R² is " + fixed(*r2, 3) + ", below the 0.95 the acceptance asks for");
    else if (!r2)
        notes.push_back("no R² was recorded for the fit");
    if (!range)
        notes.push_back("no valid pressure range was recorded");
    else if (high < 2.0 * low)
        notes.push_back("the pressure span is " + fixed(high / low, 2) + "×, and the acceptance asks for at least 2×");

    if (p == P::fitted) {
        // However many notes there are, they add one reason, and the detail text spells them out.
        // A measured law gets no reason from this block.
        if (!notes.empty()) row.reasons.push_back(R::fit_below_acceptance);
    } else if (p != P::measured) {
        // A law computed or taken from the literature was not fitted to this propellant's firings.
        row.reasons.push_back(p == P::literature ? R::not_fitted : provenance_reason(p));
    }
    // For this field the plausible range applies to the exponent n, not to the coefficient a, and
    // leaving it gives a caveat where other fields are refused.
    if (f.limits.plausible && (n < f.limits.plausible->first || n > f.limits.plausible->second))
        row.reasons.push_back(R::outside_plausible);
    const bool caveat = !row.reasons.empty();
    row.state = caveat ? S::caveat : S::met;
    // The numeric value carries a alone, while the display text holds both a and n. Code that
    // needs the exponent must go back to the basis.
    row.value = a;
    row.display = fixed(a, 4) + " mm/s · " + fixed(n, 4);
    row.provenance = p;
    // The reference pressure is held in Pa and shown in MPa: 6894757 reads as 6.895.
    std::string detail = fixed(a, 4) + " mm/s at " + fixed(basis->reference_pressure / 1e6, 3) + " MPa, n = " +
                         fixed(n, 4);
    if (k > 0) detail += ", from " + plural(k, "firing");
    if (r2) detail += ", R² " + fixed(*r2, 3);
    if (p == P::fitted && !notes.empty()) detail += " — " + join(notes, "; ");
    row.detail = std::move(detail);
    row.actions = {keyed(ActionKind::history, f.key)};
    if (caveat) {
        row.actions.push_back(action(ActionKind::why_caveat));
        row.actions.push_back(base_rate_action());
    }
    return row;
}

// Takes the first source that exists: a value entered for this field, then the run's own
// temperature, then the default that goes with the burn law.
InputRow run_condition_row(const FieldSpec& f, const Context& c) {
    const InputValue* v = nullptr;
    if (auto it = c.supplied.entered.find(f.key); it != c.supplied.entered.end()) v = &it->second;
    // Reads T_initial whatever field is passed in, so another run-condition field would need its
    // own source here.
    if (!v && c.run.T_initial.value) v = &c.run.T_initial;
    if (v) {
        InputRow row = judge_supplied(f, *v, c);
        if (v->origin == ValueOrigin::default_) {
            // The value has already been judged like any other. This adds that nobody chose it,
            // puts that reason last and moves the change action to the front, but leaves the state
            // as judged.
            add_reason_last(row.reasons, R::default_);
            row.actions.insert(row.actions.begin(), keyed(ActionKind::change, f.key, f.unit_si));
        }
        return row;
    }
    // The default is not run through the range checks. It is marked as an estimate with a caveat,
    // so a method that relies on it cannot be characterized.
    const InputValue d = default_initial_temperature(c.supplied.basis);
    InputRow row = field_row(f);
    row.value = d.value;
    row.provenance = P::estimated;
    row.state = S::caveat;
    row.reasons = {R::default_};
    row.detail = d.note;
    row.actions = {keyed(ActionKind::change, f.key, f.unit_si), action(ActionKind::why_caveat), help_action(f.help_id)};
    return row;
}

InputRow other_field_row(const FieldSpec& f, const InputRequirement& req, const Context& c) {
    if (const InputValue* v = lookup(c.supplied, f.key)) {
        InputRow row = judge_supplied(f, *v, c);
        // A method may accept fewer provenances than the field does. This lowers only a row that
        // is met so far: if the field accepts a computed value but the method wants fitted or
        // measured, the row becomes a caveat with not_fitted.
        if (row.state == S::met && !req.acceptable_for_met.empty() && !contains(req.acceptable_for_met, v->provenance)) {
            row.state = S::caveat;
            row.reasons.push_back(R::not_fitted);
            // The reasons were sorted in judge_supplied, so the one just added has to be put in
            // its place.
            sort_reasons(row.reasons);
        }
        return row;
    }
    InputRow row = field_row(f);
    // Reached when nothing was supplied. An optional input then becomes an info row, which neither
    // blocks derived values nor lowers the status.
    if (req.optional) {
        row.state = S::info;
        row.reasons = {R::optional_default};
        // The estimated provenance describes the default, but it does not enter the report's
        // provenance floor, which skips info rows.
        row.provenance = P::estimated;
        row.value = req.default_value;
        row.detail = "Left at the method's own default: " +
                     std::string(req.default_text ? *req.default_text : "none stated") + "." +
                     (f.key == "surface_roughness_m"
                          ? " Ma is very sensitive to this, so enter a value only to see the sensitivity band, and "
                            "validate the model against a test before trusting a non-zero roughness."
                          : "");
        row.actions = {keyed(ActionKind::enter_here, f.key, f.unit_si), open_action(f, c.supplied),
                       help_action(f.help_id)};
        return row;
    }
    row.state = S::missing;
    row.reasons = {R::absent};
    // Gives the field's sensitivity text as the reason the method needs the value, so that text
    // must read well after the colon.
    row.detail = "Not recorded. " + std::string(c.method.code) + " needs it: " + std::string(f.sensitivity);
    row.actions = {open_action(f, c.supplied), keyed(ActionKind::enter_here, f.key, f.unit_si)};
    if (auto offer = estimate_offer(f, c.supplied)) row.actions.push_back(std::move(*offer));
    row.actions.push_back(help_action(f.help_id));
    return row;
}

// ---- derived values and blockers ---------------------------------------------

void collect_blockers_into(std::span<const std::string_view> keys, const std::vector<InputRow>& rows,
                           const SuppliedInputs& s, std::vector<std::string_view>& out, int depth) {
    for (const auto key : keys) {
        const FieldSpec* f = field_spec(key);
        if (!f) continue;
        // A derived field is never named as a blocker itself. The search goes down to what it is
        // made from, because those are the inputs a user can supply.
        if (!f->derived_from.empty()) {
            // The depth limit ends the recursion if fields are defined in terms of each other in a
            // circle. Keys beyond it are left out without a message.
            if (depth < 8) collect_blockers_into(f->derived_from, rows, s, out, depth + 1);
            continue;
        }
        // Constants and values computed at prediction time are nothing the user can enter here, so
        // they do not block.
        if (f->role != FieldRole::base && f->role != FieldRole::propellant && f->role != FieldRole::run_condition)
            continue;
        const InputRow* row = first_row(rows, key);
        // An existing row decides, and only the missing state blocks. An optional input left at
        // its default has an info row and so does not block, although a lookup would find nothing.
        // Without a row, as when the method does not list the input, the supplied data decides.
        const bool blocks = row ? row->state == S::missing : lookup(s, key) == nullptr;
        if (blocks) out.push_back(f->key);
    }
}

// The inputs that keep a derived value or a computed constant from being
// worked out, in byte order, each once.
std::vector<std::string_view> collect_blockers(std::span<const std::string_view> keys,
                                               const std::vector<InputRow>& rows, const SuppliedInputs& s) {
    std::vector<std::string_view> out;
    collect_blockers_into(keys, rows, s, out, 0);
    // The same input can be reached by several paths, so duplicates are normal. Sorting makes them
    // neighbours for std::unique and keeps the message in a stable order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The inputs of those keys by their labels, as the checklist names them.
std::string field_labels(std::span<const std::string_view> keys) {
    std::vector<std::string> labels;
    for (const auto key : keys) {
        const FieldSpec* f = field_spec(key);
        labels.emplace_back(f ? f->label : key);
    }
    return join(labels, ", ");
}

// A value Ketterly works out itself but cannot yet: the inputs in the way.
void mark_blocked(InputRow& row, const std::vector<std::string_view>& blockers, std::string detail) {
    // Blocked is kept apart from missing, so the count names the inputs to supply and not also the
    // values that would follow from them. The actions are left to the caller.
    row.state = S::blocked;
    row.reasons = {R::blocked};
    row.blocked_by = blockers;
    row.detail = std::move(detail);
}

// A separate ranking is needed because the states are not declared in order of badness: going by
// row_state_text, info and blocked come after missing.
int state_badness(RowState state) {
    switch (state) {
        case S::missing: return 4;
        case S::caveat: return 3;
        case S::blocked: return 2;
        case S::info: return 1;
        case S::met: break;
    }
    return 0;
}

InputRow derived_row(const FieldSpec& f, const Context& c) {
    InputRow row = field_row(f);
    // This check comes first, so a published value is not even judged while one of the inputs
    // behind it is missing.
    const auto blockers = collect_blockers(f.derived_from, c.rows, c.supplied);
    if (!blockers.empty()) {
        mark_blocked(row, blockers, "Blocked by " + field_labels(blockers) +
                                        ". Supply those and this is worked out for you; it is not something to enter.");
        row.actions = {keyed(ActionKind::show_math, f.key), help_action(f.help_id)};
        return row;
    }
    // The gas conductivity is the one derived value with a formula here. Other derived rows report
    // where they come from and leave the value empty.
    const std::optional<double> computed = f.key == "lambda_gas" ? conductivity_from_gas(c.supplied) : std::nullopt;
    if (const InputValue* v = lookup(c.supplied, f.key)) {
        row = judge_supplied(f, *v, c);
        // A refused row keeps its own refusal and is not compared.
        if (computed && v->value && row.state != S::missing) {
            const double lambda = *v->value, cc = *computed;
            // The tolerance is relative to the computed value. If μ·cp/Pr gives 0.40, up to 0.02
            // of difference passes, while a published 0.43 is off by 0.03, or 7.5%, and becomes a
            // caveat. The published number stays in the row and the detail is replaced by the
            // comparison.
            if (cc > 0.0 && std::abs(lambda - cc) > 0.05 * cc) {
                row.reasons.push_back(R::cross_check_failed);
                sort_reasons(row.reasons);
                row.state = S::caveat;
                row.detail = "Published as " + fixed(lambda, 4) + " W/(m K), but μ·cp/Pr gives " + fixed(cc, 4) +
                             " W/(m K), a difference of " + fixed(100.0 * std::abs(lambda - cc) / cc, 1) +
                             "%. The two are asked to agree within 5%, so check the conductivity and the three gas "
                             "properties it comes from.";
            }
        }
        row.actions.push_back(keyed(ActionKind::show_math, f.key));
        return row;
    }
    // Worked out from the rows of its inputs.
    RowState worst = S::met;
    std::optional<ProvenanceKind> weakest;
    for (const auto key : f.derived_from) {
        const InputRow* input = first_row(c.rows, key);
        // An input for which the method has no row adds neither state nor provenance.
        if (!input) continue;
        if (state_badness(input->state) > state_badness(worst)) worst = input->state;
        // A greater enumerator counts as weaker here and in the report's provenance floor, so the
        // declaration order of ProvenanceKind carries meaning and must not be changed for looks.
        if (input->provenance && (!weakest || *input->provenance > *weakest)) weakest = input->provenance;
    }
    const ProvenanceKind p = weakest.value_or(P::computed);
    row.value = computed;
    row.provenance = p;
    // A caveat on an input passes to the derived value, with a reason chosen from the weakest
    // provenance. An input left at its optional default is info and does not pass anything on.
    if (worst == S::caveat) {
        row.state = S::caveat;
        row.reasons = {p == P::literature   ? R::literature_default
                       : p == P::synthetic  ? R::synthetic
                       : p == P::fictitious ? R::fictitious
                                            : R::estimated};
    } else {
        row.state = S::met;
    }
    const std::string inputs = field_labels(f.derived_from);
    row.detail = computed ? "Computed: " + fixed(*computed, 5) + " " + std::string(f.unit_si) + " from " + inputs
                          : "Computed from " + inputs;
    row.actions = {keyed(ActionKind::show_math, f.key), help_action(f.help_id)};
    return row;
}

// ---- rows of model constants --------------------------------------------------

InputRow constant_row(const ConstantPolicy& policy, const Context& c) {
    // A finite value with a calibration record is settled first, whatever the policy says. The
    // policy decides the other cases.
    InputRow row;
    row.key = policy.key;
    const FieldSpec* f = field_spec(policy.key);
    const ConstantName name = constant_name(policy.key);
    // The field registry's label is used if the constant is also a field, and the constant's own
    // name otherwise. A constant without a symbol shows its key.
    row.label = f ? f->label : name.label;
    row.symbol = name.symbol.empty() ? policy.key : name.symbol;
    row.unit = "-";
    row.role = FieldRole::constant;
    row.help_id = constants_help;
    row.is_constant = true;

    const ErosiveSetSummary* set = c.set;
    std::optional<double> held;
    if (set) {
        // A stored value that is infinite or NaN is treated as if none were held, so the row falls
        // back to its policy.
        if (auto it = set->params.numbers.find(std::string(policy.key));
            it != set->params.numbers.end() && std::isfinite(it->second))
            held = it->second;
    }
    const std::string source(policy.source);

    if (held && set->calibration) {
        const auto& cal = *set->calibration;
        row.value = held;
        row.provenance = set->provenance;
        // A fit to invented firings is still a fit to invented data, so the record alone does not
        // make the row met.
        if (set->provenance == P::synthetic || set->provenance == P::fictitious)
            row.reasons.push_back(provenance_reason(set->provenance));
        // A search that ran out still yields a usable value. The row is a caveat, and
        // characterized_by_set refuses such a set as well.
        if (cal.exhausted) row.reasons.push_back(R::calibration_exhausted);
        row.state = row.reasons.empty() ? S::met : S::caveat;
        std::string detail = "Fitted to " + english_list(cal.test_ids) + " (" + cal.window + "), residual " +
                             fixed(cal.residual, 4) + " on log P, " + cal.date;
        if (cal.exhausted)
            detail +=
                ". The search ran out before it settled, so this is the best value it reached, not the best there "
                "is. Calibrate again, or with firings further apart in mass flux.";
        row.detail = std::move(detail);
        row.actions = {keyed(ActionKind::history, policy.key)};
        if (cal.exhausted) {
            row.actions.push_back(campaign_action());
            row.actions.push_back(help_action(constants_help));
        }
        return row;
    }

    // A held value wins over the published default. Without either the value is empty, which the
    // cases below must allow for.
    const std::optional<double> value = held ? held : policy.default_value;
    const ProvenanceKind set_provenance = set ? set->provenance : P::estimated;
    switch (policy.policy) {
        case PolicyKind::universal:
            // A value held in the set is shown, but the row stays info, so a constant of this kind
            // does not affect the status.
            row.value = value;
            row.state = S::info;
            row.reasons = {R::universal_constant};
            row.detail = source + ". One value for every propellant: nothing to do.";
            row.actions = {help_action(constants_help)};
            break;
        case PolicyKind::none:
            row.value = value;
            row.state = S::info;
            row.reasons = {R::universal_constant};
            row.detail = std::string(c.method.code) + " needs no calibration constant. " + source;
            row.actions = {help_action(constants_help)};
            break;
        case PolicyKind::provisional:
            row.value = value;
            row.state = S::info;
            row.reasons = {R::provisional};
            row.detail = source + ". The method is shown as provisional until it is verified.";
            row.actions = {help_action(constants_help)};
            break;
        case PolicyKind::literature_default: {
            row.value = value;
            row.provenance = P::literature;
            const auto& band = policy.plausible;
            // The band applies to a held value as well as to the default. With a band of 40 to 70,
            // 53 would run with a caveat and 80 would make the row missing and the method not
            // ready.
            if (value && band && (*value < band->first || *value > band->second)) {
                row.state = S::missing;
                row.reasons = {R::outside_plausible};
            } else {
                row.state = S::caveat;
                row.reasons = {R::literature_default, R::uncalibrated};
            }
            row.detail = (value ? plain_decimal(*value) : std::string()) +
                         " — a published default, not calibrated for this propellant. It runs, and the prediction "
                         "says so.";
            row.actions = {campaign_action(), action(ActionKind::why_caveat), help_action(constants_help)};
            break;
        }
        case PolicyKind::fit_only:
            // Tests held and not value, so a default in the policy cannot stand in for a fit.
            if (held) {
                row.value = held;
                row.provenance = set_provenance;
                row.state = S::caveat;
                row.reasons = {R::uncalibrated};
                row.detail =
                    "Entered, but with no calibration record behind it. Fit it from an erosive campaign to make it "
                    "stand on its own tests.";
                row.actions = {campaign_action(), action(ActionKind::why_caveat), help_action(constants_help)};
            } else {
                row.state = S::missing;
                row.reasons = {R::not_fitted};
                row.detail = "No published value exists for the " + lower_first(row.label) +
                             ": it comes only from fitting erosive firings. Plan a campaign (Guide B) and Ketterly "
                             "will fit it.";
                row.actions = {campaign_action(), help_action(constants_help)};
            }
            break;
        case PolicyKind::computed_or_fitted: {
            const ParamValues* params = set ? &set->params : nullptr;
            // The condition asks whether the parameters say the constant is supplied. For alpha
            // that is alpha_mode equal to specified, which a stored number for alpha also implies.
            // A missing set is passed as null and resolves to the default mode.
            if (policy.required_when && required_when_met(*policy.required_when, params)) {
                if (held) {
                    row.value = held;
                    row.provenance = set_provenance;
                    // A measured or fitted origin is enough for met here, without a calibration
                    // record, because sets with one were handled above.
                    if (set_provenance == P::measured || set_provenance == P::fitted) {
                        row.state = S::met;
                    } else {
                        row.state = S::caveat;
                        row.reasons = {R::uncalibrated};
                    }
                    row.detail =
                        "Supplied rather than computed, so the property inputs it would otherwise be computed from "
                        "are not required.";
                    row.actions = {keyed(ActionKind::history, policy.key), keyed(ActionKind::show_math, policy.key)};
                } else {
                    row.state = S::missing;
                    row.reasons = {R::not_fitted};
                    row.detail = "The " + lower_first(row.label) +
                                 " is set to be supplied rather than computed, and no value has been supplied. Fit it "
                                 "with the " + lower_first(constant_name("beta").label) + " from an erosive campaign, or switch it back to computed from the "
                                 "propellant's properties.";
                    row.actions = {campaign_action(), help_action(constants_help)};
                }
                break;
            }
            // In computed mode the constant needs the property inputs, so a missing one blocks
            // this row instead of making it missing too.
            const auto blockers = collect_blockers(policy.computed_from, c.rows, c.supplied);
            if (!blockers.empty()) {
                mark_blocked(row, blockers,
                             "Computed from the propellant's properties — blocked by " + field_labels(blockers) +
                                 ". It is not something to enter.");
            } else {
                row.provenance = P::computed;
                // No number is worked out here: the row only says whether the computation can run.
                // One input with a caveat is enough to mark the constant as estimated.
                bool caveat = false;
                for (const auto key : policy.computed_from)
                    if (const InputRow* input = first_row(c.rows, key); input && input->state == S::caveat)
                        caveat = true;
                row.state = caveat ? S::caveat : S::met;
                if (caveat) row.reasons = {R::estimated};
                row.detail = "Computed from " + field_labels(policy.computed_from) + ".";
            }
            // Shared by the blocked and the computed outcome, since the formula is worth showing
            // in both.
            row.actions = {keyed(ActionKind::show_math, policy.key)};
            break;
        }
    }
    return row;
}

// ---- roll-up -------------------------------------------------------------------

bool characterized_by_set(const MethodRequirements& m, const ErosiveSetSummary* set) {
    if (!set) return false;
    if (m.characterized_requires == CharacterizedBy::calibration)
        return set->calibration && !set->calibration->exhausted;
    // std::all_of is true for an empty range, so a set without any validation has to be refused
    // before the check below.
    if (set->validation.empty()) return false;
    return std::all_of(set->validation.begin(), set->validation.end(), [](const auto& v) { return v.pass; });
}

// The tests run from worst to best and the first that applies is returned, so their order is part
// of the result.
ReadinessStatus roll_up(const ReadinessReport& report, const MethodRequirements& m, const ErosiveSetSummary* set) {
    const auto& rows = report.rows;
    auto any = [&](auto test) { return std::any_of(rows.begin(), rows.end(), test); };
    if (any([](const InputRow& r) { return r.state == S::missing; })) return ReadinessStatus::not_ready;
    // Constants are left out: an uncalibrated constant alone gives can_predict, while an estimated
    // input gives can_predict_with_estimates.
    if (any([](const InputRow& r) { return !r.is_constant && r.state == S::caveat; }))
        return ReadinessStatus::can_predict_with_estimates;
    // Here constants count again, so a published default rules out characterized. Info rows do
    // not.
    const bool clean = !any([](const InputRow& r) { return r.state == S::caveat || r.state == S::blocked; });
    if (clean && !m.provisional && characterized_by_set(m, set)) return ReadinessStatus::characterized;
    return ReadinessStatus::can_predict;
}

}  // namespace

ReadinessReport assess_readiness(const MethodRequirements& m, const SuppliedInputs& s, const RunConditions& run) {
    ReadinessReport report;
    report.method = m.code;
    report.provisional = m.provisional;
    const ErosiveSetSummary* set = nullptr;
    if (auto it = s.erosive_sets.find(m.code); it != s.erosive_sets.end()) set = &it->second;
    const ParamValues* params = set ? &set->params : nullptr;
    auto& rows = report.rows;
    // Each requirement and each policy adds at most one row, so the vector does not reallocate
    // while the passes fill it.
    rows.reserve(m.requires_inputs.size() + m.constant_policies.size());
    Context c{m, s, run, set, rows};

    // 1. Inputs; derived values wait for the rows of what they come from.
    for (const auto& req : m.requires_inputs) {
        const FieldSpec* f = field_spec(req.key);
        // A key that the field registry does not know is dropped without a row.
        if (!f || f->role == FieldRole::derived) continue;
        // An unmet condition leaves the input out of the report entirely. M-LR needs T_initial
        // only while alpha_mode is computed, so a set that holds a number for alpha removes that
        // row.
        if (req.required_when && !required_when_met(*req.required_when, params)) continue;
        switch (f->role) {
            case FieldRole::computed_at_prediction: rows.push_back(computed_at_prediction_row(*f)); break;
            case FieldRole::run_condition: rows.push_back(run_condition_row(*f, c)); break;
            // Takes the remaining roles. The burn law is picked out by key because its value is a
            // whole fit and not a single number.
            default:
                rows.push_back(f->key == "burn_rate_law" ? burn_law_row(*f, c) : other_field_row(*f, req, c));
                break;
        }
    }
    // 2. Derived values.
    for (const auto& req : m.requires_inputs) {
        const FieldSpec* f = field_spec(req.key);
        // Derived rows are made in list order, so a derived value built on another sees that row
        // only if the other stands earlier in the method's list.
        if (f && f->role == FieldRole::derived) rows.push_back(derived_row(*f, c));
    }
    // 3. Model constants.
    for (const auto& policy : m.constant_policies) rows.push_back(constant_row(policy, c));

    // Constants count as well: a fit_only constant with no value is one of the missing items in
    // the headline.
    report.missing_count =
        static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const InputRow& r) { return r.state == S::missing; }));
    report.status = roll_up(report, m, set);
    for (const auto& row : rows) {
        // Keeps the weakest provenance among the rows in use. One estimated input among measured
        // ones makes the floor estimated. Missing, blocked and info rows are skipped, even if they
        // carry a provenance.
        if ((row.state == S::met || row.state == S::caveat) && row.provenance &&
            (!report.provenance_floor || *row.provenance > *report.provenance_floor))
            report.provenance_floor = row.provenance;
    }

    std::string class_note;
    const std::string_view class_word = propellant_class_text(s.propellant_class);
    // The warning appears only when both the propellant's class and the method's list are known.
    // It changes the note, not the status, so a method outside its class can still be ready.
    if (s.propellant_class != PropellantClass::unknown && !m.propellant_classes.empty() &&
        std::find(m.propellant_classes.begin(), m.propellant_classes.end(), class_word) == m.propellant_classes.end())
        class_note = "Not applicable to this propellant class. ";
    class_note += m.classes_note;
    report.class_note = std::move(class_note);

    // A notice that came with the inputs takes the place of the general one about fictitious data,
    // so the two do not appear together.
    if (s.notice) {
        report.notice = s.notice;
    } else if (report.provenance_floor &&
               (*report.provenance_floor == P::synthetic || *report.provenance_floor == P::fictitious)) {
        report.notice = "FICTITIOUS TEST DATA: not measured, not for motor design or flight.";
    }
    // Added to whatever notice is there and never replacing it, so a warning about the data
    // survives. With two sets the note says that the first one is used.
    if (set && set->sets_with_code > 1) {
        std::string note = "The propellant holds " + std::to_string(set->sets_with_code) + " erosive sets for " +
                           std::string(m.code) +
                           "; Ketterly judges and predicts with the first of them and leaves the others unused.";
        report.notice = report.notice && !report.notice->empty() ? *report.notice + " " + note : note;
    }
    return report;
}

std::string_view readiness_status_label(ReadinessStatus status) {
    switch (status) {
        case ReadinessStatus::not_ready: return "Not ready";
        case ReadinessStatus::can_predict_with_estimates: return "Can predict, with estimates";
        case ReadinessStatus::can_predict: return "Can predict";
        case ReadinessStatus::characterized: return "Characterized";
    }
    // Reached only by a value outside the enumerators, which gets the most cautious label.
    return "Not ready";
}

std::string readiness_label(ReadinessStatus status, std::size_t missing_count) {
    // The count is used only for not_ready, and a count of zero falls back to the plain label,
    // which avoids "0 inputs needed". One gives the singular sentence and three gives "3 inputs
    // needed before this model can run".
    if (status != ReadinessStatus::not_ready || missing_count == 0) return std::string(readiness_status_label(status));
    if (missing_count == 1) return "1 input needed before this model can run";
    return std::to_string(missing_count) + " inputs needed before this model can run";
}

MethodReadiness method_readiness(const Propellant& propellant, const MethodRequirements& requirements,
                                 const GatheredInputs& gathered) {
    MethodReadiness out;
    out.readiness = assess_readiness(requirements, gathered.supplied, gathered.run);
    // If no model has this code, name, summary and computes keep their initial values and the
    // readiness is still reported.
    if (const ErosiveModel* model = model_by_code(requirements.code)) {
        const MethodDescriptor& d = model->descriptor();
        out.method_name = d.name;
        out.method_summary = d.summary;
        out.computes = d.computes;
    }
    out.headline = readiness_label(out.readiness.status, out.readiness.missing_count);
    out.status_label = readiness_status_label(out.readiness.status);
    const std::string_view word = propellant_class_text(gathered.supplied.propellant_class);
    // An unknown class may come back as an empty word, and the display needs something to show.
    out.propellant_class = word.empty() ? "unknown" : word;
    // The propellant itself is needed just for these cautions. The assessment works entirely from
    // the gathered inputs.
    out.cautions = burn_law_basis_notices(propellant, requirements.code);
    return out;
}

std::vector<MethodReadiness> readiness_for_all_methods(const Propellant& propellant, const GatheredInputs& gathered) {
    std::vector<MethodReadiness> out;
    for (const auto& m : requirement_registry()) {
        // M-SRV is left out of the list, so the result has one entry fewer than the registry. It
        // can still be assessed by calling method_readiness directly.
        if (m.code == "M-SRV") continue;
        out.push_back(method_readiness(propellant, m, gathered));
    }
    return out;
}

std::string_view row_state_text(RowState state) {
    // The enumerator's number is the index, so the words must stand in declaration order. A new
    // enumerator needs its word at the same position, or later ones read wrongly or past the end.
    static constexpr std::string_view words[] = {"met", "caveat", "missing", "info", "blocked"};
    return words[static_cast<int>(state)];
}

std::string_view row_reason_text(RowReason reason) {
    // Indexed by enumerator like the states. The declaration order behind it is also the order in
    // which sort_reasons lists the reasons of a row.
    static constexpr std::string_view words[] = {
        "absent",          "estimated",          "default",          "literature_default",
        "fictitious",      "synthetic",          "outside_typical",  "outside_plausible",
        "outside_physical", "plausible_override", "uncalibrated",     "calibration_exhausted",
        "not_fitted",      "fit_below_acceptance", "cross_check_failed", "blocked",
        "universal_constant", "computed_at_prediction", "supplied_at_prediction", "optional_default",
        "local_override",  "provisional",
    };
    return words[static_cast<int>(reason)];
}

std::string_view action_kind_text(ActionKind kind) {
    // The same rule holds here: the position in the table is the enumerator's value.
    static constexpr std::string_view words[] = {
        "open_in_ombrant", "enter_here", "use_estimate", "change", "plan_test",
        "show_math",       "history",    "why_caveat",   "how_do_i_get_this", "push_to_ombrant",
    };
    return words[static_cast<int>(kind)];
}

std::string_view readiness_status_text(ReadinessStatus status) {
    // Fixed words for the status, unlike the labels above, which are sentences for the reader.
    static constexpr std::string_view words[] = {"not_ready", "can_predict_with_estimates", "can_predict",
                                                 "characterized"};
    return words[static_cast<int>(status)];
}

std::string ombrant_field_link(std::string_view propellant_key, std::string_view field_key) {
    // Both keys are percent-encoded before they go into the link, so a space in a propellant's key
    // becomes %20.
    return "ombrant://formulation/" + percent_encode(propellant_key) + "/erosive?field=" + percent_encode(field_key);
}

}  // namespace ketterly
