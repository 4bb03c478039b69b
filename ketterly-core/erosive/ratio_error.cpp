#include "erosive/ratio_error.hpp"

#include "support/text.hpp"

namespace ketterly {

namespace {

// "Threshold mass flux, below which there is no erosion" as "threshold mass
// flux (G_th)": the name up to its first comma, in a sentence, with the symbol.
std::string input_name(std::string_view key, const MethodDescriptor& method) {
    for (const MethodVariable& v : method.variables) {
        if (v.symbol != key) continue;
        std::string name(v.name.substr(0, v.name.find(',')));
        if (name.size() > 1 && name[0] >= 'A' && name[0] <= 'Z' && !(name[1] >= 'A' && name[1] <= 'Z'))
            name[0] = static_cast<char>(name[0] - 'A' + 'a');
        return name + " (" + std::string(key) + ")";
    }
    return std::string(key);
}

}  // namespace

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

std::string ratio_error_words(const RatioError& error, const MethodDescriptor& method) {
    const auto* missing = std::get_if<RatioMissing>(&error);
    if (!missing) return ratio_error_text(error);
    std::vector<std::string> names;
    for (const std::string& key : missing->keys) names.push_back(input_name(key, method));
    return "its " + english_list(names) + (names.size() == 1 ? " is" : " are") + " not recorded";
}

}  // namespace ketterly
