#pragma once
// Where a parsed text's values stand. The parsed value has lost the text's
// order and positions; a reader that points at a fault in the text skims the
// text again for them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ketterly {

struct TextPlace;

struct PlacedMember {
    std::string key;     // the key, or the index of an array element
    size_t key_end = 0;  // one past the key's closing quote (the value's start in an array)
    std::vector<TextPlace> value;  // exactly one
};

// A value's first and one-past-last byte, and the members of a list or object
// in text order, as deep as they were noted.
struct TextPlace {
    size_t begin = 0;
    size_t end = 0;
    std::vector<PlacedMember> members;
};

// The place of the one value of `text`, a text the parser has accepted. Members
// are noted down to `depth` levels, at most 256 per container, so a hostile
// text costs no more than its parse did.
TextPlace place_text(std::string_view text, int depth);

}  // namespace ketterly
