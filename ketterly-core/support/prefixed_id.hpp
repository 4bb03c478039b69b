#pragma once
// The form shared by the ids Ketterly and its family give their records.
#include <string_view>

namespace ketterly {

// A four-byte prefix such as "ktd_" and 24 lower-case hexadecimal digits
// (0-9, a-f): 28 bytes in all.
inline bool is_prefixed_hex_id(std::string_view text, std::string_view prefix) {
    if (text.size() != 28 || !text.starts_with(prefix)) return false;
    for (char c : text.substr(4))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace ketterly
