#pragma once
// Whether the firings behind a fit pinned its constants down. A constant that
// stopped on an edge of its search range, or a threshold mass flux above every
// flux the firings reached, is where the search ended rather than a value the
// firings show; and firings that show no erosion determine no constant of an
// erosive method at all. Such a fit is no calibration to hand on. The checks
// work from the fitted values and the method's own search ranges, never from
// what the fit says of itself, since a fit comes back from the page.
//
// This is the one account of it: the page shows what `fit_determinacy` finds
// and says, and the send to Ombrant refuses with the same sentences.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firings/fit_records.hpp"
#include "fitting/search_space.hpp"
#include "json/json.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

// Why the firings left a fitted constant open.
enum class OpenBecause {
    lower_edge,  // on the lower end of its search range
    upper_edge,  // on the upper end
    outside,     // beyond its search range, where no fit ends
    above_flux,  // a threshold mass flux above every flux the firings reached
};

struct UndeterminedConstant {
    std::string name;
    double value = 0.0;
    std::string unit;  // the fit's unit text, "-" or empty for none
    OpenBecause why = OpenBecause::lower_edge;
};

// What the firings say of one fitted constant.
enum class ConstantFinding { determined, lower_edge, upper_edge, outside, above_flux, no_erosion };

// A fit as the page shows it: what the firings say of each constant, and the
// sentences saying it, with their numbers in the page's chosen units. The
// sentences name constants by their keys ("beta"), as every native sentence
// does; none is there when it has nothing to say.
struct FitDeterminacy {
    UnitSystem units = UnitSystem::si;
    // Each fitted constant the method searches, by name.
    std::map<std::string, ConstantFinding> constants;
    // The firings show no erosion up to their highest flux.
    bool no_erosion = false;
    std::optional<std::string> no_erosion_text;
    // The constants on an edge of their search range, or beyond it.
    std::optional<std::string> bound_text;
    // The thresholds above every flux the firings reached.
    std::optional<std::string> above_flux_text;
    // What a prediction with these constants shows when some are open.
    std::optional<std::string> prediction_text;
    // Why the fit is no calibration to send to Ombrant.
    std::optional<std::string> refusal;
};

// The erosion below which firings show none: the fit's residual, never finer
// than a thousandth of the burn rate, which no pressure trace resolves.
double no_erosion_tolerance(const Fit& fit);

// True when the fit's peak erosive ratio is 1 within its tolerance: then the
// firings show no erosion up to their highest flux and determine none of the
// method's constants. False when the fit does not say its peak ratio.
bool shows_no_erosion(const Fit& fit);

// The fitted constants the firings did not determine, in the fit's order of
// names, checked against `searched`, the method's search ranges: each one on
// an edge of its range or beyond it, then each mass flux above the high end
// of the flux range the fit covers. A constant `searched` does not name is
// left out.
std::vector<UndeterminedConstant> undetermined_constants(const Fit& fit, std::span<const FitParam> searched);

// The fit as the page shows it, checked against `searched`, with the numbers
// of its sentences written as the page writes them in `units`.
FitDeterminacy fit_determinacy(const Fit& fit, std::span<const FitParam> searched, UnitSystem units);

// The sentence refusing to send the fit to Ombrant as a calibration, with the
// values in SI as the program's own sentences write them (the page shows them
// in the chosen units); none when the firings determined every constant.
// Refused as well: a fit whose constants are not the ones `searched` names,
// and a fit that does not say its peak erosive ratio.
std::optional<std::string> undetermined_calibration_refusal(const Fit& fit, std::span<const FitParam> searched);

// The `determinacy` member of a fit's answer.
OrderedJson write_fit_determinacy(const FitDeterminacy& determinacy);

}  // namespace ketterly
