#pragma once
// What a command hands back to the page, and the payload it reads its
// arguments from: the types every subsystem's handlers share with the router.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

using Bytes = std::vector<std::uint8_t>;

// The argument payload of a request: a JSON object (keys a command does not
// read are ignored), or raw bytes when the shell's IPC carried bytes.
using CommandPayload = std::variant<Json, Bytes>;

// JSON already written compactly (a domain body's own answer text): the shells
// send it as it stands, so a large answer is never read and written again.
struct JsonText {
    std::string text;
};

// The one answer of a request: a JSON value written in its record's own member
// order, JSON text already written, raw bytes (burn_field alone), or a failure
// sentence.
struct CommandAnswer {
    std::variant<OrderedJson, Bytes, Error, JsonText> content;

    static CommandAnswer value(OrderedJson v) { return {std::move(v)}; }
    static CommandAnswer written(std::string compact_json) { return {JsonText{std::move(compact_json)}}; }
    static CommandAnswer bytes(Bytes b) { return {std::move(b)}; }
    static CommandAnswer error(std::string message) { return {Error{std::move(message)}}; }
    // A body's compact JSON text, sent as it stands, or its failure.
    static CommandAnswer compact(Result<std::string> text) {
        if (!text) return error(text.error());
        return written(std::move(*text));
    }

    bool ok() const { return content.index() != 2; }
    bool is_bytes() const { return content.index() == 1; }
    // The value of an answer built from a JSON value; null for written text.
    const OrderedJson* json() const { return std::get_if<0>(&content); }
    const Bytes* raw() const { return std::get_if<1>(&content); }
    // The failure sentence; empty for a success.
    std::string error_text() const;
    // The compact JSON text the page receives for a JSON answer (written text
    // as it stands, moved out); empty for bytes and failures.
    std::string take_json_text();
};

// A failure as the page receives it: the message as a JSON string, nothing more.
Json sync_error_from_text(std::string_view message);

// The answer of a command whose work is not in this version yet.
std::string not_available_text(std::string_view name);

}  // namespace ketterly
