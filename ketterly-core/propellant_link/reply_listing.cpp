#include "propellant_link/reply_listing.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <system_error>

#include "json/document_envelope.hpp"
#include "json/write.hpp"
#include "propellant_link/suggestion.hpp"
#include "support/exchange_folders.hpp"
#include "support/folder_file.hpp"
#include "support/inbox_files.hpp"
#include "support/read_file.hpp"
#include "support/sha256.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// A case suggestion of the case program shares this inbox; it is not ours to list.
bool is_case_suggestion(std::string_view bytes) {
    static constexpr DocumentRules rules = any_version_of("brennock.case-suggestion");
    return is_document_of(bytes, rules);
}

// Ketterly's own sent copy, kept whole to say what went: one cut short is no
// JSON, and any JSON is what went.
Result<Json> read_sent_copy_text(std::string_view bytes) { return read_document(bytes, any_json_text, whole_document); }

const std::string* text_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return nullptr;
    return &it->get_ref<const std::string&>();
}

const Json* list_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return nullptr;
    return &*it;
}

// The first `count` characters (not bytes) of a UTF-8 text.
std::string first_characters(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < text.size(); ++n) {
        char32_t code = 0;
        at += std::max<size_t>(1, utf8_sequence_at(text, at, code));
    }
    return text.substr(0, std::min(at, text.size()));
}

// The sent copy of an answered suggestion, with its items by id (the first
// item of each id), so that matching a reply's answers to them takes one
// look-up each.
struct SentCopy {
    std::shared_ptr<const Json> document;
    std::unordered_map<std::string_view, const Json*> items;
    std::uint64_t bytes = 0;   // of its file, the room it takes in an answer
    bool past_budget = false;  // not read: the listing had read all it reads
};

// The sent copy of an answered suggestion: still in sent/, or already filed
// in done/ when the reply came after the suggestion was put away.
SentCopy read_sent_copy(const OpenFolder& own_inbox, const std::string& id, ByteBudget& reads) {
    SentCopy copy;
    if (!has_suggestion_id_form(id)) return copy;
    for (const fs::path& path : {fs::path(exchange::kInboxSent) / exchange::item_file_name(id),
                                 fs::path(exchange::kInboxDone) / exchange::filed_sent_copy_name(id)}) {
        auto bytes = read_file_in(own_inbox, path, reads);
        copy.past_budget = !bytes && bytes.error() == kPastBudgetText;
        if (copy.past_budget) return copy;
        if (!bytes) continue;
        copy.bytes = bytes->size();
        auto doc = read_sent_copy_text(*bytes);
        if (!doc) return copy;
        copy.document = std::make_shared<const Json>(std::move(*doc));
        copy.bytes = bytes->size();
        if (const Json* items = list_member(*copy.document, "items"))
            for (const Json& item : *items)
                if (const std::string* item_id = text_member(item, "item_id")) copy.items.try_emplace(*item_id, &item);
        return copy;
    }
    return copy;
}

// A version 2 reply answers items; the value items among them read, on the
// page, as the accepted and declined values of a version 1 reply.
void fold_items(Reply& reply, const SentCopy& sent) {
    for (const ItemReply& answer : reply.items) {
        const auto found = sent.items.find(answer.item_id);
        if (found == sent.items.end()) continue;
        const Json& item = *found->second;
        const std::string* kind = text_member(item, "kind");
        if (!kind || *kind != "value") continue;
        const std::string* key = text_member(item, "key");
        std::string key_text = key ? *key : std::string();
        if (answer.outcome == "accepted")
            reply.accepted.push_back(Key{std::move(key_text)});
        else
            reply.declined.push_back(Declined{std::move(key_text), answer.code.value_or(""), answer.message.value_or("")});
    }
}

// The inbox's files, each read by the listing itself: a file too large to
// read is named as unreadable rather than passed over. A folder that cannot
// be read holds none.
std::vector<exchange::InboxFile> listed_files(const fs::path& folder) {
    auto files = exchange::inbox_files(folder, exchange::kAnySize);
    return files ? std::move(*files) : std::vector<exchange::InboxFile>{};
}

// The entry naming the files of a folder the listing left unread: the
// first of them, with a sentence naming the first few and counting the rest.
UnreadableInboxFile left_unread_entry(const UnreadFiles& unread, const ListingBudget& budget, bool sent_copies) {
    return {.file = unread.named.front(),
            .reason = unread_sentence(unread, budget, "File away the replies you have dealt with"),
            .sent_copy = sent_copies};
}

// What an unreadable file's entry holds, as charged to the listing.
std::uint64_t entry_bytes(const UnreadableInboxFile& u) {
    return u.file.size() + u.reason.size() + u.id.value_or("").size() + u.digest.value_or("").size();
}

// The keys of the values a suggestion offered: those of its "values", then
// those of its value items, in order.
std::vector<std::string> offered_keys(const Json& sent) {
    std::vector<std::string> keys;
    if (const Json* values = list_member(sent, "values"))
        for (const Json& value : *values)
            if (const std::string* key = text_member(value, "key")) keys.push_back(*key);
    if (const Json* items = list_member(sent, "items"))
        for (const Json& item : *items)
            if (const std::string* kind = text_member(item, "kind"); kind && *kind == "value")
                if (const std::string* key = text_member(item, "key")) keys.push_back(*key);
    return keys;
}

// A key's entry as the page gets it: the field's "label" and "symbol" right
// after its "key", null for a key the registry does not know.
OrderedJson with_field_name(const OrderedJson& entry, const FieldNames& names) {
    if (!entry.is_object()) return entry;
    OrderedJson named = OrderedJson::object();
    for (auto member = entry.begin(); member != entry.end(); ++member) {
        named[member.key()] = *member;
        if (member.key() != "key" || !member->is_string()) continue;
        const std::optional<FieldName> name = names ? names(member->get_ref<const std::string&>()) : std::nullopt;
        named["label"] = name ? OrderedJson(name->label) : OrderedJson(nullptr);
        named["symbol"] = name ? OrderedJson(name->symbol) : OrderedJson(nullptr);
    }
    return named;
}

OrderedJson with_field_names(const OrderedJson& entries, const FieldNames& names) {
    OrderedJson named = OrderedJson::array();
    for (const OrderedJson& entry : entries) named.push_back(with_field_name(entry, names));
    return named;
}

}  // namespace

std::string reply_digest(std::string_view bytes) { return sha256_hex(bytes); }

std::string describe_suggestion(const Json& sent, const FieldNames& names) {
    std::vector<std::string> phrases;
    if (const Json* items = list_member(sent, "items")) {
        for (const Json& item : *items) {
            const std::string* kind = text_member(item, "kind");
            if (!kind) continue;
            const std::string* method = text_member(item, "method");
            const std::string method_text = method ? *method : "erosive";
            if (*kind == "validation") {
                phrases.push_back("the " + method_text + " validation");
            } else if (*kind == "erosive_calibration") {
                phrases.push_back("the " + method_text + " calibration");
            }
        }
    }
    if (const std::vector<std::string> keys = offered_keys(sent); !keys.empty()) {
        std::string joined;
        for (const auto& key : keys) {
            const std::optional<FieldName> name = names ? names(key) : std::nullopt;
            joined += (joined.empty() ? "" : ", ") + (name ? name->label : key);
        }
        phrases.push_back(std::to_string(keys.size()) + " value" + (keys.size() == 1 ? "" : "s") + " (" + joined + ")");
    }
    if (phrases.empty()) return "A suggestion";
    // A description starts a line on the page; only its first phrase takes the capital.
    std::string what = english_list(phrases);
    if (what.starts_with("the ")) what[0] = 'T';
    return what;
}

std::string suggestion_subject(const fs::path& own_inbox, std::string_view id, const FieldNames& names) {
    ByteBudget budget;
    auto inbox = open_folder(own_inbox);
    const SentCopy copy = inbox ? read_sent_copy(*inbox, std::string(id), budget) : SentCopy{};
    std::string what = copy.document ? describe_suggestion(*copy.document, names) : std::string();
    if (what.empty() || what == "A suggestion") return "this suggestion";
    if (what.starts_with("The ")) what[0] = 't';
    return what;
}

ReplyListing list_replies(const fs::path& own_inbox, const fs::path& ombrant_inbox) {
    ReplyListing listing;
    ListingBudget budget;
    UnreadFiles unread_copies;
    std::set<std::string, std::less<>> answered;
    std::map<std::string, SentCopy, std::less<>> copies;  // by suggestion id
    // A file is read only while the listing has room for what it would keep.
    // An unreadable file it names costs its entry; one it cannot name for
    // want of room is left unread, as is a reply it cannot keep.
    const auto named = [&](UnreadableInboxFile entry) {
        if (!take_entry(budget.kept, entry_bytes(entry))) return false;
        listing.unreadable.push_back(std::move(entry));
        return true;
    };

    // Every file is opened from the inbox's own descriptor, never through a
    // link: what is listed, quoted or hashed is the inbox's own.
    auto inbox = open_folder(own_inbox);
    if (!inbox) return listing;
    const std::vector<exchange::InboxFile> files = listed_files(own_inbox);
    // The ids of the replies left unread: their suggestions are answered,
    // though their answers are not shown.
    std::vector<std::string_view> unread_ids;
    for (const exchange::InboxFile& file : files) {
        const std::string name = well_formed_utf8(file.file_name);
        const std::string_view stem = file.id();
        if (stem.starts_with(exchange::kCaseSuggestionIdPrefix)) continue;  // a case suggestion
        std::optional<std::string> id;
        if (has_suggestion_id_form(stem)) id = std::string(stem);
        const auto left_unread = [&] {
            note_unread(budget.unread, name);
            if (id) unread_ids.push_back(stem);
        };
        if (!has_room_for_entry(budget.kept)) {
            left_unread();
            continue;
        }

        auto bytes = read_file_in(*inbox, file.file_name, budget.reads);
        if (!bytes && bytes.error() == kPastBudgetText) {
            left_unread();
            continue;
        }
        if (!bytes) {
            // A reply is there, unread: its suggestion is not shown as
            // waiting, which "Stop waiting" would refuse.
            if (id) answered.insert(*id);
            if (!named({.file = name, .reason = "The file could not be opened: " + bytes.error() + ".", .id = id}))
                left_unread();
            continue;
        }
        auto reply = read_reply(*bytes);
        if (!reply) {
            // Only a file that is no reply is looked at again.
            if (is_case_suggestion(*bytes)) continue;
            if (id) answered.insert(*id);
            if (!named({.file = name, .reason = reply.error(), .id = id, .digest = reply_digest(*bytes)})) left_unread();
            continue;
        }
        auto copy = copies.find(reply->id);
        std::optional<SentCopy> fresh;
        if (copy == copies.end()) {
            fresh = read_sent_copy(*inbox, reply->id, budget.reads);
            if (fresh->past_budget) {
                left_unread();
                continue;
            }
        }
        // The reply and its suggestion as sent: the answer carries the copy
        // with each reply to it, so each takes the copy's room again.
        const SentCopy& sent_copy = fresh ? *fresh : copy->second;
        const std::uint64_t kept = bytes->size() + name.size() + (sent_copy.document ? sent_copy.bytes : 0);
        if (!take_entry(budget.kept, kept)) {
            left_unread();
            continue;
        }
        answered.insert(reply->id);
        if (fresh) copy = copies.emplace(reply->id, std::move(*fresh)).first;
        if (reply->version == 2) fold_items(*reply, copy->second);
        listing.replies.push_back({std::move(*reply), copy->second.document, name, reply_digest(*bytes)});
    }
    std::sort(unread_ids.begin(), unread_ids.end());

    const fs::path sent = own_inbox / exchange::kInboxSent;
    auto ombrant = open_folder(ombrant_inbox);
    for (const exchange::InboxFile& file : listed_files(sent)) {
        const std::string_view stem = file.id();
        if (!has_suggestion_id_form(stem) || answered.contains(stem) ||
            std::binary_search(unread_ids.begin(), unread_ids.end(), stem))
            continue;
        // A suggestion still waiting is never dropped unsaid for want of
        // room: it is named, with nothing offered to file it away unseen.
        const auto left_unread = [&] { note_unread(unread_copies, well_formed_utf8(file.file_name)); };
        if (!has_room_for_entry(budget.kept)) {
            left_unread();
            continue;
        }
        auto bytes = read_file_in(*inbox, fs::path(exchange::kInboxSent) / file.file_name, budget.reads);
        if (!bytes && bytes.error() == kPastBudgetText) {
            left_unread();
            continue;
        }
        if (!bytes) continue;
        auto doc = read_sent_copy_text(*bytes);
        if (!doc) continue;
        SentItem item;
        item.id = std::string(stem);
        if (doc->is_object() && doc->contains("propellant"))
            if (const std::string* pid = text_member((*doc)["propellant"], "id")) item.propellant_id = *pid;
        item.what = describe_suggestion(*doc);
        item.keys = offered_keys(*doc);
        if (const std::string* created = text_member(*doc, "created_utc")) item.sent = first_characters(*created, 10);
        std::uint64_t kept = item.id.size() + item.propellant_id.size() + item.what.size() + item.sent.size();
        for (const std::string& key : item.keys) kept += key.size() + sizeof key;
        if (!take_entry(budget.kept, kept)) {
            left_unread();
            continue;
        }
        item.in_inbox = ombrant && holds_plain_file(*ombrant, exchange::item_file_name(stem));
        listing.waiting.push_back(std::move(item));
    }
    if (budget.unread.count > 0) listing.unreadable.push_back(left_unread_entry(budget.unread, budget, false));
    if (unread_copies.count > 0) listing.unreadable.push_back(left_unread_entry(unread_copies, budget, true));
    return listing;
}

OrderedJson write_reply_listing(const ReplyListing& listing, const FieldNames& names) {
    OrderedJson replies = OrderedJson::array();
    for (const InboxReply& r : listing.replies) {
        OrderedJson reply = write_reply(r.reply);
        reply["accepted"] = with_field_names(reply["accepted"], names);
        reply["declined"] = with_field_names(reply["declined"], names);
        replies.push_back(OrderedJson{{"reply", std::move(reply)},
                                      {"sent", r.sent ? to_ordered(*r.sent) : OrderedJson(nullptr)},
                                      {"file", r.file},
                                      {"digest", r.digest}});
    }
    OrderedJson waiting = OrderedJson::array();
    for (const SentItem& w : listing.waiting) {
        OrderedJson fields = OrderedJson::array();
        for (const std::string& key : w.keys) fields.push_back(with_field_name(OrderedJson{{"key", key}}, names));
        waiting.push_back(OrderedJson{{"id", w.id},
                                      {"propellant_id", w.propellant_id},
                                      {"what", w.what},
                                      {"sent", w.sent},
                                      {"in_inbox", w.in_inbox},
                                      {"fields", std::move(fields)}});
    }
    OrderedJson unreadable = OrderedJson::array();
    for (const UnreadableInboxFile& u : listing.unreadable)
        unreadable.push_back(
            OrderedJson{{"file", u.file}, {"reason", u.reason}, {"id", or_null(u.id)}, {"digest", or_null(u.digest)},
                        {"sent_copy", u.sent_copy}});
    return OrderedJson{{"replies", std::move(replies)}, {"waiting", std::move(waiting)},
                       {"unreadable", std::move(unreadable)}};
}

}  // namespace ketterly
