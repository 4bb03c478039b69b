/*
 * Tests ids by prefix, length and characters without looking anything up, and builds request ids
 * from a clock text and a seed through exchange::item_id.
 */
#include "case_link/case_id.hpp"

#include "support/exchange_folders.hpp"
#include "support/utc_time.hpp"

namespace ketterly {

bool is_case_id(std::string_view text) { return is_prefixed_hex_id(text, "wcc_"); }

bool is_suggestion_id(std::string_view text) {
    // The prefix counts in the length, so "wnd_" alone passes and 100 bytes leave 96 after it.
    if (text.size() < 4 || text.size() > 100 || !text.starts_with("wnd_")) return false;
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_') return false;
    }
    return true;
}

std::string case_request_id(std::string_view utc_text, uint32_t seed) {
    return exchange::item_id(exchange::kCaseRequestIdPrefix, utc_text, seed);
}

std::string new_case_request_id(uint32_t seed) { return case_request_id(utc_now_text(), seed); }

}  // namespace ketterly
