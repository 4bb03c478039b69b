/*
 * Skims a text in one forward pass and notes where its values begin and end. Skim::value calls
 * itself for each element or member, and all calls move the one shared position pos_, so each
 * resumes where the last stopped. Syntax is stepped over unchecked, which is why the text must
 * already have passed the parser.
 */
#include "json/text_places.hpp"

#include "json/parse.hpp"

namespace ketterly {
namespace {

class Skim {
public:
    explicit Skim(std::string_view text) : text_(text) {}

    // For {"a": [1]} at depth 1 the object spans 0 to 10, its member has key_end 4, and the list
    // spans 6 to 9 with no members noted.
    TextPlace value(int depth) {
        skip_ws();
        TextPlace out;
        out.begin = pos_;
        const char c = pos_ < text_.size() ? text_[pos_] : '\0';
        if (c == '"') {
            skip_string();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos_;
            skip_ws();
            for (size_t index = 0; pos_ < text_.size() && text_[pos_] != close; ++index) {
                PlacedMember member;
                if (c == '{') {
                    const size_t key_begin = pos_;
                    skip_string();
                    member.key_end = pos_;
                    if (depth > 0) {
                        auto key = parse_json(text_.substr(key_begin, pos_ - key_begin));
                        if (key && key->is_string()) member.key = key->get<std::string>();
                    }
                    skip_ws();
                    ++pos_;  // ':'
                    skip_ws();
                } else {
                    member.key = std::to_string(index);
                    member.key_end = pos_;
                }
                // Runs even when the member will not be noted, since pos_ has to get past it.
                TextPlace inner = value(depth - 1);
                if (depth > 0 && out.members.size() < kNoted) {
                    member.value.push_back(std::move(inner));
                    out.members.push_back(std::move(member));
                }
                skip_ws();
                if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
                skip_ws();
            }
            ++pos_;  // the closing bracket
        } else {
            while (pos_ < text_.size() && !is_delimiter(text_[pos_])) ++pos_;
        }
        out.end = pos_;
        return out;
    }

private:
    static constexpr size_t kNoted = 256;
    std::string_view text_;
    size_t pos_ = 0;

    static bool is_delimiter(char c) {
        return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    void skip_ws() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r'))
            ++pos_;
    }
    void skip_string() {
        ++pos_;  // '"'
        while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
        ++pos_;
    }
};

}  // namespace

TextPlace place_text(std::string_view text, int depth) { return Skim(text).value(depth); }

}  // namespace ketterly
