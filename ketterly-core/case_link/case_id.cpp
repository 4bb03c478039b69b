#include "case_link/case_id.hpp"

namespace ketterly {

bool is_case_id(std::string_view text) {
    if (text.size() != 28 || !text.starts_with("wcc_")) return false;
    for (char c : text.substr(4))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool is_suggestion_id(std::string_view text) {
    if (text.size() < 4 || text.size() > 100 || !text.starts_with("wnd_")) return false;
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace ketterly
