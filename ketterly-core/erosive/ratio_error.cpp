#include "erosive/ratio_error.hpp"

namespace ketterly {

std::string ratio_error_text(const RatioError& error) {
    if (const auto* missing = std::get_if<RatioMissing>(&error)) {
        std::string out = "not recorded: ";
        for (size_t i = 0; i < missing->keys.size(); ++i) {
            if (i > 0) out += ", ";
            out += missing->keys[i];
        }
        return out;
    }
    if (const auto* invalid = std::get_if<RatioInvalid>(&error)) return invalid->message;
    return std::get<RatioNotSettled>(error).message;
}

}  // namespace ketterly
