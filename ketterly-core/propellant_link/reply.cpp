#include "propellant_link/reply.hpp"

#include "json/document_envelope.hpp"
#include "json/record.hpp"

namespace ketterly {

namespace {

const RecordShape<Seen>& seen_shape() {
    static const RecordShape<Seen> shape{
        "Seen",
        {
            required("id", &Seen::id, text_kind),
            required("revision_seen", &Seen::revision_seen, u32_kind),
        },
    };
    return shape;
}

const RecordShape<Key>& key_shape() {
    static const RecordShape<Key> shape{"Key", {required("key", &Key::key, text_kind)}};
    return shape;
}

const RecordShape<Declined>& declined_shape() {
    static const RecordShape<Declined> shape{
        "Declined",
        {
            required("key", &Declined::key, text_kind),
            required("code", &Declined::code, text_kind),
            defaulted("reason", &Declined::reason, text_kind),
        },
    };
    return shape;
}

const RecordShape<ItemReply>& item_reply_shape() {
    static const RecordShape<ItemReply> shape{
        "ItemReply",
        {
            required("item_id", &ItemReply::item_id, text_kind),
            required("outcome", &ItemReply::outcome, text_kind),
            optional("code", &ItemReply::code, text_kind, WhenAbsent::written_null),
            optional("message", &ItemReply::message, text_kind, WhenAbsent::written_null),
        },
    };
    return shape;
}

const RecordShape<Reply>& reply_shape() {
    static const RecordShape<Reply> shape{
        "Reply",
        {
            required("format", &Reply::format, text_kind),
            required("version", &Reply::version, u32_kind),
            required("id", &Reply::id, text_kind),
            required("propellant", &Reply::propellant, record_of(seen_shape())),
            defaulted("accepted", &Reply::accepted, list_of(record_of(key_shape()))),
            defaulted("declined", &Reply::declined, list_of(record_of(declined_shape()))),
            defaulted("items", &Reply::items, list_of(record_of(item_reply_shape())), left_out_when_empty),
            defaulted("replied_utc", &Reply::replied_utc, text_kind),
        },
    };
    return shape;
}

// Only the sentence of a newer version is told; any other fault of a reply
// is that it lacks the parts a reply needs.
constexpr std::string_view kLacksParts =
    "It does not have the parts a reply needs (the suggestion id and the propellant).";

// Every reply states its version, so one that is not a plain whole number
// ("-0", say) is refused here rather than taken as the lowest and then read
// by the record as another.
constexpr DocumentRules kReplyRules{
    .envelope = {.format = kReplyFormat,
                 .highest = kNewestReplyVersion,
                 .lowest = 1,
                 .other_kind = "It is not an Ombrant reply.",
                 .no_version = kLacksParts,
                 .newer = "It is version {version} of the reply format, from a newer Ombrant. Update Ketterly to "
                          "read it.",
                 // A reply also reads from its members listed by position, its
                 // tag and version first.
                 .array_form = true},
    .not_json = "It is not JSON.",
    // Which of two values a member named twice was meant to have cannot be
    // told, so such a reply is refused whole.
    .repeated_key = kLacksParts,
    .unreadable = kLacksParts,
};

}  // namespace

Result<Reply> read_reply(std::string_view bytes) { return read_document(bytes, kReplyRules, reply_shape()); }

std::string unreadable_reply_reason(std::string_view bytes) {
    auto reply = read_reply(bytes);
    return reply ? std::string(kLacksParts) : reply.error();
}

OrderedJson write_reply(const Reply& reply) { return write_record(reply_shape(), reply); }

OrderedJson write_declined(const Declined& declined) { return write_record(declined_shape(), declined); }

}  // namespace ketterly
