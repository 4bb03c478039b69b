#pragma once
// The review block of a research result: the evidence it rests on, the range
// of conditions it was validated for, and who reviewed it and when.
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// One piece of evidence behind a research result.
struct Evidence {
    std::string description;
    std::string reference;  // where the evidence is published or kept; may be empty

    bool operator==(const Evidence&) const = default;
};

// The range of conditions a research result was validated for. An absent
// bound states nothing about that side of the range.
struct Applicability {
    std::optional<double> min_pressure;   // Pa
    std::optional<double> max_pressure;   // Pa
    std::optional<double> max_mass_flux;  // kg/(m²·s)
    std::string notes;

    bool operator==(const Applicability&) const = default;
};

// The review block (`validation` member of a research result).
struct Validation {
    std::vector<Evidence> evidence;
    Applicability applicability;
    std::string reviewed_by;
    std::string reviewed_on;  // free text, never parsed

    bool operator==(const Validation&) const = default;
};

// Readers (one for file contents and command arguments alike). Unknown keys are
// skipped and not kept: research results come from outside producers.

// The `validation` member of a research result: null gives none.
Result<std::optional<Validation>> read_review(const Json& v);
// The `applicability` member of a review block: null is refused.
Result<Applicability> read_applicability_value(const Json& v);
// The `evidence` member of a review block: a list of entries.
Result<std::vector<Evidence>> read_evidence_value(const Json& v);

// Writers: every member always, bounds null when absent.
OrderedJson write_validation(const Validation& validation);
OrderedJson write_applicability(const Applicability& applicability);

}  // namespace ketterly
