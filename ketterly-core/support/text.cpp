/*
 * Scans text by byte offset, decoding UTF-8 by hand and without any locale. Trimming and splitting
 * share one test for white space and return views into the caller's text, which must outlive them.
 * Checking, repairing and excerpting share a strict decoder that reports 0 for a malformed
 * sequence, and each caller decides what to do with that byte. The remaining helpers build new
 * strings for sentences and links.
 */
#include "support/text.hpp"

#include <cstdint>
#include <cstdio>

namespace ketterly {
namespace {

bool is_space_code(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length in bytes of the white-space character starting at `i`, or 0. A
// sequence longer than its code point needs (C0 A0 for a space) is no
// character at all, so no white space either.
size_t space_at(std::string_view s, size_t i) {
    // Plain char may be signed, and bytes from 0x80 up would then turn negative and spoil the
    // comparisons below.
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c0 = b(i);
    if (c0 < 0x80) return is_space_code(c0) ? 1 : 0;
    if ((c0 & 0xE0) == 0xC0 && i + 1 < s.size() && (b(i + 1) & 0xC0) == 0x80) {
        // C2 A0 gives (0x02 << 6) | 0x20 = 0xA0, the no-break space, so the answer is 2.
        uint32_t c = (uint32_t(c0 & 0x1F) << 6) | (b(i + 1) & 0x3F);
        return c >= 0x80 && is_space_code(c) ? 2 : 0;
    }
    if ((c0 & 0xF0) == 0xE0 && i + 2 < s.size() && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80) {
        uint32_t c = (uint32_t(c0 & 0x0F) << 12) | (uint32_t(b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        // The lower bound rejects overlong forms: E0 82 A0 also decodes to 0xA0, but a code under
        // 0x800 does not need three bytes.
        return c >= 0x800 && is_space_code(c) ? 3 : 0;
    }
    // No white space lies above U+3000, which fits in three bytes, so four-byte characters end
    // here along with stray and cut-off bytes.
    return 0;
}

// Start of the UTF-8 character that ends at `end` (exclusive).
size_t char_start_before(std::string_view s, size_t end) {
    // Needs `end` above 0, or the subtraction wraps. In malformed text the result may not be a
    // true character start, so the caller checks it.
    size_t i = end - 1;
    size_t steps = 0;
    while (i > 0 && steps < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        --i;
        ++steps;
    }
    return i;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t n = space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t start = char_start_before(text, end);
        // The space must fill the bytes up to `end` exactly and may not reach back into what was
        // trimmed at the front. In C2 A0 A0 the front loop sets begin to 2; stepping back from the
        // last A0 lands on 0, so that stray byte stays.
        if (start < begin || space_at(text, start) != end - start) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_at_unicode_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        const size_t n = space_at(text, i);
        if (n == 0) {
            // One byte is enough: space_at never accepts a continuation byte as a start, so no
            // space is found inside a character.
            ++i;
            continue;
        }
        // Within a run of spaces `i` equals `start`, and this test keeps empty pieces out.
        if (i > start) pieces.push_back(text.substr(start, i - start));
        i += n;
        start = i;
    }
    if (i > start) pieces.push_back(text.substr(start, i - start));
    return pieces;
}

// `i` must be inside the text. `code` may hold a partial value when 0 is returned, so look at the
// length first.
std::size_t utf8_sequence_at(std::string_view s, std::size_t i, char32_t& code) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        code = b;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
        // A second byte below A0 would encode something under U+0800, which is overlong.
        if (b == 0xE0) low = 0xA0;
        // ED A0 would begin the surrogates at U+D800.
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
        // Below 90 the code would be under U+10000 and overlong; after F4, a second byte of 90
        // would already mean U+110000.
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3F);
    }
    return length;
}

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // ASCII, most of any text read, needs no decoding: a large trace file
        // is checked at close to the speed of reading it.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t n = utf8_sequence_at(text, i, code);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string well_formed_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence_at(text, i, code);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding resumes at the very next one: a cut-off E2 82
            // yields two replacement characters.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string text_excerpt(std::string_view text, std::size_t max_chars, std::string_view mark) {
    std::size_t end = 0;
    for (std::size_t chars = 0; end < text.size() && chars < max_chars; ++chars) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence_at(text, end, code);
        // A malformed byte counts as one character because the repair below turns it into exactly
        // one. The scan stops at max_chars, so a huge text costs no more than its excerpt.
        end += length == 0 ? 1 : length;
    }
    std::string out = well_formed_utf8(text.substr(0, end));
    if (end < text.size()) out += mark;
    return out;
}

std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

std::string fixed_decimals(double value, int decimals) {
    // A sign, 309 digits and the point leave room for 88 decimals before the closing NUL; snprintf
    // would cut a longer text short.
    char text[400];  // the widest double in %f with a few decimals is some 320 characters
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string with_full_stop(std::string text) {
    // An empty text becomes ".".
    if (!text.ends_with('.') && !text.ends_with('?') && !text.ends_with('!')) text += '.';
    return text;
}

std::string english_list(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before an item: with three items, the second gets ", " and the third
        // " and ".
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned so that c >> 4 stays within 0 to 15 as an index; é (C3 A9)
    // becomes "%C3%A9".
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace ketterly
