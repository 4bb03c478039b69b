#pragma once
// The sensitivity study: how far a design's predicted performance moves when
// its throat, burn rate, density and c* efficiency move a little.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ballistics/run_motor.hpp"
#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "studies/erosive_spec.hpp"
#include "studies/point_evaluation.hpp"
#include "support/result.hpp"

namespace ketterly {

struct SensitivityRequest {
    Motor motor;
    double throat_delta = 0.000127;  // m; only its magnitude is used
    double rate_delta = 0.05;        // fraction of the burn-rate coefficient
    std::optional<ErosiveSpec> erosive;
};

Result<SensitivityRequest> read_sensitivity_request(const Json& v);

// The design with its throat fixed at `throat`, the one its run sized: the
// one throat every case of the study flies.
Motor holding_the_throat(const Motor& motor, const SizedThroat& throat);

// One change made to a copy of the design.
struct SensitivityCase {
    std::string name;
    std::function<void(Motor&)> change;
};

// The six cases, in their fixed order: throat_up, throat_down, rate_up,
// rate_down, density_down, cstar_down.
std::vector<SensitivityCase> sensitivity_cases(double throat_delta, double rate_delta);

struct SensitivityRow {
    std::string case_name;
    std::optional<SimSummary> summary;  // standard model
    std::optional<SimSummary> erosive;
    std::optional<std::string> error;   // why there is no standard summary
};

// The changed copy validated and evaluated on `map` (the base design's: no
// case changes the grains), on the standard model and, given a spec, with
// erosion. `base` is the design with its throat already held.
SensitivityRow evaluate_sensitivity_case(const Motor& base, const BurnMap& map, const ErosiveSpec* spec,
                                         const SensitivityCase& c, const ErosiveRunner& erosive);

struct SensitivityResult {
    SimSummary base;
    std::optional<SimSummary> base_erosive;
    std::vector<SensitivityRow> rows;
};

// Fails when the design does not validate, the erosive spec does not
// resolve, the unchanged design cannot be evaluated, or, given a spec, not one
// design of the study could be evaluated with erosion (with the unchanged
// design's sentence). Never reads a cancel
// token: the study is small and always runs to its end.
Result<SensitivityResult> study_sensitivity(const SensitivityRequest& request, const ErosiveRunner& erosive);

// {"case","summary","erosive"?,"error"?}
OrderedJson write_sensitivity_row(const SensitivityRow& row);
// {"base","base_erosive"?,"rows"}
OrderedJson write_sensitivity_result(const SensitivityResult& result);

}  // namespace ketterly
