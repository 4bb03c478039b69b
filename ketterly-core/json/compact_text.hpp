#pragma once
// Building compact JSON text directly, for the large answers (simulations and
// predictions) whose thousands of numbers would be slow to pass through a tree.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "json/write.hpp"

namespace ketterly {

// Starts a member of an object being written: a comma unless it is the first.
inline void open_field(std::string& out, std::string_view name) {
    if (!out.empty() && out.back() != '{') out += ',';
    append_json_string(out, name);
    out += ':';
}

inline void append_number_field(std::string& out, std::string_view name, double value) {
    open_field(out, name);
    append_json_number(out, value);
}

// `"name":[...]` with each element appended by `element`.
template <class T, class F>
void append_list_field(std::string& out, std::string_view name, const std::vector<T>& items, F element) {
    open_field(out, name);
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        element(out, items[i]);
    }
    out += ']';
}

// Compact text gathered in a buffer on the stack and handed to the string a
// few thousand bytes at a time: the large answers are made of many small
// pieces, and each append to a string costs a capacity check and a copy of
// its own. Writers put text at `end` after asking for room.
struct TextChunks {
    // The buffer is left unset: only what is written to it is handed on.
    explicit TextChunks(std::string& into) : out(into) {}

    std::string& out;
    char buffer[8192];
    char* end = buffer;
};

// The largest room a writer asks for at once.
inline constexpr size_t kMaxTextRoom = 1024;

// Hands the gathered text on to the string.
inline void hand_on(TextChunks& text) {
    text.out.append(text.buffer, static_cast<size_t>(text.end - text.buffer));
    text.end = text.buffer;
}

// Where the next `size` bytes (at most kMaxTextRoom) go.
inline char* room(TextChunks& text, size_t size) {
    if (static_cast<size_t>(text.buffer + sizeof text.buffer - text.end) < size) hand_on(text);
    return text.end;
}

// One character.
inline void put_char(TextChunks& text, char c) {
    *room(text, 1) = c;
    ++text.end;
}

// The elements of a list, without its brackets: each written by `write`,
// commas between them.
template <class T, class Write>
void write_elements(TextChunks& text, const std::vector<T>& items, Write write) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) put_char(text, ',');
        write(text, items[i]);
    }
}

// A piece of text known when compiling, without its closing zero.
template <size_t N>
char* put(char* p, const char (&piece)[N]) {
    std::memcpy(p, piece, N - 1);
    return p + (N - 1);
}

}  // namespace ketterly
