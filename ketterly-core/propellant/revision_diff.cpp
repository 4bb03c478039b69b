/*
 * Compares two propellants member by member and turns the differences into sentences, each with a
 * flag for whether computed results may change. `diff_propellants` fixes the order: it handles the
 * scalars itself, then hands the burn law, gas, properties and erosive sets to helpers that append
 * to the same output vector. Numbers are compared with a tolerance of 1e-9 where a line shows old
 * and new values, while structured records are compared exactly or by their written JSON. Swapping
 * the steps reorders the report, which the tests pin down.
 */
#include "propellant/revision_diff.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/propellant_identity.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

constexpr std::string_view arrow = " \xE2\x86\x92 ";  // " → "

// Wording for the report, not for storage: `unknown` becomes "not recorded" here, whereas the
// written record keeps the text "unknown".
std::string provenance_word(ProvenanceKind kind) {
    switch (kind) {
        case ProvenanceKind::measured: return "measured";
        case ProvenanceKind::fitted: return "fitted";
        case ProvenanceKind::computed: return "computed";
        case ProvenanceKind::literature: return "literature";
        case ProvenanceKind::estimated: return "estimated";
        case ProvenanceKind::synthetic: return "synthetic";
        case ProvenanceKind::fictitious: return "fictitious";
        case ProvenanceKind::unknown: break;
    }
    return "not recorded";
}

std::string change(std::string_view label, std::string_view before, std::string_view after) {
    std::string out(label);
    out += ": ";
    out += before;
    out += arrow;
    out += after;
    return out;
}

// Equality of JSON values as written: numbers of different kinds (1 and 1.0)
// differ, and a number that is not finite reads as null, as in every
// written form.
bool same_json(const Json& a, const Json& b) { return to_compact(a) == to_compact(b); }

// Goes through the record writer, so whatever the writer emits takes part in the comparison,
// labels and kept extra members included.
Json laws_value(const Propellant& p) { return to_value(write_list(p.burn_rate_laws, write_burn_rate_law)); }

// Both lists must have the same length, because `after` is indexed by positions taken from
// `before`. Ranges are paired by position, so the same ranges in another order do not agree.
bool tabs_agree(const std::vector<BurnTab>& before, const std::vector<BurnTab>& after) {
    for (size_t i = 0; i < before.size(); ++i) {
        const BurnTab& b = before[i];
        const BurnTab& a = after[i];
        if (!agree_within(b.a, a.a, 1e-9) || !agree_within(b.n, a.n, 1e-9) ||
            !agree_within(b.min_pressure, a.min_pressure, 1e-9) ||
            !agree_within(b.max_pressure, a.max_pressure, 1e-9))
            return false;
    }
    return true;
}

void diff_burn_law(const Propellant& before, const Propellant& after, std::vector<ChangeLine>& out) {
    const bool lengths_differ = before.tabs.size() != after.tabs.size();
    // The length test comes first so that `tabs_agree` runs just on lists of equal size.
    if (lengths_differ || !tabs_agree(before.tabs, after.tabs)) {
        std::string text = change("Burn-rate law", burn_law_summary(before), burn_law_summary(after));
        if (lengths_differ)
            text += " (" + std::to_string(before.tabs.size()) + std::string(arrow) +
                    std::to_string(after.tabs.size()) + " pressure ranges)";
        out.push_back({std::move(text), true});
        // A change in the ranges ends the comparison here, so a law record that changed along with
        // them gets no second line.
        return;
    }
    // From here on the ranges agree within the tolerance, and what is left to report is a
    // difference in the law records behind them.
    if (same_json(laws_value(before), laws_value(after))) return;
    const std::string head = "Burn-rate law record changed";
    if (before.burn_rate_laws.empty()) {
        out.push_back({head + ": the propellant now lists its laws", true});
        return;
    }
    if (after.burn_rate_laws.empty()) {
        out.push_back({head, true});
        return;
    }
    // The two returns above leave both lists non-empty at this point. Mind the names: here `a` is
    // the old law and `b` the new one, the reverse of `tabs_agree`.
    const BurnRateLaw& a = *law_in_force(before);
    const BurnRateLaw& b = *law_in_force(after);
    std::string text = head;
    if (a.provenance != b.provenance)
        text += ": the law in force is now " + provenance_word(b.provenance) + ", was " + provenance_word(a.provenance);
    else if (a.tests.size() != b.tests.size())
        text += ": fitted from " + std::to_string(b.tests.size()) + " firings, was " + std::to_string(a.tests.size());
    // Decides the flag from the law in force alone. A new label, an extra member or a change to
    // another law leaves `same_fit` true, so the line is reported as not mattering. Tests count by
    // number, so swapping one firing for another does not raise the flag either.
    const bool same_fit =
        a.provenance == b.provenance && a.r2 == b.r2 && a.tests.size() == b.tests.size() && a.valid_Pa == b.valid_Pa;
    out.push_back({std::move(text), !same_fit});
}

void diff_gas(const Propellant& before, const Propellant& after, std::vector<ChangeLine>& out) {
    // Stands in for a missing block so both sides can be read the same way. It is a named local
    // because `b` and `a` may refer to it until the function ends.
    const Gas none;
    const Gas& b = before.gas ? *before.gas : none;
    const Gas& a = after.gas ? *after.gas : none;
    // A missing block and one without stations say the same: no line.
    if (b == a) return;
    std::vector<std::string> items;
    if (!b.chamber && a.chamber) items.push_back("chamber values added");
    if (b.chamber && !a.chamber) items.push_back("chamber values removed");
    // Compared value by value only when both sides have a chamber station; otherwise the added or
    // removed line already covers it.
    if (b.chamber && a.chamber) {
        const GasStation& x = *b.chamber;
        const GasStation& y = *a.chamber;
        const std::pair<const char*, std::pair<double, double>> values[] = {
            {"viscosity", {x.viscosity, y.viscosity}},
            {"conductivity", {x.conductivity, y.conductivity}},
            {"Prandtl number", {x.prandtl, y.prandtl}},
            {"specific heat", {x.cp, y.cp}},
            {"gas molar mass", {x.gas_molar_mass, y.gas_molar_mass}},
            {"condensed fraction", {x.condensed_mass_fraction, y.condensed_mass_fraction}},
        };
        for (const auto& [name, pair] : values)
            if (!agree_within(pair.first, pair.second, 1e-9)) items.push_back(name);
    }
    // The blocks differ exactly, but no chamber item was found. That also happens when a chamber
    // value moved by less than the tolerance, so cp scaled by 1 + 1e-12 ends up with this text.
    if (items.empty()) {
        out.push_back({"Gas properties changed at the throat or exit", true});
        return;
    }
    std::string text = "Gas properties changed: ";
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
    out.push_back({std::move(text), true});
}

void diff_properties(const Propellant& before, const Propellant& after, const FieldLabelLookup& field_label,
                     std::vector<ChangeLine>& out) {
    // The union of both key sets, sorted by key and not by label, so "rho_p" comes after "c_solid"
    // even when its label is "Propellant density". Capitals sort before small letters.
    std::set<std::string> keys;
    for (const auto& [k, q] : before.properties) keys.insert(k);
    for (const auto& [k, q] : after.properties) keys.insert(k);
    for (const auto& key : keys) {
        // An empty `std::function` would throw when called, and it is the default argument, hence
        // the test before the call.
        std::optional<std::string> registered = field_label ? field_label(key) : std::nullopt;
        std::string label = registered ? *registered : key;
        if (!registered) std::replace(label.begin(), label.end(), '_', ' ');
        const auto b = before.properties.find(key);
        const auto a = after.properties.find(key);
        const bool in_before = b != before.properties.end();
        const bool in_after = a != after.properties.end();
        if (in_before && in_after) {
            const Quantity& qb = b->second;
            const Quantity& qa = a->second;
            // One line at most per key: a changed value or unit hides a changed provenance. Only
            // the new unit is printed, after both numbers. The quantity's source is not looked at.
            if (!agree_within(qb.value, qa.value, 1e-9) || qb.unit != qa.unit)
                out.push_back(
                    {change(label, format_diff_number(qb.value), format_diff_number(qa.value)) + " " + qa.unit, true});
            else if (qb.provenance != qa.provenance)
                out.push_back({label + ": now " + provenance_word(qa.provenance) + ", was " +
                                   provenance_word(qb.provenance),
                               true});
        } else if (in_after) {
            const Quantity& qa = a->second;
            out.push_back({label + " added: " + format_diff_number(qa.value) + " " + qa.unit, true});
        } else {
            out.push_back({label + " removed", true});
        }
    }
}

// When a method is listed more than once, the first set stands for it and later ones are ignored.
const ErosiveSet* first_set(const Propellant& p, const std::string& method) {
    for (const auto& s : p.erosive_sets)
        if (s.method == method) return &s;
    return nullptr;
}

size_t passing_rows(const ErosiveSet& set) {
    return static_cast<size_t>(
        std::count_if(set.validation.begin(), set.validation.end(), [](const auto& row) { return row.pass; }));
}

void diff_erosive_sets(const Propellant& before, const Propellant& after, std::vector<ChangeLine>& out) {
    std::set<std::string> methods;
    for (const auto& s : before.erosive_sets) methods.insert(s.method);
    for (const auto& s : after.erosive_sets) methods.insert(s.method);
    // Each method present on either side is visited once, in sorted order. A set that exists on
    // both sides can yield up to three lines: constants, calibration and validation.
    for (const auto& method : methods) {
        const ErosiveSet* eb = first_set(before, method);
        const ErosiveSet* ea = first_set(after, method);
        if (!eb) {
            out.push_back({method + " erosive constants added", true});
            continue;
        }
        if (!ea) {
            out.push_back({method + " erosive constants removed", true});
            continue;
        }
        // Parameters are compared as written text, so 800 turning into 800.0 counts as a change.
        if (!same_json(eb->params, ea->params) || eb->provenance != ea->provenance)
            out.push_back({method + " erosive constants changed", true});
        // Of a calibration present on both sides only the test ids are compared; a new residual
        // alone gives no line. A calibration that appears is worded as "changed", one that goes
        // away as "removed".
        if (!eb->calibration && ea->calibration)
            out.push_back({method + " calibration record changed", true});
        else if (eb->calibration && !ea->calibration)
            out.push_back({method + " calibration record removed", true});
        else if (eb->calibration && ea->calibration && eb->calibration->test_ids != ea->calibration->test_ids)
            out.push_back({method + " calibration record changed", true});
        const size_t rows = ea->validation.size();
        // Only the two counts are compared. If one row starts to pass and another starts to fail,
        // the totals stay equal and nothing is reported.
        if (eb->validation.size() != rows || passing_rows(*eb) != passing_rows(*ea))
            out.push_back({method + " validation: now " + std::to_string(rows) + " firing" + (rows == 1 ? "" : "s") +
                               ", " + std::to_string(passing_rows(*ea)) + " passing",
                           true});
    }
}

// Works on a copy, so the propellant keeps its edit mark. An `extra` that is not an object is read
// as an empty one, so null and {} compare equal.
Json published_extra(const Propellant& p) {
    Json kept = p.extra.is_object() ? p.extra : Json::object();
    kept.erase("edited_from");
    return kept;
}

}  // namespace

std::string format_diff_number(double x) {
    // Zero must be handled before the logarithm below, and the sign bit is needed because -0.0 ==
    // 0.0.
    if (x == 0.0) return std::signbit(x) ? "-0" : "0";
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    const double magnitude = std::fabs(x);
    if (magnitude >= 0.001 && magnitude < 1000000.0) {
        // The decimals follow from the position of the leading digit. For 0.0123456 the floor of
        // log10 is -2, giving 5 decimals and "0.01235"; for 123456.7 it is 5, and the clamp turns
        // -2 into 0, giving "123457" with more than four digits.
        const int decimals = std::clamp(3 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 6);
        std::string text = fixed_decimals(x, decimals);
        // Without a decimal point the zeros belong to the number: 1750 must not become "175".
        if (text.find('.') != std::string::npos) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.') text.pop_back();
        }
        return text;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3e", x);
    // "2.000e-04" -> "2.000e-4", "3.500e+06" -> "3.500e6".
    std::string text = buf;
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, 1);
    // Drops leading zeros but keeps at least one digit: the `min` also bounds the npos that an
    // exponent made of zeros would give. "04" becomes "4", and "100" stays as it is.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

std::optional<std::string> number_change_line(std::string_view label, double before, double after,
                                              std::string_view unit) {
    // The tolerance is checked on the values, not on their text, so a small but real change may
    // print the same number twice.
    if (agree_within(before, after, 1e-9)) return std::nullopt;
    std::string text = change(label, format_diff_number(before), format_diff_number(after));
    if (!unit.empty()) {
        text += ' ';
        text += unit;
    }
    return text;
}

std::string burn_law_summary(const Propellant& p) {
    const BurnRateLaw* law = law_in_force(p);
    auto law_text = [](const BurnRateLaw& l) {
        return "a " + format_diff_number(l.a_mm_s) + " mm/s at " + format_diff_number(l.p_ref_Pa / 1e6) + " MPa, n " +
               format_diff_number(l.n);
    };
    if (!p.tabs.empty()) {
        const BurnTab& tab = p.tabs.front();
        // The law is quoted at its own reference pressure, but only while it still reproduces the
        // first range; otherwise the range itself is described.
        if (law && law_matches_tab(*law, tab)) return law_text(*law);
        // `tab.a` gives m/s with pressure in Pa, so the factor 1000 makes mm/s and 1e6 Pa is the 1
        // MPa in the text. With a = 3.971641e-5 and n = 0.35 this is 0.03971641 × 125.89, about 5
        // mm/s.
        const double rate_at_1MPa = tab.a * 1000.0 * std::pow(1e6, tab.n);
        return "a " + format_diff_number(rate_at_1MPa) + " mm/s at 1 MPa, n " + format_diff_number(tab.n);
    }
    return law ? law_text(*law) : "none";
}

std::vector<ChangeLine> diff_propellants(const Propellant& before, const Propellant& after,
                                         const FieldLabelLookup& field_label) {
    std::vector<ChangeLine> out;
    auto number = [&](std::string_view label, double b, double a, std::string_view unit) {
        if (auto line = number_change_line(label, b, a, unit)) out.push_back({std::move(*line), true});
    };

    if (before.name != after.name) out.push_back({change("Renamed", before.name, after.name), false});
    number("Density", before.density, after.density, "kg/m\xC2\xB3");
    // With c* given on one side only there is no second number to compare, so that side is
    // described in words. With neither side given, no line is added.
    if (before.cstar && after.cstar) {
        number("Ideal c*", *before.cstar, *after.cstar, "m/s");
    } else if (before.cstar || after.cstar) {
        auto side = [](const std::optional<double>& cstar) {
            return cstar ? format_diff_number(*cstar) + " m/s"
                         : std::string("worked out from gamma, molar mass and flame temperature");
        };
        out.push_back({change("Ideal c*", side(before.cstar), side(after.cstar)), true});
    }
    number("c* efficiency", before.cstar_efficiency * 100.0, after.cstar_efficiency * 100.0, "%");
    number("Ratio of specific heats (gamma)", before.gamma, after.gamma, "");
    number("Exhaust molar mass", before.molar_mass, after.molar_mass, "g/mol");
    number("Flame temperature", before.chamber_t, after.chamber_t, "K");
    diff_burn_law(before, after, out);
    // The points are compared in full but only the counts are printed, so an edited point reads "1
    // → 1".
    if (before.tests != after.tests)
        out.push_back({change("Test firings with the propellant", std::to_string(before.tests.size()),
                              std::to_string(after.tests.size())),
                       false});
    diff_gas(before, after, out);
    diff_properties(before, after, field_label, out);
    diff_erosive_sets(before, after, out);
    if (before.composition != after.composition) out.push_back({"Composition changed", false});
    if (before.provenance != after.provenance)
        out.push_back({"What the file says about where its numbers came from changed", false});
    if (before.notes != after.notes) out.push_back({"Notes changed", false});
    if (!same_json(published_extra(before), published_extra(after)))
        out.push_back({"Other published data changed", false});
    return out;
}

}  // namespace ketterly
