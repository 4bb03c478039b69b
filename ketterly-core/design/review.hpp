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

// The `validation` member of a research result (its null is none, read by
// the result's declaration); its `applicability` member, where null is refused;
// one entry of its `evidence` list.
Result<Validation> read_validation(const Json& v);
Result<Applicability> read_applicability(const Json& v);
Result<Evidence> read_evidence(const Json& v);

// Writers: every member always, bounds null when absent.
OrderedJson write_validation(const Validation& validation);
OrderedJson write_applicability(const Applicability& applicability);
OrderedJson write_evidence(const Evidence& evidence);

}  // namespace ketterly
