#include "case_link/suggestion_inbox.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <tuple>
#include <variant>

#include "design/design_id.hpp"
#include "support/exchange_folders.hpp"
#include "support/inbox_files.hpp"
#include "support/folder_file.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

struct CaseValueRule {
    std::string_view key;
    std::string_view unit;
    double low, high;  // both excluded
};

constexpr CaseValueRule kCaseValues[] = {
    {"grain_od", "m", 0.005, 0.5},
    {"grain_length", "m", 0.01, 10.0},
    {"max_pressure", "Pa", 10000.0, 200000000.0},
};

// The shortest decimal that reads back to the same number, never in exponent
// form (0.6, 250000000, 0.0001).
std::string plain_number(double x) {
    if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : (x > 0 ? "inf" : "-inf");
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(x);
    return std::string(text, end);
}

// What one entry of the listing costs it besides kEntryBytes.
std::uint64_t entry_bytes(const UnreadableFile& u) {
    return u.file.size() + u.reason.size() + u.id.value_or("").size() + u.name.value_or("").size();
}
std::uint64_t entry_bytes(const Suggestion& s, std::string_view bytes) {
    // What is kept of a suggestion is no more than its file holds, and its digest.
    return bytes.size() + 64 + s.id.size();
}

struct SuggestionRead {
    SuggestionListing& listing;
    const OpenFolder& inbox;  // each file opened from its descriptor
    ListingBudget budget;

    // Every file left unread may hold a suggestion; only those named as one
    // are named, the inbox being shared with Ombrant's replies.
    void left_unread(const std::string& file) {
        ++listing.not_read;
        if (file.starts_with(exchange::kCaseSuggestionIdPrefix)) note_unread(budget.unread, file);
    }

    // A file named as unreadable costs its entry: one that does not fit is
    // left unread instead.
    void unreadable(std::string file, std::string reason) {
        UnreadableFile u{std::move(file), std::move(reason), std::nullopt, std::nullopt};
        if (!take_entry(budget.kept, entry_bytes(u))) return left_unread(u.file);
        listing.unreadable.push_back(std::move(u));
    }

    void take_file(const std::string& file) {
        const bool named_as_one = file.starts_with(exchange::kCaseSuggestionIdPrefix);
        // A file is read only while the listing has room for what it would keep.
        if (!has_room_for_entry(budget.kept)) return left_unread(file);
        auto bytes = read_file_in(inbox, file, budget.reads);
        if (!bytes && bytes.error() == kPastBudgetText) return left_unread(file);
        if (bytes && well_formed_utf8(*bytes) != *bytes) bytes = fail("it is not UTF-8 text");
        if (!bytes) {
            if (named_as_one) unreadable(file, "It could not be opened (" + bytes.error() + ").");
            return;
        }
        auto read = read_case_suggestion_file(*bytes);
        if (auto* refusal = std::get_if<SuggestionRefusal>(&read)) return unreadable(file, refusal->message);
        if (std::holds_alternative<NotCaseSuggestion>(read)) {
            if (named_as_one) unreadable(file, "It is named as a case suggestion and is not one Ketterly can read.");
            return;
        }
        Suggestion& suggestion = std::get<Suggestion>(read);
        // An answer finds a suggestion by its id's file name only, so one kept
        // under another name could never be answered and would wait for ever.
        if (file != suggestion_file_name(suggestion.id))
            return unreadable(file, "It holds the case suggestion " + suggestion.id +
                                        " but is not named after its id, so Ketterly cannot answer it. File it away; "
                                        "Wendle can send the suggestion again.");
        if (!take_entry(budget.kept, entry_bytes(suggestion, *bytes))) return left_unread(file);
        listing.digests[suggestion.id] = suggestion_digest(*bytes);
        listing.waiting.push_back(std::move(suggestion));
    }
};

}  // namespace

std::string suggestion_file_name(std::string_view id) { return exchange::item_file_name(id); }

std::string suggestion_digest(std::string_view bytes) { return sha256_hex(bytes); }

SuggestionListing list_case_suggestions(const fs::path& folder) {
    SuggestionListing listing;
    // Only plain files are listed: never a folder, a link or a device. A file
    // too large to read is listed, to be named as unreadable.
    auto files = exchange::inbox_files(folder, exchange::kAnySize);
    if (!files) return listing;
    // The inbox is shared with Ombrant's replies: the files named as case
    // suggestions are read first, so that replies never crowd them out of the
    // budget.
    std::stable_partition(files->begin(), files->end(), [](const exchange::InboxFile& file) {
        return file.file_name.starts_with(exchange::kCaseSuggestionIdPrefix);
    });
    auto inbox = open_folder(folder);
    if (!inbox) return listing;
    SuggestionRead read{listing, *inbox, {}};
    for (const exchange::InboxFile& file : *files) read.take_file(file.file_name);
    std::stable_sort(listing.waiting.begin(), listing.waiting.end(), [](const Suggestion& a, const Suggestion& b) {
        return std::tie(a.created_utc, a.id) < std::tie(b.created_utc, b.id);
    });
    std::stable_sort(listing.unreadable.begin(), listing.unreadable.end(),
                     [](const UnreadableFile& a, const UnreadableFile& b) { return a.file < b.file; });
    // The files left unread, named last, by the first of them.
    if (read.budget.unread.count > 0) {
        const UnreadFiles& unread = read.budget.unread;
        listing.unreadable.push_back(
            {unread.named.front(),
             unread_sentence(unread, read.budget, "File away the suggestions you have dealt with"),
             std::nullopt, std::nullopt});
    }
    return listing;
}

bool is_meant_for(const Suggestion& suggestion, const Motor& design) {
    if (!suggestion.motor) return true;
    return design.id && *design.id == suggestion.motor->id;
}

std::optional<ValueRefusal> judge_case_value(const Suggestion& suggestion, const SuggestedValue& value,
                                             const Motor& design) {
    if (!is_meant_for(suggestion, design))
        return ValueRefusal{"not_this_motor", "This suggestion is for design " + suggestion.motor->id +
                                                  ", and the design open is " + design.id.value_or("unsaved") + "."};
    const CaseValueRule* rule = nullptr;
    for (const auto& r : kCaseValues)
        if (r.key == value.key) rule = &r;
    if (!rule) return ValueRefusal{"unknown_key", "Ketterly has no case value called " + value.key + "."};
    if (value.unit != rule->unit)
        return ValueRefusal{"wrong_unit", value.key + " must be in " + std::string(rule->unit) + ", and came in " +
                                              value.unit + "."};
    if (!(value.value > rule->low && value.value < rule->high))
        return ValueRefusal{"outside_physical", value.key + " = " + plain_number(value.value) + " " + value.unit +
                                                    " is not a size or pressure a motor case can have."};
    return std::nullopt;
}

std::uint32_t grains_wider_than(const Motor& design, double od) {
    std::uint32_t n = 0;
    for (const Grain& g : design.grains)
        if (g.od > od * 1.000000001) ++n;
    return n;
}

bool supersedes_suggestion(const Suggestion& b, const Suggestion& a, const Motor& design) {
    if (b.id == a.id || b.case_ref.id != a.case_ref.id) return false;
    if (is_meant_for(b, design) != is_meant_for(a, design)) return false;
    return std::tie(b.case_ref.revision, b.created_utc, b.id) > std::tie(a.case_ref.revision, a.created_utc, a.id);
}

std::optional<std::string> check_suggestion_current(const Suggestion& a, const Motor& design,
                                                    const std::vector<Suggestion>& waiting) {
    if (design.case_ref && design.case_ref->id == a.case_ref.id && a.case_ref.revision < design.case_ref->revision)
        return "This design is already linked to revision " + std::to_string(design.case_ref->revision) +
               " of this case; this suggestion is for revision " + std::to_string(a.case_ref.revision) +
               ". Decline it.";
    std::optional<std::uint32_t> newest;
    for (const Suggestion& b : waiting)
        if (supersedes_suggestion(b, a, design)) newest = std::max(newest.value_or(0), b.case_ref.revision);
    if (!newest) return std::nullopt;
    if (*newest > a.case_ref.revision)
        return "A newer suggestion for this case (revision " + std::to_string(*newest) +
               ") is waiting. Answer that one, and decline this.";
    return std::string("A newer suggestion for this case is waiting. Answer that one, and decline this.");
}

}  // namespace ketterly
