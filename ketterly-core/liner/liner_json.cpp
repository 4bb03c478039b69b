/*
 * Appends one exposure to the caller's string as a single JSON object, passing the shared list
 * writer an element function for each array, one for plain numbers and one for times that may be
 * absent.
 */
#include "liner/liner_json.hpp"

#include "json/compact_text.hpp"

namespace ketterly {

namespace {

void append_number(std::string& out, double value) { append_json_number(out, value); }

// Writes null instead of dropping the entry, so index i means the same station in each list.
void append_optional_number(std::string& out, const std::optional<double>& value) {
    if (value)
        append_json_number(out, *value);
    else
        out += "null";
}

}  // namespace

void append_liner_exposure(std::string& out, const LinerExposure& liner) {
    out += '{';
    append_list_field(out, "z", liner.z, append_number);
    append_list_field(out, "r_case", liner.r_case, append_number);
    append_list_field(out, "touch_web", liner.touch_web, append_number);
    append_list_field(out, "exposed_at", liner.exposed_at, append_optional_number);
    append_number_field(out, "burn_end", liner.burn_end);
    append_list_field(out, "end_exposed_at", liner.end_exposed_at, append_optional_number);
    out += '}';
}

}  // namespace ketterly
