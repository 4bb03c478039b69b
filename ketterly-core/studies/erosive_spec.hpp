#pragma once
// The erosive model choice of a design study: which erosive method the
// study's evaluations run, with its parameter values and run inputs.
#include <optional>
#include <string>

#include "design/run_in.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

struct ErosiveSpec {
    std::string method;           // erosive method code, e.g. "M-TL"
    std::optional<Json> params;   // object of parameter values by name; {} is not none
    std::optional<RunIn> run;

    bool operator==(const ErosiveSpec&) const = default;
};

// The `erosive` member of a study request: null gives none. The method code
// is not checked against the known methods here; the study does that.
Result<std::optional<ErosiveSpec>> read_erosive_spec_arg(const Json& v);

}  // namespace ketterly
