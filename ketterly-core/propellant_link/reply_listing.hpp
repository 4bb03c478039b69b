#pragma once
// Ketterly's inbox as the page's link view shows it: the propellant
// program's replies, each with the suggestion it answers as it was sent, the
// suggestions still waiting for an answer, and the files that are not
// readable replies. Reading only: nothing is written, moved or deleted.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "propellant_link/reply.hpp"

namespace ketterly {

struct InboxReply {
    Reply reply;  // a version 2 reply with its value items folded into accepted and declined
    // The suggestion as sent, when its copy is found: read once per listing
    // and shared by every reply that names it.
    std::shared_ptr<const Json> sent;
    std::string file;  // the reply's file name in the inbox, to file it away by
};

// A suggestion that has no reply yet.
struct SentItem {
    std::string id;
    std::string propellant_id;
    std::string what;
    std::string sent;  // its date
    bool in_inbox = false;  // Ombrant has not taken it yet
};

struct UnreadableInboxFile {
    std::string file;
    std::string reason;
    std::optional<std::string> id;  // the stem when it has the suggestion id form
};

struct ReplyListing {
    std::vector<InboxReply> replies;
    std::vector<SentItem> waiting;
    std::vector<UnreadableInboxFile> unreadable;
};

// Lists `own_inbox` (Inbox/Ketterly, with its sent and done folders) against
// `ombrant_inbox` (Inbox/Ombrant, only looked at to see what Ombrant has not
// taken yet).
ReplyListing list_replies(const std::filesystem::path& own_inbox, const std::filesystem::path& ombrant_inbox);

// A short description of a sent suggestion: "The M-TL calibration and 2
// values (a, b)", or "A suggestion".
std::string describe_suggestion(const Json& sent);

// {"replies":[…],"waiting":[…],"unreadable":[…]}. Replies to one suggestion
// share its sent copy: the first of them carries it, the later ones null.
OrderedJson write_reply_listing(const ReplyListing& listing);

}  // namespace ketterly
