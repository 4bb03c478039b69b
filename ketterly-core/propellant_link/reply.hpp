#pragma once
// The propellant program's answer to a suggestion: a "brennock.inbox-reply"
// file in Ketterly's inbox, read into plain records and written back for the
// page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr std::string_view kReplyFormat = "brennock.inbox-reply";
inline constexpr std::uint32_t kNewestReplyVersion = 2;

// The propellant as Ombrant saw it.
struct Seen {
    std::string id;
    std::uint32_t revision_seen = 0;
};

// A value taken.
struct Key {
    std::string key;
};

// A value refused. Declined lists of case-suggestion answers use the same form.
struct Declined {
    std::string key;
    std::string code;
    std::string reason;  // empty when absent
};

// The answer to one item of a results suggestion.
struct ItemReply {
    std::string item_id;
    std::string outcome;  // exactly "accepted" counts as taken
    std::optional<std::string> code;
    std::optional<std::string> message;
};

struct Reply {
    std::string format;
    std::uint32_t version = 0;
    std::string id;  // the suggestion answered
    Seen propellant;
    std::vector<Key> accepted;
    std::vector<Declined> declined;
    std::vector<ItemReply> items;
    std::string replied_utc;
};

// The record in a reply file's bytes: one JSON object (after any leading
// byte-order marks) and nothing after it but white space, tagged
// "brennock.inbox-reply" in a version this program reads, every required
// member present, no member named twice, every member of its type. The reply
// and each record in it also read from an array of its members in their
// declared order, optional ones cut off at the end. The refusal is the
// sentence the reply listing shows for the file.
Result<Reply> read_reply(std::string_view bytes);

// Why these bytes, which did not read as a reply of a known version, are not
// one: the sentence the listing shows.
std::string unreadable_reply_reason(std::string_view bytes);

// The reply as the page gets it: "items" left out when empty, an item's
// absent "code" and "message" written as null.
OrderedJson write_reply(const Reply& reply);
OrderedJson write_declined(const Declined& declined);

}  // namespace ketterly
