/*
 * Joins each built-in model's descriptor with its requirement record by method code and publishes
 * the pairs as one JSON document. method_registry collects the pairs, write_method_entry turns one
 * pair into an object, and write_method_registry wraps the objects with the header and notice. The
 * small helpers each render one kind of record. Members appear in the order they are assigned, so
 * moving an assignment changes the published file. Entries hold pointers, so descriptors and
 * records must outlive them.
 */
#include "eb/method_registry.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "erosive/erosive_model.hpp"
#include "json/write.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

// Published as the document's `notice`, so it is the readers' contract: when a helper below
// changes what it writes, leaves out or sets to null, this text has to change with it. Its
// statements about the data, such as every citation_checked being false, depend on the descriptors
// and are not enforced here. Adjacent literals join without a separator, hence the space that ends
// each piece but the last.
constexpr std::string_view notice =
    "Ketterly's method registry. "
    "`required_inputs[].key` uses the data-dictionary keys of the field registry, the companion file "
    "eb-fields.json, so that every program names an input the same way. "
    "`G` is total (gas + condensed) mass flux in every entry, as `mass_flux_convention` states. "
    "No entry's citation has been compared with its paper, so every `verification.citation_checked` is false and "
    "every method must be shown as unverified; `validity` is unpublished for the same reason, and `validity.note` "
    "says what is known instead. "
    "A parameter with `fitted_only` has no universal value and must come from fitting tests. "
    "Each `params[]` entry has a `kind`: a `number` carries `default` and `default_provenance`, which is one of the "
    "seven provenance words or null and is never prose; a `choice` carries `allowed` and `default` as strings. "
    "A parameter with `required_when` is required only when the named parameter equals the given value, falling "
    "back to that parameter's registry default; absent means it is always required. "
    "Prose belongs only in `note`, `source` and `summary`. "
    "The file is UTF-8 and holds characters outside ASCII, such as the en dash in method names; read it as UTF-8. "
    "SCHEMA brennock.eb/2 adds, without removing anything v1 published: `requires[]`, which states each input's "
    "`role` (base, propellant, run_condition, computed_at_prediction or derived) and carries a structured "
    "`required_when` for a conditional one -- the prose `when` beside it is for a human and is NEVER the contract; "
    "`constant_policies[]`, which gives each constant a `policy` of universal, none, literature_default, fit_only, "
    "provisional or computed_or_fitted, and that policy is what decides whether a method can run today; "
    "`characterized_requires`, calibration or validation; `provisional`, true while the method's form has not been "
    "checked against its source; `computes`, false for a method that is here for its requirement list alone; and "
    "`validity.propellant_classes` with `validity.classes_note`, where an EMPTY class list means nobody has read a "
    "restriction out of the source and NOT that the method applies to every class. "
    "`cstar` is now a required input of every method: the method design's base input set has always included it, "
    "while version 1 of this file left it out of every method, which is a missed requirement rather than a "
    "formatting change, because without c* no Kn can be turned into a chamber pressure. "
    "The companion file eb-fields.json carries one entry per input key: labels, symbols, units, the three levels of "
    "limit, the owning screen and the estimators. "
    "No app may hard-code any of that.";

// Copies the view, so the JSON value owns its characters.
std::string text(std::string_view s) { return std::string(s); }

OrderedJson provenance_value(ProvenanceKind kind) { return text(provenance_kind_text(kind)); }

// An unpublished range is written as null, so the member is present in every entry; a known one
// becomes [low, high].
OrderedJson range_value(const std::optional<ValueRange>& range) {
    if (!range) return nullptr;
    return OrderedJson::array({range->first, range->second});
}

// Takes any container whose items convert to a string_view. Starting from an array makes an empty
// list come out as [] and not as null.
template <class Texts>
OrderedJson text_list(const Texts& items) {
    OrderedJson out = OrderedJson::array();
    for (std::string_view s : items) out.push_back(text(s));
    return out;
}

// A condition is a single equality: the named parameter has to have the given value.
OrderedJson required_when_value(const RequiredWhen& when) {
    OrderedJson out = OrderedJson::object();
    out["param"] = text(when.param);
    out["equals"] = text(when.equals);
    return out;
}

// Writes a choice or a number, told apart by `kind`; a reader has to look at that first, because
// `default` is a string in one and a number or null in the other.
OrderedJson param_value(const MethodParam& p) {
    OrderedJson out = OrderedJson::object();
    out["name"] = text(p.name);
    out["unit"] = text(p.unit);
    if (const auto* choice = std::get_if<ChoiceParam>(&p.kind)) {
        out["kind"] = "choice";
        out["allowed"] = text_list(choice->allowed);
        out["default"] = text(choice->default_value);
    } else {
        // std::get throws if the variant holds anything but a number here, so a third alternative
        // would need its own branch above.
        const auto& number = std::get<NumberParam>(p.kind);
        out["kind"] = "number";
        // nullptr is wrapped because both arms of the conditional need one common type.
        out["default"] = number.default_value ? OrderedJson(*number.default_value) : OrderedJson(nullptr);
        // Tested separately from the default itself, so either one can be null without the other.
        out["default_provenance"] =
            number.default_provenance ? provenance_value(*number.default_provenance) : OrderedJson(nullptr);
    }
    out["fitted_only"] = p.fitted_only;
    // Left out when there is no condition, which readers take as always required.
    if (p.required_when) out["required_when"] = required_when_value(*p.required_when);
    out["note"] = text(p.note);
    return out;
}

// Only `key` and `role` are written every time; each other member appears only when the record has
// something to say, so a reader must treat absence as normal.
OrderedJson requirement_value(const InputRequirement& r) {
    OrderedJson out = OrderedJson::object();
    out["key"] = text(r.key);
    out["role"] = text(field_role_text(r.role));
    if (r.required_when) out["required_when"] = required_when_value(*r.required_when);
    // Prose for people; programs are to evaluate the structured `required_when` instead.
    if (r.when) out["when"] = text(*r.when);
    // An empty list is dropped here, unlike the lists that go through text_list, which are written
    // as [].
    if (!r.acceptable_for_met.empty()) {
        OrderedJson met = OrderedJson::array();
        for (auto kind : r.acceptable_for_met) met.push_back(provenance_value(kind));
        out["acceptable_for_met"] = std::move(met);
    }
    // The textual and the numeric default are independent members, and a requirement may carry
    // either, both or neither.
    if (r.default_text) out["default"] = text(*r.default_text);
    if (r.default_value) out["default_value"] = *r.default_value;
    // Written only when true; a missing `optional` means false.
    if (r.optional) out["optional"] = true;
    return out;
}

OrderedJson policy_value(const ConstantPolicy& c) {
    OrderedJson out = OrderedJson::object();
    out["key"] = text(c.key);
    out["policy"] = text(policy_kind_text(c.policy));
    // A constant without a default has no `default` member, whereas param_value writes null for a
    // number without one.
    if (c.default_value) out["default"] = *c.default_value;
    out["calibratable"] = c.calibratable;
    if (c.plausible) out["plausible"] = OrderedJson::array({c.plausible->first, c.plausible->second});
    out["source"] = text(c.source);
    // Present even when nothing is listed, as [].
    out["computed_from"] = text_list(c.computed_from);
    if (c.required_when) out["required_when"] = required_when_value(*c.required_when);
    return out;
}

}  // namespace

// One entry per built-in model, in the order of all_models(), which is also the order of the
// published `methods` array.
std::vector<MethodEntry> method_registry() {
    std::vector<MethodEntry> entries;
    for (const ErosiveModel* model : all_models()) {
        // The entry keeps the address of this descriptor, so descriptor() has to return a
        // reference to a lasting object; a temporary would be gone at the end of the iteration.
        const MethodDescriptor& d = model->descriptor();
        const MethodRequirements* requirements = requirements_for(d.code);
        // The message gives the code's length explicitly because a string_view need not end in a
        // null character. Past this check the record is non-null, which write_method_entry relies
        // on.
        if (!requirements) {
            // A built-in method without its record is a fault of this build, not of any input.
            std::fprintf(stderr, "%.*s has no entry in the shared requirement registry\n",
                         static_cast<int>(d.code.size()), d.code.data());
            std::abort();
        }
        entries.push_back({&d, requirements});
    }
    return entries;
}

// Both pointers of the entry must be set, as they are dereferenced unchecked. The descriptor's
// members come first, then those of the requirement record.
OrderedJson write_method_entry(const MethodEntry& entry) {
    const MethodDescriptor& d = *entry.descriptor;
    const MethodRequirements& r = *entry.requirements;
    OrderedJson out = OrderedJson::object();
    out["code"] = text(d.code);
    out["version"] = text(d.version);
    out["name"] = text(d.name);
    out["summary"] = text(d.summary);
    out["citation"] = text(d.citation);
    out["equation"] = text(d.equation);

    // Each list is built in a local array and then moved into place, so it is written as [] when
    // the method has none.
    OrderedJson variables = OrderedJson::array();
    for (const auto& v : d.variables) {
        OrderedJson item = OrderedJson::object();
        item["symbol"] = text(v.symbol);
        item["name"] = text(v.name);
        item["unit"] = text(v.unit);
        variables.push_back(std::move(item));
    }
    out["variables"] = std::move(variables);

    OrderedJson constants = OrderedJson::array();
    for (const auto& c : d.constants) {
        OrderedJson item = OrderedJson::object();
        item["name"] = text(c.name);
        item["value"] = c.value;
        item["provenance"] = provenance_value(c.provenance);
        item["source"] = text(c.source);
        item["overridable"] = c.overridable;
        constants.push_back(std::move(item));
    }
    out["constants"] = std::move(constants);

    OrderedJson inputs = OrderedJson::array();
    for (const auto& input : d.required_inputs) {
        OrderedJson estimate = OrderedJson::object();
        // The formula exists only for an acceptable estimate, so `kind` must be read before it.
        if (input.estimate.acceptable) {
            estimate["kind"] = "acceptable";
            estimate["formula"] = text(input.estimate.formula);
        } else {
            estimate["kind"] = "not_acceptable";
        }
        OrderedJson item = OrderedJson::object();
        item["key"] = text(input.key);
        item["unit"] = text(input.unit);
        item["estimate"] = std::move(estimate);
        inputs.push_back(std::move(item));
    }
    out["required_inputs"] = std::move(inputs);

    OrderedJson params = OrderedJson::array();
    for (const auto& p : d.params) params.push_back(param_value(p));
    out["params"] = std::move(params);

    // A null range or an empty class list here means that no limit is known, not that the method
    // holds everywhere.
    OrderedJson validity = OrderedJson::object();
    validity["g"] = range_value(d.validity.g);
    validity["p_pa"] = range_value(d.validity.p_pa);
    validity["d_h_m"] = range_value(d.validity.d_h_m);
    validity["propellant_classes"] = text_list(d.validity.propellant_classes);
    validity["classes_note"] = text(d.validity.classes_note);
    validity["note"] = text(d.validity.note);
    out["validity"] = std::move(validity);

    out["has_threshold"] = d.has_threshold;
    out["computes"] = d.computes;
    // Every value other than `total` is written as "gas_only", so a new convention would need its
    // own case here.
    out["mass_flux_convention"] = d.mass_flux_convention == MassFluxConvention::total ? "total" : "gas_only";
    OrderedJson verification = OrderedJson::object();
    verification["goldens"] = d.verification.goldens;
    verification["citation_checked"] = d.verification.citation_checked;
    out["verification"] = std::move(verification);
    out["help_id"] = text(d.help_id);

    // This second list of inputs comes from the shared requirement record and adds roles and
    // conditions; `required_inputs` above comes from the descriptor and stays for readers of the
    // earlier form.
    OrderedJson requires_list = OrderedJson::array();
    for (const auto& req : r.requires_inputs) requires_list.push_back(requirement_value(req));
    out["requires"] = std::move(requires_list);
    OrderedJson policies = OrderedJson::array();
    for (const auto& c : r.constant_policies) policies.push_back(policy_value(c));
    out["constant_policies"] = std::move(policies);
    out["characterized_requires"] = text(characterized_by_text(r.characterized_requires));
    out["provisional"] = r.provisional;
    return out;
}

// Building the document runs method_registry, so a built-in method without a requirement record
// ends the program here before anything is written.
std::string write_method_registry() {
    OrderedJson methods = OrderedJson::array();
    for (const MethodEntry& entry : method_registry()) methods.push_back(write_method_entry(entry));
    OrderedJson doc = OrderedJson::object();
    doc["format"] = "brennock.erosive-methods";
    // Counts this document's own layout, separately from the schema name it shares with the field
    // registry document.
    doc["version"] = 2u;
    doc["generator"] = "Ketterly";
    doc["schema"] = "brennock.eb/2";
    doc["notice"] = text(notice);
    doc["methods"] = std::move(methods);
    // The added line feed ends the file's last line, as in the field registry document.
    return to_pretty(doc) + "\n";
}

}  // namespace ketterly
