#pragma once
// The failure of an erosive method's ratio at one station.
#include <string>
#include <variant>
#include <vector>

namespace ketterly {

struct RatioMissing {
    std::vector<std::string> keys;  // in the order the method looked for them
};
struct RatioInvalid {
    std::string message;
};
struct RatioNotSettled {
    std::string message;  // an iterative solve for the burn rate ran out of steps
};

using RatioError = std::variant<RatioMissing, RatioInvalid, RatioNotSettled>;

// "not recorded: cp_gas, mu_gas" for missing inputs; the message otherwise.
std::string ratio_error_text(const RatioError& error);

}  // namespace ketterly
