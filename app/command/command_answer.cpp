/*
 * Turns an answer's content into the text the page gets, and words two fixed replies.
 */
#include "command/command_answer.hpp"

#include "json/write.hpp"

namespace ketterly {

std::string CommandAnswer::error_text() const {
    if (auto* e = std::get_if<Error>(&content)) return e->message;
    return {};
}

// Written text is moved out, so take it once; a JSON value is serialised on each call and stays in
// the answer.
std::string CommandAnswer::take_json_text() {
    if (auto* written = std::get_if<JsonText>(&content)) return std::move(written->text);
    if (auto* value = std::get_if<OrderedJson>(&content)) return to_compact(*value);
    return {};
}

Json sync_error_from_text(std::string_view message) { return Json(std::string(message)); }

std::string not_available_text(std::string_view name) {
    return "The command " + std::string(name) +
           " is not available in this version of Ketterly yet; its work comes with a later version.";
}

}  // namespace ketterly
