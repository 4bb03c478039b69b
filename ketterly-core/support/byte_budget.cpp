/*
 * Keeps the accounts of a listing and words its sentence about files left out. Entries are charged
 * through take_entry, which adds the fixed cost and hands over to take_bytes; unread_sentence
 * later reads the refusals and the room left to say which budget ran out.
 */
#include "support/byte_budget.hpp"

#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

bool take_bytes(ByteBudget& budget, std::uint64_t bytes) {
    // Compared before subtracting, since `left` is unsigned and would wrap to a huge number.
    if (bytes > budget.left) {
        ++budget.refused;
        return false;
    }
    budget.left -= bytes;
    return true;
}

bool take_entry(ByteBudget& budget, std::uint64_t bytes) {
    // The sum stops at the largest value: UINT64_MAX + 512 would wrap to 511 and be charged as a
    // tiny entry.
    const std::uint64_t cost = bytes > UINT64_MAX - kEntryBytes ? UINT64_MAX : bytes + kEntryBytes;
    return take_bytes(budget, cost);
}

bool has_room_for_entry(const ByteBudget& budget) { return budget.left >= kEntryBytes; }

void note_unread(UnreadFiles& unread, std::string_view file) {
    if (unread.named.size() < kUnreadNamed) unread.named.emplace_back(file);
    ++unread.count;
}

std::string unread_files_text(const UnreadFiles& unread) {
    std::vector<std::string> items = unread.named;
    if (unread.count > items.size()) items.push_back(std::to_string(unread.count - items.size()) + " more");
    return english_list(items);
}

namespace {

// Why a listing left files unread: what it keeps, or what it reads, or both.
std::string unread_cause_text(const ListingBudget& budget) {
    // A listing can stop on has_room_for_entry without a refused taking, so too little room also
    // counts as full.
    const bool kept = budget.kept.refused > 0 || !has_room_for_entry(budget.kept);
    const bool read = budget.reads.refused > 0;
    if (read && !kept)
        return "the files read before them took the " + byte_size_text(budget.reads.total) + " that one listing reads";
    if (read)
        return "the files before them took what one listing reads (" + byte_size_text(budget.reads.total) +
               ") and keeps (" + byte_size_text(budget.kept.total) + ")";
    return "the entries listed before them took the " + byte_size_text(budget.kept.total) + " that one listing keeps";
}

}  // namespace

std::string unread_sentence(const UnreadFiles& unread, const ListingBudget& budget, std::string_view advice) {
    return "Ketterly did not list " + unread_files_text(unread) + " this time: " + unread_cause_text(budget) + ". " +
           std::string(advice) + ", and " + (unread.count == 1 ? "it is" : "they are") + " listed next time.";
}

}  // namespace ketterly
