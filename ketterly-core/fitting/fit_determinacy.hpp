#pragma once
// Whether the firings behind a fit pinned its constants down. A constant that
// stopped on an edge of its search range, or a threshold mass flux above every
// flux the firings reached, is where the search ended rather than a value the
// firings show, so such a fit is no calibration to hand on.
#include <optional>
#include <string>
#include <vector>

#include "firings/fit_records.hpp"

namespace ketterly {

struct UndeterminedConstant {
    std::string name;
    double value = 0.0;
    std::string unit;   // the fit's unit text, "-" or empty for none
    std::string where;  // "lower" or "upper" (an edge of its search), or "above_flux"
};

// The fitted constants the firings did not determine, in the fit's order of
// names: each one on an edge of its search range, then each mass flux above
// the high end of the flux range the fit covers.
std::vector<UndeterminedConstant> undetermined_constants(const Fit& fit);

// The sentence refusing to send the fit to Ombrant as a calibration, naming
// each undetermined constant by its key with its value in SI; none when the
// firings determined every constant.
std::optional<std::string> undetermined_calibration_refusal(const Fit& fit);

}  // namespace ketterly
