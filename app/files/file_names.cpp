/*
 * Turns free text into usable file names and tells whether two paths lead to the same file. The
 * text functions walk UTF-8 one character at a time through decode_at, so a character of several
 * bytes is kept, dropped or replaced as a whole. Bytes that are not valid UTF-8 pass through
 * unchanged, because the value they decode to matches none of the character tests. Names are
 * trimmed before replacing, which decides whether a control character at an end vanishes or
 * becomes "_".
 */
#include "files/file_names.hpp"

#include "support/text.hpp"

namespace ketterly {

namespace {

// Decodes the UTF-8 sequence at `i`; invalid bytes come back as themselves
// (one byte long, code point above U+10FFFF so nothing matches them).
char32_t decode_at(std::string_view s, size_t i, size_t& length) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The bounds test comes first, so a sequence cut off at the end of the text is never read
    // past; its lead byte then counts as a stray byte.
    auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (b < 0x80) {
        length = 1;
        return b;
    }
    // The lead bytes C0 and C1 could only spell ASCII in two bytes, so they are left to the stray
    // case: C0 AF does not become "/". A valid pair such as C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(1)) {
        length = 2;
        return (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    }
    if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        length = 3;
        return (char32_t(b & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
               (static_cast<unsigned char>(s[i + 2]) & 0x3F);
    }
    if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        length = 4;
        return (char32_t(b & 0x07) << 18) | (char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 12) |
               (char32_t(static_cast<unsigned char>(s[i + 2]) & 0x3F) << 6) |
               (static_cast<unsigned char>(s[i + 3]) & 0x3F);
    }
    length = 1;
    return 0x110000;
}

// One replaced character gives one "_", however many bytes it had: U+0085, stored as C2 85,
// becomes a single "_".
template <class Replace>
std::string replace_chars(std::string_view text, Replace replace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        char32_t c = decode_at(text, i, length);
        if (replace(c))
            out += '_';
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace

bool is_reserved_file_char(char32_t c) {
    switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return true;
        default:
            return false;
    }
}

bool is_format_char(char32_t c) {
    // The Cf ranges of Unicode 15.
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    };
    // The ranges include both ends. U+200D, which joins emoji, lies in 200B to 200F and so counts
    // as a format character.
    for (const auto& [lo, hi] : ranges)
        if (c >= lo && c <= hi) return true;
    return false;
}

std::string without_format_chars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool after_stray_byte = false;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t c = decode_at(text, i, length);
        // For example, the bytes C3, U+200B, A9 come out as C3, "_", A9. Without the "_", C3 A9
        // would read as "é".
        if (!is_format_char(c))
            out.append(text.substr(i, length));
        else if (after_stray_byte)
            out += '_';  // dropped, it would join the stray byte to what follows into a new character
        after_stray_byte = c == 0x110000;
        i += length;
    }
    return out;
}

// Texts that are blank after trimming are left out, so the result can be shorter than the input
// and positions need not correspond.
std::vector<std::string> sanitize_file_name(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const auto& text : texts) {
        std::string_view trimmed = trim_unicode_space(text);
        if (trimmed.empty()) continue;
        out.push_back(replace_chars(trimmed, [](char32_t c) { return is_reserved_file_char(c) || is_control(c); }));
    }
    return out;
}

std::string dialog_file_stem(std::string_view name, std::string_view default_word) {
    // Trimmed first, so a tab or line feed at either end goes rather than
    // turning into "_"; control characters inside make no file name either.
    std::string_view trimmed = trim_unicode_space(name);
    // The default word is returned as it is, without any replacing.
    if (trimmed.empty()) return std::string(default_word);
    return replace_chars(trimmed, [](char32_t c) { return is_reserved_file_char(c) || is_control(c); });
}

// canonical resolves links and dots but needs both files to exist. If either fails, the paths are
// compared as written: "d/./x" and "d/x" are the same file while x exists, and different once it
// is gone.
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ea, eb;
    auto ca = std::filesystem::canonical(a, ea);
    auto cb = std::filesystem::canonical(b, eb);
    if (!ea && !eb) return ca == cb;
    return a.native() == b.native();
}

}  // namespace ketterly
