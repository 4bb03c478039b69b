#pragma once
// The check of a motor design against the interface of the case it is to be
// built into: does the widest grain fit the bore, the stack the space between
// the closures, the throat the nozzle carrier, the peak pressure the rating.
// One pure computation on what the page holds; it reads no file and runs no
// simulation.
#include <optional>
#include <string>
#include <vector>

#include "case_link/case_design.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// The peak of an erosive prediction as the page holds it.
struct ErosivePeak {
    double peak = 0.0;  // Pa absolute
    std::string method;
    bool remembered = false;  // the design's remembered run, not a live prediction
    std::optional<double> throat_d_end;  // m

    friend bool operator==(const ErosivePeak&, const ErosivePeak&) = default;
};

struct CaseFinding {
    std::string level;  // "problem" or "note"
    std::string code;
    std::optional<double> have;     // SI, the motor's value
    std::optional<double> allowed;  // SI, the case's limit
    std::string text;
    std::optional<std::string> source;  // "standard" or "erosive"
    std::optional<std::string> method;
};

struct CaseCheck {
    std::vector<CaseFinding> findings;
    std::optional<double> peak_gauge;  // Pa
    std::optional<std::string> peak_source;
    std::optional<std::string> peak_method;
    bool peak_remembered = false;
    std::optional<double> throat_d;  // m, at burnout; present when the throat is known
};

struct CaseCheckInputs {
    std::vector<std::string> unread;     // case-file fields that could not be read
    std::optional<double> peak_pressure;  // Pa absolute, standard simulation
    std::optional<ErosivePeak> erosive;
    std::optional<double> throat_d;      // m, as the simulation sized it
    std::optional<double> throat_d_end;  // m, at burnout of the standard simulation
};

CaseCheck check_case_findings(const Motor& motor, const Interface& interface, const CaseCheckInputs& inputs);

// An object {peak, method, remembered, throat_d_end} or the array of the same
// in that order (the last two may be left out).
Result<ErosivePeak> read_erosive_peak(const Json& value);

// The page's answer: findings, then the peak and the end throat; numbers
// that are absent or not finite as null.
std::string write_case_check(const CaseCheck& check);

// "38.1 mm": a length in millimetres with one decimal.
std::string length_text(double metres);
// "7.00": a pressure in megapascals with two decimals.
std::string pressure_number(double pascals);

}  // namespace ketterly
