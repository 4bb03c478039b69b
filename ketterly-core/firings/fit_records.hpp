#pragma once
// The results of fitting an erosive method's constants to firings and of
// validating a method against them: plain records as the fitting and
// validation runs hand them on (read and written in fit_json.hpp and
// validation_report_json.hpp).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "firings/basis.hpp"
#include "propellant/propellant.hpp"

namespace ketterly {

using NumberPair = std::pair<double, double>;  // low, high or start, end

struct TestFit {
    std::string id;
    double rms_rel = 0.0;
    uint64_t samples = 0;

    bool operator==(const TestFit&) const = default;
};

struct Fit {
    std::string method;
    std::string method_version;
    std::map<std::string, double> params;  // the fitted constants
    double rms_rel = 0.0;
    std::vector<TestFit> per_test;
    std::vector<std::string> tests;  // trace ids, in fitting order
    uint64_t evaluations = 0;
    bool exhausted = false;
    NumberPair valid_g{};     // kg/(m2 s)
    NumberPair valid_p_pa{};  // Pa
    ProvenanceKind provenance = ProvenanceKind::unknown;
    std::map<std::string, std::string> units;
    std::vector<std::string> notes;
    std::map<std::string, double> held;  // constants held fixed
    std::map<std::string, std::string> settings;
    std::string window;
    std::string metric;
    std::optional<Basis> basis;
    std::optional<std::string> basis_missing;
    // The fitted constants that ended on an edge of their search range, by
    // name: "lower" or "upper". Such a value is a limit of the search, not a fit.
    std::map<std::string, std::string> at_bound;
    // The largest erosive ratio (burn rate over the propellant's own) the
    // fitted constants predict anywhere along the core of any fitted firing,
    // never below 1; none in a fit that does not say.
    std::optional<double> peak_eps;

    bool operator==(const Fit&) const = default;
};

struct TestValidation {
    std::string test_id;
    double predicted_peak_pa = 0.0;
    double measured_peak_pa = 0.0;
    double peak_error_pc = 0.0;
    double predicted_integral_pa_s = 0.0;
    double measured_integral_pa_s = 0.0;
    double integral_error_pc = 0.0;
    NumberPair window_s{};
    uint64_t samples = 0;
    bool pass = false;

    bool operator==(const TestValidation&) const = default;
};

struct ValidationReport {
    std::string method;
    std::string method_version;
    double tolerance_pc = 0.0;
    std::vector<TestValidation> per_test;
    bool validated = false;
    double worst_error_pc = 0.0;
    ProvenanceKind provenance = ProvenanceKind::unknown;
    std::vector<std::string> cautions;
    std::map<std::string, double> params_used;
    std::map<std::string, std::string> settings_used;
    std::string window;
    std::optional<Basis> basis;
    std::optional<std::string> basis_missing;

    bool operator==(const ValidationReport&) const = default;
};

}  // namespace ketterly
