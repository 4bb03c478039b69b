/*
 * Turns JSON text into a Json value by recursive descent, stopping at the first fault and wording
 * it with its line and column. The parse_json functions strip leading byte-order marks and give
 * the rest to a fresh Parser, whose run reads one value and then insists that the text is over.
 * The parse functions share a cursor, pos_, that only moves forward, and an error text, error_,
 * that is set whenever one of them returns false. Lists and objects go back through parse_value
 * with a depth one greater, which bounds the recursion.
 */
#include "json/parse.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ketterly {
namespace {

// The parser's faults in a reader's words; each caller says what the text is
// ("This is not a Ketterly design file: …").
constexpr const char* kEnds = "it ends before its JSON does";
constexpr const char* kNoValue = "it has something other than a value where a value should be";
constexpr const char* kNumberForm = "it has a number in a form JSON does not allow";
constexpr const char* kNumberSize = "it has a number too large to hold";
constexpr const char* kEscape = "a text has an escape with \\ that JSON does not know";
constexpr const char* kBadCharacter = "a text has a \\u escape that names no character";
constexpr const char* kCommaAlone = "a comma is followed by no value";

// With a limit of 128 the text says 127, the deepest level parse_list and parse_object still
// accept.
std::string too_deep() {
    return "its lists and objects are nested more than " + std::to_string(max_json_depth - 1) + " deep";
}

// Good for one run, as pos_, error_ and path_ are not reset. It holds a view of the text and a
// pointer to the caller's list, so both must outlive it. Apart from parse_value, which skips white
// space first, the parse functions expect pos_ on the first byte of their piece, and on success
// they leave it just past the last.
class Parser {
public:
    Parser(std::string_view text, std::vector<std::string>* repeated, RepeatsNoted where = RepeatsNoted::everywhere)
        : text_(text), repeated_(repeated), path_kept_(repeated && where == RepeatsNoted::everywhere) {}

    // The root value has depth 0, so an outermost list or object is at depth 1.
    Result<Json> run() {
        Json value;
        if (!parse_value(value, 0)) return fail(error_);
        skip_ws();
        if (pos_ < text_.size()) return fault("it goes on after its JSON has ended");
        return value;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    std::string error_;
    // When noting repeated keys: where they are, and, when they are noted
    // everywhere, the path to the value being parsed as JSON pointer segments.
    std::vector<std::string>* repeated_ = nullptr;
    // False without a list to note in, so a plain parse builds no segments.
    bool path_kept_ = false;
    // One unescaped segment, a decimal index or a key, for each list or object around the value
    // being read.
    std::vector<std::string> path_;

    // Called once the repeated member's own segment is popped, so path_ names the enclosing object
    // and the key is added here. When only the outermost object is noted, path_ is empty and the
    // pointer is a single token such as "/unit".
    std::string pointer_to(std::string_view key) const {
        std::string out;
        for (const auto& segment : path_) out = pointer_within(out, segment);
        return pointer_within(out, key);
    }

    bool at_end() const { return pos_ >= text_.size(); }
    // Does no bounds check: at_end() must be false here.
    char peek() const { return text_[pos_]; }

    // Line and column of the byte at `at` (1-based column; 0 at the start of
    // an empty line, as when the text ends right after a line break).
    std::string where(size_t at) const { return json_text_position(text_, at); }

    Error fault(const std::string& what) { return fault_at(what, pos_); }
    // The text goes to error_ because the bool functions can pass up nothing but false; run
    // returns it from there.
    Error fault_at(const std::string& what, size_t at) {
        error_ = what + where(at);
        return Error{error_};
    }
    bool set_fault(const std::string& what) { fault(what); return false; }
    bool set_fault_at(const std::string& what, size_t at) { fault_at(what, at); return false; }

    void skip_ws() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') ++pos_; else break;
        }
    }

    // `depth` counts the lists and objects around this value.
    bool parse_value(Json& out, int depth) {
        skip_ws();
        if (at_end()) return set_fault(kEnds);
        char c = peek();
        switch (c) {
            case 'n': return parse_literal("null", out, Json(nullptr));
            case 't': return parse_literal("true", out, Json(true));
            case 'f': return parse_literal("false", out, Json(false));
            case '"': {
                std::string s;
                if (!parse_string(s)) return false;
                out = std::move(s);
                return true;
            }
            case '[': return parse_list(out, depth + 1);
            case '{': return parse_object(out, depth + 1);
            default:
                // A leading '+' or '.' starts no JSON number, so it falls through to the fault for
                // a missing value.
                if (c == '-' || (c >= '0' && c <= '9')) return parse_number(out);
                return set_fault(kNoValue);
        }
    }

    // Compares byte by byte so that a cut-off "tru" is told apart from a wrong word such as
    // "trap". What follows the word is left to the caller: in "[nullx]" the list finds no comma.
    bool parse_literal(std::string_view word, Json& out, Json value) {
        for (size_t i = 0; i < word.size(); ++i) {
            if (pos_ >= text_.size()) return set_fault(kEnds);
            if (text_[pos_] != word[i]) return set_fault("it has a word other than true, false or null");
            ++pos_;
        }
        out = std::move(value);
        return true;
    }

    bool parse_list(Json& out, int depth) {
        if (depth >= max_json_depth) return set_fault(too_deep());
        ++pos_;  // '['
        out = Json::array();
        skip_ws();
        if (at_end()) return set_fault(kEnds);
        if (peek() == ']') { ++pos_; return true; }
        for (;;) {
            Json element;
            // The element is not in the list yet, so the present size is its index.
            if (path_kept_) path_.push_back(std::to_string(out.size()));
            // A failure leaves its segment in path_, which is harmless because no function goes on
            // parsing after a false.
            if (!parse_value(element, depth)) return false;
            if (path_kept_) path_.pop_back();
            out.get_ref<Json::array_t&>().push_back(std::move(element));
            skip_ws();
            if (at_end()) return set_fault(kEnds);
            char c = peek();
            if (c == ']') { ++pos_; return true; }
            if (c != ',') return set_fault("a list lacks a comma or its closing ]");
            ++pos_;
            skip_ws();
            // Catches "[1,]" with its own wording; if the text ends here instead, parse_value
            // reports that.
            if (!at_end() && peek() == ']') return set_fault(kCommaAlone);
        }
    }

    bool parse_object(Json& out, int depth) {
        if (depth >= max_json_depth) return set_fault(too_deep());
        ++pos_;  // '{'
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        skip_ws();
        if (at_end()) return set_fault(kEnds);
        if (peek() == '}') { ++pos_; return true; }
        for (;;) {
            skip_ws();
            if (at_end()) return set_fault(kEnds);
            // A closing brace can stand here only after a comma, since "{}" has already returned
            // above.
            if (peek() != '"')
                return set_fault(peek() == '}' ? kCommaAlone : "an object has a name that is not in quotes");
            std::string key;
            if (!parse_string(key)) return false;
            skip_ws();
            if (at_end()) return set_fault(kEnds);
            if (peek() != ':') return set_fault("an object has a name without a colon after it");
            ++pos_;
            Json value;
            if (path_kept_) path_.push_back(key);
            if (!parse_value(value, depth)) return false;
            // Popped before the check below, as pointer_to adds the key itself and would otherwise
            // name it twice. That check in turn has to precede the assignment, which inserts the
            // key and moves it away.
            if (path_kept_) path_.pop_back();
            // Without the path only the outermost object's repeats are noted.
            if (repeated_ && (path_kept_ || depth == 1) && members.count(key)) repeated_->push_back(pointer_to(key));
            members[std::move(key)] = std::move(value);  // a repeated key keeps its last value
            skip_ws();
            if (at_end()) return set_fault(kEnds);
            char c = peek();
            if (c == '}') { ++pos_; return true; }
            if (c != ',') return set_fault("an object lacks a comma or its closing }");
            ++pos_;
        }
    }

    // Reads exactly four hex digits, most significant first: "20AC" grows as 0x2, 0x20, 0x20A,
    // 0x20AC. A fault is placed at the digit that does not fit, since pos_ moves only past good
    // ones.
    bool parse_hex4(uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end()) return set_fault(kEnds);
            char c = text_[pos_];
            uint32_t d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return set_fault(kEscape);
            out = out * 16 + d;
            ++pos_;
        }
        return true;
    }

    // Writes one code point in one to four bytes. U+20AC takes the three-byte branch: 0x20AC >> 12
    // is 2, giving E2, and the two lower groups of six bits give 82 and AC. Surrogates must not be
    // passed in; parse_string refuses them or joins them first.
    static void append_utf8(std::string& s, uint32_t cp) {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence starting at `i`, or 0.
    size_t utf8_length(size_t i) const {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text_[k]); };
        unsigned char b = byte(i);
        size_t n;
        uint32_t min;
        if (b < 0x80) return 1;
        // `min` is the smallest code point that needs this many bytes. It exposes overlong forms:
        // C0 80 decodes to 0, below 0x80, and is refused.
        if ((b & 0xE0) == 0xC0) { n = 2; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { n = 3; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { n = 4; min = 0x10000; }
        else return 0;
        // A sequence cut off by the end of the text must be refused before its later bytes are
        // read.
        if (i + n > text_.size()) return 0;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        uint32_t cp = b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // Surrogates and values past U+10FFFF have no place in UTF-8 even when their bytes are
        // well shaped.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return n;
    }

    // Appends to `out`, so callers pass an empty string. Each turn of the loop copies a run of
    // plain ASCII in one piece, then deals with the byte that stopped it: the closing quote, a
    // control character, a longer UTF-8 sequence or an escape.
    bool parse_string(std::string& out) {
        ++pos_;  // opening quote
        for (;;) {
            size_t start = pos_;
            while (pos_ < text_.size()) {
                unsigned char c = static_cast<unsigned char>(text_[pos_]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++pos_;
            }
            out.append(text_.substr(start, pos_ - start));
            if (at_end()) return set_fault(kEnds);
            unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') { ++pos_; return true; }
            if (c < 0x20) return set_fault("a text holds a line break or other control character that is not escaped");
            if (c >= 0x80) {
                size_t n = utf8_length(pos_);
                if (n == 0) return set_fault("a text has bytes that are not UTF-8");
                out.append(text_.substr(pos_, n));
                pos_ += n;
                continue;
            }
            // backslash
            ++pos_;
            if (at_end()) return set_fault(kEnds);
            // pos_ is now past the escape letter, which is why the default case places its fault
            // at pos_ - 1.
            char e = text_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp;
                    if (!parse_hex4(cp)) return false;
                    // A low surrogate is valid only as the second half of a pair, which the branch
                    // below consumes.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return set_fault(kBadCharacter);
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
                            if (pos_ >= text_.size()) return set_fault(kEnds);
                            return set_fault(kBadCharacter);
                        }
                        pos_ += 2;
                        uint32_t low;
                        if (!parse_hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return set_fault(kBadCharacter);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(out, cp);
                    break;
                }
                default:
                    return set_fault_at(kEscape, pos_ - 1);
            }
        }
    }

    // Checks the JSON grammar by hand before converting, because std::from_chars is more lenient
    // and would take "01" or "1." as well. The conversion then runs on exactly the bytes the scan
    // accepted.
    bool parse_number(Json& out) {
        size_t start = pos_;
        bool negative = false;
        if (peek() == '-') { negative = true; ++pos_; }
        auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
        if (!digit()) return set_fault(kNumberForm);
        // A leading zero must stand alone: "0" and "0.5" pass, "01" does not.
        if (text_[pos_] == '0') {
            ++pos_;
            if (digit()) return set_fault(kNumberForm);
        } else {
            while (digit()) ++pos_;
        }
        bool is_float = false;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            is_float = true;
            ++pos_;
            if (!digit()) return set_fault(at_end() ? kEnds : kNumberForm);
            while (digit()) ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            is_float = true;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digit()) return set_fault(at_end() ? kEnds : kNumberForm);
            while (digit()) ++pos_;
        }
        std::string_view lexeme = text_.substr(start, pos_ - start);
        // Without fraction or exponent the value stays an integer while it fits:
        // 18446744073709551615 is kept as unsigned, and one more becomes a double. Negative
        // numbers go to int64_t, down to -9223372036854775808.
        if (!is_float) {
            if (negative) {
                int64_t v;
                auto [p, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), v);
                if (ec == std::errc() && p == lexeme.data() + lexeme.size()) { out = v; return true; }
            } else {
                uint64_t v;
                auto [p, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), v);
                if (ec == std::errc() && p == lexeme.data() + lexeme.size()) { out = v; return true; }
            }
            // Too wide for 64 bits: read as a float.
        }
        // Starts at zero because from_chars may leave it untouched when the result is out of
        // range; the exponent's sign then decides, so 1e-400 reads as zero and 1e400 is refused.
        double d = 0;
        auto [p, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), d);
        if (ec == std::errc::result_out_of_range) {
            // Underflow reads as zero; overflow is refused.
            if (std::fabs(d) > 1.0 || !has_small_exponent(lexeme)) return set_fault_at(kNumberSize, start);
            // Keeps the sign, so -1e-400 reads as -0.0.
            d = negative ? -0.0 : 0.0;
        } else if (ec != std::errc() || p != lexeme.data() + lexeme.size()) {
            return set_fault_at(kNumberForm, start);
        }
        if (!std::isfinite(d)) return set_fault_at(kNumberSize, start);
        out = d;
        return true;
    }

    // Looks only for a minus directly after the exponent letter; a number without an exponent
    // gives false.
    static bool has_small_exponent(std::string_view lexeme) {
        auto e = lexeme.find_first_of("eE");
        return e != std::string_view::npos && e + 1 < lexeme.size() && lexeme[e + 1] == '-';
    }
};

}  // namespace

std::string json_text_position(std::string_view text, size_t at) {
    size_t line = 1, col = 0;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') { ++line; col = 0; } else { ++col; }
    }
    if (at < text.size()) ++col;
    return " (line " + std::to_string(line) + ", column " + std::to_string(col) + ")";
}

// Escapes in one pass over the key, so the '~' of a fresh "~1" is not escaped again: "/x" with the
// key "a/b~c" gives "/x/a~1b~0c". `at` is taken as already escaped, and an empty key still adds
// its '/'.
std::string pointer_within(std::string_view at, std::string_view key) {
    std::string out(at);
    out += '/';
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Returns a view into the caller's text, not a copy. Positions in faults are counted from after
// the marks.
std::string_view without_byte_order_marks(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    while (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

Result<Json> parse_json(std::string_view text) { return Parser(without_byte_order_marks(text), nullptr).run(); }

// Appends to `repeated_keys` without clearing it, and repeats noted before a fault stay there when
// the parse fails.
Result<Json> parse_json(std::string_view text, std::vector<std::string>& repeated_keys, RepeatsNoted where) {
    return Parser(without_byte_order_marks(text), &repeated_keys, where).run();
}

}  // namespace ketterly
