#pragma once
// The failure of an erosive method's ratio at one station.
#include <string>
#include <variant>
#include <vector>

#include "erosive/method_descriptor.hpp"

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

// The same for a user: missing inputs by the names the method gives them,
// "its threshold mass flux (G_th) and slope above the threshold (k_G) are not
// recorded"; a key the method does not describe stays as it is.
std::string ratio_error_words(const RatioError& error, const MethodDescriptor& method);

}  // namespace ketterly
