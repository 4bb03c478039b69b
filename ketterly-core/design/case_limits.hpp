#pragma once
// The limits that a linked motor case imposes on a design.
#include <optional>
#include <string>

#include "json/json.hpp"

namespace ketterly {

struct CaseLimits {
    std::string case_id;
    std::optional<double> own_max_pressure;  // Pa
    Json extra = Json::object();             // members kept from the source, written back

    friend bool operator==(const CaseLimits&, const CaseLimits&) = default;
};

}  // namespace ketterly
