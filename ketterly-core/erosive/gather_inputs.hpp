#pragma once
// Gathering the inputs of the erosive-burning methods from a propellant and a
// design's erosive run inputs, each with where it came from. One gathering
// serves every method: readiness judges each method against it, and the
// prediction computes with its ModelInputs.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "erosive/model_inputs.hpp"
#include "design/run_in.hpp"
#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "propellant/propellant_class.hpp"

namespace ketterly {

// Where a gathered value came from. `default_` is the system's own choice.
enum class ValueOrigin { recorded, entered, default_, measured_at_firing };

struct InputValue {
    std::optional<double> value;  // SI; absent only for `particles`
    std::optional<std::string> note;
    ValueOrigin origin = ValueOrigin::recorded;
    ProvenanceKind provenance = ProvenanceKind::estimated;  // never unknown

    bool operator==(const InputValue&) const = default;
};

struct ErosiveCalibrationSummary {
    std::vector<std::string> test_ids;
    std::string window;
    std::string date;
    std::string app_version;
    double residual = 0.0;
    bool exhausted = false;

    bool operator==(const ErosiveCalibrationSummary&) const = default;
};

struct ErosiveValidationSummary {
    std::string test_id;
    double predicted_peak_Pa = 0.0;  // NaN where the test leaves it out
    double measured_peak_Pa = 0.0;
    double peak_error_pc = 0.0;
    bool pass = false;

    bool operator==(const ErosiveValidationSummary&) const = default;
};

// What readiness keeps of the propellant's erosive set for one method.
struct ErosiveSetSummary {
    ParamValues params;                                    // finite numbers and texts
    ProvenanceKind provenance = ProvenanceKind::fictitious;  // an unknown one counts as fictitious
    std::optional<ErosiveCalibrationSummary> calibration;
    std::vector<ErosiveValidationSummary> validation;
    // How many sets of the propellant carry this method code; only the first
    // is summarised, the one the prediction uses too.
    std::size_t sets_with_code = 1;

    bool operator==(const ErosiveSetSummary&) const = default;
};

struct SuppliedInputs {
    std::optional<BurnLawBasis> basis;
    std::string propellant_key;  // the id when there is one, else the name
    std::string propellant_name;
    std::optional<std::string> notice;
    std::map<std::string, InputValue, std::less<>> recorded;
    std::map<std::string, ErosiveSetSummary, std::less<>> erosive_sets;  // by method code
    std::map<std::string, InputValue, std::less<>> entered;
    PropellantClass propellant_class = PropellantClass::unknown;
};

struct RunConditions {
    InputValue T_initial;  // always with a value
    InputValue P;          // ambient pressure
};

struct GatheredInputs {
    ModelInputs inputs;
    SuppliedInputs supplied;
    RunConditions run;
};

// Standard sea-level pressure, the ambient pressure when no design gives one.
inline constexpr double standard_ambient_pressure = 101325.0;  // Pa

// Never fails: a missing or unusable value is simply not gathered.
// `ambient_pressure` is the design's own, when there is a design.
GatheredInputs gather_method_inputs(const Propellant& propellant, const std::optional<RunIn>& erosive_inputs,
                                    std::optional<double> ambient_pressure = std::nullopt);

// The input of that key: an entered one first, then a recorded one; an entry
// whose value is present but not finite counts as missing.
const InputValue* lookup(const SuppliedInputs& supplied, std::string_view key);

// The grain temperature used when the run states none: the burn law's
// conditioning temperature when usable, else 298.15 K room temperature.
InputValue default_initial_temperature(const std::optional<BurnLawBasis>& basis);

// The record as a JSON value; every member present, members in name order.
Json erosive_inputs_to_value(const RunIn& erosive_inputs);

}  // namespace ketterly
