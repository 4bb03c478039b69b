#pragma once
// What changed between two revisions of a propellant, line by line in plain
// English, each line marked with whether it changes what Ketterly computes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "propellant/propellant.hpp"

namespace ketterly {

struct ChangeLine {
    std::string text;
    bool matters = false;  // the change affects what is computed from the propellant

    bool operator==(const ChangeLine&) const = default;
};

// The label of a property key as the erosive field registry gives it; none
// for keys the registry does not know. The registry lives outside this
// library, so the caller hands its lookup in.
using FieldLabelLookup = std::function<std::optional<std::string>(std::string_view key)>;

// Four significant digits: fixed point from 0.001 up to a million (trailing
// zeros dropped), exponent form otherwise ("2.000e-4", "3.500e6").
std::string format_diff_number(double x);

// "Label: before → after unit", or none when the two agree within 1e-9.
std::optional<std::string> number_change_line(std::string_view label, double before, double after,
                                              std::string_view unit);

// The burn-rate law as the user knows it: the law in force while it gives the
// first range, else the first range at 1 MPa; "none" without either.
std::string burn_law_summary(const Propellant& propellant);

// The changes from `before` to `after` (id, revision, source, notice and the
// edit mark are not compared). Property keys are labelled by `field_label`
// when it knows them, else by the key with "_" read as a blank.
std::vector<ChangeLine> diff_propellants(const Propellant& before, const Propellant& after,
                                         const FieldLabelLookup& field_label = {});

}  // namespace ketterly
