#pragma once
// What asks for an erosive prediction: the method, its parameter overrides and
// the design's run conditions. The same record travels with an erosive thrust
// curve (the `erosive` member of exports and flight hand-offs).
#include <optional>
#include <string>

#include "design/run_in.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

struct Live {
    std::string method;
    std::optional<Json> overrides;  // parameter name to value, passed on unchanged
    std::optional<RunIn> run;

    bool operator==(const Live&) const = default;
};

// An object by key (other keys ignored), or an array [method, overrides, run]
// whose missing trailing elements count as none. Null members are none.
Result<Live> read_live(const Json& v);
OrderedJson write_live(const Live& live);

}  // namespace ketterly
