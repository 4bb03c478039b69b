#pragma once
// The review block of a research result: the evidence it rests on, the range
// of conditions it was validated for, and who reviewed it and when.
#include <optional>
#include <string>
#include <vector>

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

}  // namespace ketterly
