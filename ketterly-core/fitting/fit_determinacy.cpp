#include "fitting/fit_determinacy.hpp"

#include <cstdio>

namespace ketterly {

namespace {

// The unit a threshold mass flux is fitted in.
constexpr const char* kFluxUnit = "kg/(m2 s)";

// Five significant figures, with the fit's unit unless it has none: written
// the way the page reads SI quantities out of a sentence.
std::string quantity_text(double value, const std::string& unit) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5g", value);
    std::string text = buffer;
    if (!unit.empty() && unit != "-") text += " " + unit;
    return text;
}

std::string clause(const UndeterminedConstant& c, const Fit& fit) {
    if (c.where == "above_flux")
        return c.name + " is " + quantity_text(c.value, c.unit) + ", above the " +
               quantity_text(fit.valid_g.second, kFluxUnit) + " the firings reached";
    return c.name + " ended at " + quantity_text(c.value, c.unit) + ", the " + c.where +
           " end of the range it was searched over";
}

}  // namespace

std::vector<UndeterminedConstant> undetermined_constants(const Fit& fit) {
    std::vector<UndeterminedConstant> edges, beyond;
    for (const auto& [name, value] : fit.params) {
        const auto unit_at = fit.units.find(name);
        const std::string unit = unit_at == fit.units.end() ? std::string() : unit_at->second;
        const auto edge = fit.at_bound.find(name);
        if (edge != fit.at_bound.end() && (edge->second == "lower" || edge->second == "upper"))
            edges.push_back({name, value, unit, edge->second});
        // A threshold no firing's flux crossed leaves every firing unchanged
        // by it, whatever its value.
        else if (unit == kFluxUnit && value > fit.valid_g.second)
            beyond.push_back({name, value, unit, "above_flux"});
    }
    edges.insert(edges.end(), beyond.begin(), beyond.end());
    return edges;
}

std::optional<std::string> undetermined_calibration_refusal(const Fit& fit) {
    const std::vector<UndeterminedConstant> constants = undetermined_constants(fit);
    if (constants.empty()) return std::nullopt;
    std::string said;
    for (std::size_t i = 0; i < constants.size(); ++i) {
        if (i > 0) said += ", and ";
        said += clause(constants[i], fit);
    }
    return said + ", so the firings did not determine " + (constants.size() == 1 ? "it" : "them") +
           ". A constant the firings do not determine is no calibration for Ombrant to keep; fit again with "
           "firings that reach a higher mass flux.";
}

}  // namespace ketterly
