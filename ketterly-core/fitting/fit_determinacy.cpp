#include "fitting/fit_determinacy.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "json/record.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// The unit a threshold mass flux is fitted in, and the inverse one a slope
// above the threshold is.
constexpr const char* kFluxUnit = "kg/(m2 s)";
constexpr const char* kPerFluxUnit = "m2 s/kg";
// The smallest erosion, as a fraction of the burn rate, that firings can
// show: a tenth of a percent moves the pressure by less than a transducer's
// accuracy.
constexpr double kFinestErosion = 1e-3;

// ---- numbers ---------------------------------------------------------------

// `value` with `digits` decimals in exponent form, its exponent written
// without padding: "1.0000e-7", "1.0000e+5", as the page writes one.
std::string exponent_text(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits, value);
    const std::string text = buffer;
    const std::size_t e = text.find('e');
    if (e == std::string::npos || e + 2 >= text.size()) return text;
    std::string exponent = text.substr(e + 2);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e + 2) + exponent;
}

// A number that is not finite, as the page writes it.
std::string not_finite_text(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// A fitted value to five significant figures: 2.5000e-4, 900.00, 0.0000.
std::string five_figures(double value) {
    if (!std::isfinite(value)) return not_finite_text(value);
    if (value == 0.0) return "0.0000";
    const double magnitude = std::abs(value);
    if (magnitude < 0.01 || magnitude >= 1e5) return exponent_text(value, 4);
    return fixed_decimals(value, std::max(0, 4 - static_cast<int>(std::floor(std::log10(magnitude)))));
}

// A quantity as the page shows one worked out: `decimals` decimals, three
// significant figures for magnitudes those would round away or that are very
// large; a dash for none.
std::string shown_number(double value, int decimals) {
    if (!std::isfinite(value)) return "–";
    if (value == 0.0) return fixed_decimals(0.0, decimals);
    const double magnitude = std::abs(value);
    if (magnitude >= 1e6 || magnitude < std::pow(10.0, -decimals)) {
        const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
        if (exponent >= 3 || exponent < -6) return exponent_text(value, 2);
        return fixed_decimals(value, 2 - exponent);
    }
    return fixed_decimals(value, decimals);
}

// How a fit's sentences write their numbers: for the page, in its unit
// system with its figures and unit texts; for the program's own refusal
// (none), in SI with the fit's unit texts, which the page reads back into the
// chosen units.
struct NumberWriting {
    std::optional<UnitSystem> page;

    // A fitted constant in the unit the fit gives it, "-" or empty for none.
    // Fitted constants are mass fluxes, their inverses or plain numbers.
    std::string constant(double value, const std::string& unit) const {
        if (!page) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.5g", value);
            return std::string(buffer) + (unit.empty() || unit == "-" ? "" : " " + unit);
        }
        const bool imperial = *page == UnitSystem::imperial;
        if (unit == kFluxUnit)
            return five_figures(imperial ? lb_per_in2_s_of(value) : value) + (imperial ? " lb/in²·s" : " kg/m²·s");
        if (unit == kPerFluxUnit)
            return five_figures(imperial ? in2_s_per_lb_of(value) : value) + (imperial ? " in²·s/lb" : " m²·s/kg");
        return five_figures(value) + (unit.empty() || unit == "-" ? "" : " " + unit);
    }

    // A mass flux the firings reached.
    std::string flux(double kg_per_m2_s) const {
        if (!page) return constant(kg_per_m2_s, kFluxUnit);
        if (*page == UnitSystem::imperial) return shown_number(lb_per_in2_s_of(kg_per_m2_s), 2) + " lb/in²·s";
        return shown_number(kg_per_m2_s, 0) + " kg/m²·s";
    }
};

// ---- what each edge means --------------------------------------------------

// What a constant stopped on an edge of its range says of the firings.
enum class EdgeReading { search_limit, less_erosion, more_erosion, threshold_at_or_below, threshold_at_or_above };

struct EdgeMeaning {
    std::string_view key;
    EdgeReading lower;
    EdgeReading upper;
};

// A larger beta blows more of Lenoir-Robillard's erosion away; a larger k_G
// steepens the threshold-linear erosion above its threshold G_th.
constexpr EdgeMeaning kEdgeMeanings[] = {
    {"beta", EdgeReading::more_erosion, EdgeReading::less_erosion},
    {"G_th", EdgeReading::threshold_at_or_below, EdgeReading::threshold_at_or_above},
    {"k_G", EdgeReading::less_erosion, EdgeReading::more_erosion},
};

EdgeReading edge_reading(const UndeterminedConstant& c) {
    for (const EdgeMeaning& m : kEdgeMeanings)
        if (m.key == c.name) return c.why == OpenBecause::lower_edge ? m.lower : m.upper;
    return EdgeReading::search_limit;
}

const std::string kHigherFlux = "fit again with firings that reach a higher mass flux";

// What the user can do about a constant left open.
std::string advice(const UndeterminedConstant& c) {
    if (c.why == OpenBecause::above_flux) return kHigherFlux;
    if (c.why == OpenBecause::outside) return "run the calibration again";
    switch (edge_reading(c)) {
        case EdgeReading::less_erosion:
        case EdgeReading::threshold_at_or_above: return kHigherFlux;
        case EdgeReading::threshold_at_or_below:
            return "fit again with firings that include a lower mass flux, below where the erosion begins";
        case EdgeReading::more_erosion: return "check that the design on screen is the motor that was fired";
        case EdgeReading::search_limit: break;
    }
    return "fit again with firings at other mass fluxes";
}

// ---- sentences -------------------------------------------------------------

std::string sentence(const UndeterminedConstant& c, const Fit& fit, const NumberWriting& numbers) {
    const std::string value = numbers.constant(c.value, c.unit);
    if (c.why == OpenBecause::above_flux)
        return c.name + " is " + value + ", above the " + numbers.flux(fit.valid_g.second) +
               " the firings reached, so they do not determine it.";
    if (c.why == OpenBecause::outside)
        return c.name + " is " + value + ", outside the range " + fit.method +
               " is searched over, so no fit of these firings ended there.";
    const std::string ended = c.name + " ended at " + value + ", the " +
                              (c.why == OpenBecause::lower_edge ? "lower" : "upper") +
                              " end of the range it was searched over";
    switch (edge_reading(c)) {
        case EdgeReading::less_erosion:
            return ended + ": the firings show less erosion than " + fit.method +
                   " gives anywhere in that range, so they do not determine it.";
        case EdgeReading::more_erosion:
            return ended + ": the firings show more erosion than " + fit.method +
                   " gives anywhere in that range, so they do not determine it.";
        case EdgeReading::threshold_at_or_below:
            return ended + ": the firings erode from the lowest mass flux they reach, so the threshold lies at or "
                           "below it and they do not determine it.";
        case EdgeReading::threshold_at_or_above:
            return ended + ": the firings show no erosion below it, so the threshold lies at or above it and they "
                           "do not determine it.";
        case EdgeReading::search_limit: break;
    }
    return ended + ", so the firings do not determine it.";
}

std::vector<std::string> fitted_names(const Fit& fit) {
    std::vector<std::string> names;
    for (const auto& [name, value] : fit.params) names.push_back(name);
    return names;
}

// "do not determine beta", "determine neither G_th nor k_G".
std::string determine_none_of(const std::vector<std::string>& names) {
    if (names.size() == 1) return "do not determine " + names[0];
    if (names.size() == 2) return "determine neither " + names[0] + " nor " + names[1];
    return "determine none of " + english_list(names);
}

std::string no_erosion_sentence(const Fit& fit, const NumberWriting& numbers) {
    return "These firings show no erosion up to their highest mass flux, " + numbers.flux(fit.valid_g.second) +
           ": at the constants fitted to them " + fit.method + " burns the propellant at most " +
           fixed_decimals(*fit.peak_eps, 5) + " times its own rate, which is 1 within the fit's tolerance, so they " +
           determine_none_of(fitted_names(fit)) + ".";
}

std::string tail(const std::vector<std::string>& advices) {
    return " A constant the firings do not determine is no calibration for Ombrant to keep; " + english_list(advices) +
           ".";
}

// "The firings did not determine G_th or k_G, so a prediction with them …".
std::string prediction_sentence(const std::vector<std::string>& open) {
    std::string names;
    for (const std::string& name : open) names += (names.empty() ? "" : " or ") + name;
    const bool one = open.size() == 1;
    return "The firings did not determine " + names + ", so a prediction with " + (one ? "it" : "them") +
           " shows what " + (one ? "that value does" : "those values do") + ", not what the firings say.";
}

// A refusal for a fit whose constants are not the method's, or none.
std::optional<std::string> foreign_constants(const Fit& fit, std::span<const FitParam> searched) {
    std::vector<std::string> want;
    for (const FitParam& p : searched) want.push_back(p.name);
    if (want.empty()) return "Ketterly fits no constants of " + fit.method + ", so this is no calibration to send.";
    std::vector<std::string> have = fitted_names(fit), sorted_want = want;
    std::sort(sorted_want.begin(), sorted_want.end());
    if (have == sorted_want) return std::nullopt;
    return "This calibration of " + fit.method + " carries " + (have.empty() ? "no constant" : english_list(have)) +
           ", and a calibration of " + fit.method + " fits " + english_list(want) +
           ", so it cannot be sent. Run it again.";
}

bool searches(std::span<const FitParam> searched, const std::string& name) {
    return std::any_of(searched.begin(), searched.end(), [&](const FitParam& p) { return p.name == name; });
}

std::optional<std::string> joined(const std::vector<std::string>& sentences) {
    if (sentences.empty()) return std::nullopt;
    std::string out;
    for (const std::string& s : sentences) out += (out.empty() ? "" : " ") + s;
    return out;
}

// What the firings say of the fit, and how sending it is refused, with the
// numbers written as `numbers` writes them.
FitDeterminacy determinacy_written(const Fit& fit, std::span<const FitParam> searched, const NumberWriting& numbers) {
    FitDeterminacy out;
    for (const auto& [name, value] : fit.params)
        if (searches(searched, name)) out.constants[name] = ConstantFinding::determined;
    const bool peak_said = fit.peak_eps && std::isfinite(*fit.peak_eps);
    std::vector<std::string> open;
    std::vector<std::string> advices;
    if (peak_said && shows_no_erosion(fit)) {
        out.no_erosion = true;
        for (auto& [name, finding] : out.constants) {
            finding = ConstantFinding::no_erosion;
            open.push_back(name);
        }
        out.no_erosion_text = no_erosion_sentence(fit, numbers);
        advices.push_back(kHigherFlux);
    } else {
        std::vector<std::string> bound, above;
        for (const UndeterminedConstant& c : undetermined_constants(fit, searched)) {
            switch (c.why) {
                case OpenBecause::lower_edge: out.constants[c.name] = ConstantFinding::lower_edge; break;
                case OpenBecause::upper_edge: out.constants[c.name] = ConstantFinding::upper_edge; break;
                case OpenBecause::outside: out.constants[c.name] = ConstantFinding::outside; break;
                case OpenBecause::above_flux: out.constants[c.name] = ConstantFinding::above_flux; break;
            }
            (c.why == OpenBecause::above_flux ? above : bound).push_back(sentence(c, fit, numbers));
            open.push_back(c.name);
            std::string what = advice(c);
            if (std::find(advices.begin(), advices.end(), what) == advices.end()) advices.push_back(std::move(what));
        }
        out.bound_text = joined(bound);
        out.above_flux_text = joined(above);
    }
    if (!open.empty()) out.prediction_text = prediction_sentence(open);

    if (auto foreign = foreign_constants(fit, searched)) out.refusal = std::move(foreign);
    else if (!peak_said)
        out.refusal = "This calibration does not say how much erosion its constants predict in the firings, so it "
                      "cannot be sent. Run it again.";
    else if (!open.empty()) {
        std::vector<std::string> said;
        for (const auto* text : {&out.no_erosion_text, &out.bound_text, &out.above_flux_text})
            if (*text) said.push_back(**text);
        out.refusal = *joined(said) + tail(advices);
    }
    return out;
}

const std::vector<std::pair<std::string_view, ConstantFinding>>& finding_names() {
    static const std::vector<std::pair<std::string_view, ConstantFinding>> names{
        {"determined", ConstantFinding::determined}, {"lower_edge", ConstantFinding::lower_edge},
        {"upper_edge", ConstantFinding::upper_edge}, {"outside", ConstantFinding::outside},
        {"above_flux", ConstantFinding::above_flux}, {"no_erosion", ConstantFinding::no_erosion},
    };
    return names;
}

const RecordShape<FitDeterminacy>& fit_determinacy_shape() {
    using D = FitDeterminacy;
    constexpr WhenAbsent null = WhenAbsent::written_null;
    static const RecordShape<D> shape{
        "FitDeterminacy",
        {
            required("units", &D::units, choice_of(unit_system_names())),
            required("constants", &D::constants, map_of(choice_of(finding_names()))),
            required("no_erosion", &D::no_erosion, bool_kind),
            optional("no_erosion_text", &D::no_erosion_text, text_kind, null),
            optional("bound_text", &D::bound_text, text_kind, null),
            optional("above_flux_text", &D::above_flux_text, text_kind, null),
            optional("prediction_text", &D::prediction_text, text_kind, null),
            optional("refusal", &D::refusal, text_kind, null),
        },
    };
    return shape;
}

}  // namespace

double no_erosion_tolerance(const Fit& fit) {
    return std::isfinite(fit.rms_rel) ? std::max(fit.rms_rel, kFinestErosion) : kFinestErosion;
}

bool shows_no_erosion(const Fit& fit) {
    return fit.peak_eps && !(*fit.peak_eps - 1.0 > no_erosion_tolerance(fit));
}

std::vector<UndeterminedConstant> undetermined_constants(const Fit& fit, std::span<const FitParam> searched) {
    std::vector<UndeterminedConstant> edges, beyond;
    for (const auto& [name, value] : fit.params) {
        const FitParam* range = nullptr;
        for (const FitParam& p : searched)
            if (p.name == name) range = &p;
        if (!range) continue;
        const auto unit_at = fit.units.find(name);
        const std::string unit = unit_at == fit.units.end() ? std::string() : unit_at->second;
        if (!(value >= range->lo && value <= range->hi)) edges.push_back({name, value, unit, OpenBecause::outside});
        else if (auto edge = range_edge_reached(*range, value))
            edges.push_back({name, value, unit, *edge == "lower" ? OpenBecause::lower_edge : OpenBecause::upper_edge});
        // A threshold no firing's flux crossed leaves every firing unchanged
        // by it, whatever its value.
        else if (unit == kFluxUnit && value > fit.valid_g.second)
            beyond.push_back({name, value, unit, OpenBecause::above_flux});
    }
    edges.insert(edges.end(), beyond.begin(), beyond.end());
    return edges;
}

FitDeterminacy fit_determinacy(const Fit& fit, std::span<const FitParam> searched, UnitSystem units) {
    FitDeterminacy out = determinacy_written(fit, searched, NumberWriting{units});
    out.units = units;
    return out;
}

std::optional<std::string> undetermined_calibration_refusal(const Fit& fit, std::span<const FitParam> searched) {
    return determinacy_written(fit, searched, NumberWriting{}).refusal;
}

OrderedJson write_fit_determinacy(const FitDeterminacy& determinacy) {
    return write_record(fit_determinacy_shape(), determinacy);
}

}  // namespace ketterly
