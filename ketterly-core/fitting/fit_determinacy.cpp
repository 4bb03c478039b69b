#include "fitting/fit_determinacy.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "support/text.hpp"

namespace ketterly {

namespace {

// The unit a threshold mass flux is fitted in.
constexpr const char* kFluxUnit = "kg/(m2 s)";
// The smallest erosion, as a fraction of the burn rate, that firings can
// show: a tenth of a percent moves the pressure by less than a transducer's
// accuracy.
constexpr double kFinestErosion = 1e-3;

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

// Five significant figures, with the fit's unit unless it has none: written
// the way the page reads SI quantities out of a sentence.
std::string quantity_text(double value, const std::string& unit) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5g", value);
    std::string text = buffer;
    if (!unit.empty() && unit != "-") text += " " + unit;
    return text;
}

std::string sentence(const UndeterminedConstant& c, const Fit& fit) {
    const std::string value = quantity_text(c.value, c.unit);
    if (c.why == OpenBecause::above_flux)
        return c.name + " is " + value + ", above the " + quantity_text(fit.valid_g.second, kFluxUnit) +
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

std::string no_erosion_sentence(const Fit& fit) {
    return "These firings show no erosion up to their highest mass flux, " +
           quantity_text(fit.valid_g.second, kFluxUnit) + ": at the constants fitted to them " + fit.method +
           " burns the propellant at most " + fixed_decimals(*fit.peak_eps, 5) +
           " times its own rate, which is 1 within the fit's tolerance, so they " +
           determine_none_of(fitted_names(fit)) + ".";
}

std::string tail(const std::vector<std::string>& advices) {
    return " A constant the firings do not determine is no calibration for Ombrant to keep; " + english_list(advices) +
           ".";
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

std::optional<std::string> undetermined_calibration_refusal(const Fit& fit, std::span<const FitParam> searched) {
    if (auto foreign = foreign_constants(fit, searched)) return foreign;
    if (!fit.peak_eps || !std::isfinite(*fit.peak_eps))
        return std::string("This calibration does not say how much erosion its constants predict in the firings, so "
                           "it cannot be sent. Run it again.");
    if (shows_no_erosion(fit)) return no_erosion_sentence(fit) + tail({kHigherFlux});
    const std::vector<UndeterminedConstant> constants = undetermined_constants(fit, searched);
    if (constants.empty()) return std::nullopt;
    std::string said;
    std::vector<std::string> advices;
    for (const UndeterminedConstant& c : constants) {
        said += (said.empty() ? "" : " ") + sentence(c, fit);
        std::string what = advice(c);
        if (std::find(advices.begin(), advices.end(), what) == advices.end()) advices.push_back(std::move(what));
    }
    return said + tail(advices);
}

}  // namespace ketterly
