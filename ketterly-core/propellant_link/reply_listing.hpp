#pragma once
// Ketterly's inbox as the page's link view shows it: the propellant
// program's replies, each with the suggestion it answers as it was sent, the
// suggestions still waiting for an answer, and the files that are not
// readable replies. Reading only: nothing is written, moved or deleted.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "propellant_link/reply.hpp"

namespace ketterly {

// A field as the page names a value of it: the field registry's label and
// symbol. The registry lies above this library, so whoever writes the
// listing for the page hands it in.
struct FieldName {
    std::string label;
    std::string symbol;
};
// The name of the field of a key, or none for a key the registry does not know.
using FieldNames = std::function<std::optional<FieldName>(std::string_view key)>;

struct InboxReply {
    Reply reply;  // a version 2 reply with its value items folded into accepted and declined
    // The suggestion as sent, when its copy is found: read once per listing
    // and shared by every reply that names it.
    std::shared_ptr<const Json> sent;
    std::string file;  // the reply's file name in the inbox, to file it away by
    // reply_digest of the bytes read: filing it away names the version shown.
    std::string digest;
};

// A suggestion that has no reply yet.
struct SentItem {
    std::string id;
    std::string propellant_id;
    std::string what;
    std::vector<std::string> keys;  // of the values it offered, as "what" names them
    std::string sent;  // its date
    bool in_inbox = false;  // Ombrant has not taken it yet
};

struct UnreadableInboxFile {
    std::string file;
    std::string reason;
    std::optional<std::string> id;  // the stem when it has the suggestion id form
    std::optional<std::string> digest;  // of the bytes read; none when they could not be read
    // Ketterly's own copy of a suggestion in sent/, left unread, rather than a
    // file of the inbox: the suggestion is then not listed as waiting.
    bool sent_copy = false;
};

struct ReplyListing {
    std::vector<InboxReply> replies;
    std::vector<SentItem> waiting;
    std::vector<UnreadableInboxFile> unreadable;
};

// Lists `own_inbox` (Inbox/Ketterly, with its sent and done folders) against
// `ombrant_inbox` (Inbox/Ombrant, only looked at to see what Ombrant has not
// taken yet), within one ListingBudget: a file is read and judged, and what
// is kept of it costs the budget. The inbox's files and the sent copies left
// for want of room are each named by one unreadable entry, the first of them
// with a sentence naming the first few and counting the rest; a suggestion
// whose reply was left unread is not listed as waiting.
ReplyListing list_replies(const std::filesystem::path& own_inbox, const std::filesystem::path& ombrant_inbox);

// What tells one version of an inbox file from another: the SHA-256 of its
// bytes, as 64 lower-case hexadecimal digits.
std::string reply_digest(std::string_view bytes);

// A short description of a sent suggestion: "The M-TL calibration and 2
// values (a, b)", or "A suggestion". With `names` a value is named by its
// field's label where the registry knows its key: "1 value (Propellant density)".
std::string describe_suggestion(const Json& sent, const FieldNames& names = {});

// What the suggestion `id` offered, as a sentence names it: "1 value
// (Propellant density)", "the M-TL calibration and 2 values (a, b)", read from
// its copy in `own_inbox`/sent or done; "this suggestion" when no copy says.
std::string suggestion_subject(const std::filesystem::path& own_inbox, std::string_view id,
                               const FieldNames& names = {});

// {"replies":[…],"waiting":[…],"unreadable":[…]}. Each reply carries the
// sent copy of the suggestion it answers, null when none was found. Each reply and each unreadable file carries its "digest" (null for a file
// that could not be read), which the page hands back to file it away, and
// "sent_copy", true for a sent copy left unread. Every value a reply
// accepted or declined carries, beside its "key", the "label" and "symbol"
// that `names` gives its field (null for a key it does not know, or without
// `names`), and each waiting suggestion the same of the values it offered,
// as "fields", so that the page names them as the registry does.
OrderedJson write_reply_listing(const ReplyListing& listing, const FieldNames& names = {});

}  // namespace ketterly
