/*
 * Lower-cases UTF-8 text one character at a time and compares the results as bytes. ASCII is
 * handled directly, while other characters are decoded, mapped through a fixed locale and encoded
 * again by append_utf8. The process's own locale setting therefore does not affect the order.
 */
#include "support/name_order.hpp"

#include <locale.h>
#include <wctype.h>

namespace ketterly {

namespace {

// The C.UTF-8 locale's case tables, made once and never changed.
locale_t utf8_locale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return loc;
}

// Encodes one code point in one to four bytes. For U+00E9, 0xE9 >> 6 is 3 and gives 0xC3, and the
// low six bits, 0x29, give 0xA9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string lower_case_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    mbstate_t state{};
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
            ++i;
            continue;
        }
        wchar_t wc = 0;
        // mbrtowc takes its encoding from the thread's current locale, so that is switched for the
        // call and must be put back on both ways out.
        locale_t old = uselocale(utf8_locale());
        size_t n = mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
            uselocale(old);
            // A failed or incomplete decode leaves the state unusable for the next call. Moving on
            // by a single byte lets decoding pick up again at the next valid character.
            state = mbstate_t{};
            out += text[i];
            ++i;
            continue;
        }
        wint_t lower = towlower_l(static_cast<wint_t>(wc), utf8_locale());
        uselocale(old);
        append_utf8(out, static_cast<char32_t>(lower));
        i += n;
    }
    return out;
}

// Names that differ only in case compare as equal, so neither sorts before the other. Both texts
// are lower-cased anew on each call.
bool case_blind_less(std::string_view a, std::string_view b) { return lower_case_text(a) < lower_case_text(b); }

}  // namespace ketterly
