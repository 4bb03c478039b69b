/*
 * Checks read_reply, write_reply and unreadable_reply_reason on reply texts built in place. Whole
 * replies go in as text and come back either as a record, whose fields and compact rewriting are
 * compared, or as one of a few fixed refusal sentences. Both input forms are covered, objects with
 * named members and arrays with members by position, and the two must agree once written out
 * again.
 */
#include "propellant_link/reply.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"

namespace ketterly {
namespace {

// Holds an object's opening members without the brace and ends in a comma, so that another member
// has to follow it.
const std::string kHead = R"("format":"brennock.inbox-reply","id":"kts_a",)";

// Pastes `version` in as raw JSON, so a case can pass 2.0, -0 or a quoted "2" and have exactly
// that spelling reach the reader. `rest` holds the remaining members, without a comma before or
// after.
std::string reply_text(const std::string& version, const std::string& rest) {
    return "{" + kHead + R"("version":)" + version + "," + rest + "}";
}

TEST(ReplyRecord, TheFourRequiredMembersAloneReadWithEmptyLists) {
    // Format, version, id and propellant are the four members a reply can't do without; the lists
    // and the time fall back to empty.
    auto reply = read_reply(reply_text("1", R"("propellant":{"id":"bkp_x","revision_seen":3})"));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->id, "kts_a");
    EXPECT_EQ(reply->propellant.revision_seen, 3u);
    EXPECT_TRUE(reply->accepted.empty() && reply->declined.empty() && reply->items.empty());
    EXPECT_EQ(reply->replied_utc, "");
    // "items" is left out when empty; the other lists are always written.
    EXPECT_EQ(to_compact(write_reply(*reply)),
              R"({"format":"brennock.inbox-reply","version":1,"id":"kts_a","propellant":{"id":"bkp_x",)"
              R"("revision_seen":3},"accepted":[],"declined":[],"replied_utc":""})");
}

// Each refusal is the sentence the reply listing shows for the file.
TEST(ReplyRecord, DamagedRepliesAreRefusedWholeInTheListingsWords) {
    const std::string prop = R"("propellant":{"id":"bkp_x","revision_seen":3})";
    const std::string not_json = "It is not JSON.";
    const std::string other = "It is not an Ombrant reply.";
    const std::string parts = "It does not have the parts a reply needs (the suggestion id and the propellant).";
    struct Case {
        std::string text;
        std::string refusal;
    };
    // The cases show which complaint wins. Text that doesn't parse gets the JSON sentence; then a
    // missing or different format name gets the "not an Ombrant reply" one; then a version above 2
    // is called newer; whatever remains wrong is a matter of parts. A member named twice counts as
    // parts, not as bad JSON. 4294967296 is 2^32, one more than 32 bits hold, yet it must still be
    // quoted in full as a newer version.
    const Case cases[] = {
        {" \xEF\xBB\xBF" + reply_text("1", prop), not_json},  // byte-order mark after a blank
        {reply_text("1", prop) + " {}", not_json},              // trailing value
        {reply_text("1", prop) + "x", not_json},                // trailing text
        {"", not_json},
        {reply_text("1", prop + R"(,"accepted":[],"accepted":[])"), parts},             // member named twice
        {reply_text("1", R"("propellant":{"id":"b","id":"c","revision_seen":3})"), parts},  // twice, nested
        {reply_text("1", R"("propellant":{"id":"bkp_x"})"), parts},                     // no revision_seen
        {reply_text("1", R"("other":1)"), parts},                                       // no propellant
        {reply_text("2.0", prop), parts},
        {reply_text("-1", prop), parts},
        {reply_text("\"2\"", prop), parts},
        {reply_text("0", prop), parts},
        {reply_text("-0", prop), parts},  // zero written with a sign is no version either
        {reply_text("1", prop + R"(,"accepted":null)"), parts},
        {reply_text("1", prop + R"(,"declined":[{"key":"a","reason":"r"}])"), parts},  // no code
        {reply_text("1", prop + R"(,"declined":[{"key":"a","code":"c","reason":null}])"), parts},
        {reply_text("1", prop + R"(,"accepted":[["a","b"]])"), parts},  // a Key of two elements
        {reply_text("3", prop),
         "It is version 3 of the reply format, from a newer Ombrant. Update Ketterly to read it."},
        {reply_text("4294967296", prop),
         "It is version 4294967296 of the reply format, from a newer Ombrant. Update Ketterly to read it."},
        {R"({"format":"brennock.inbox-suggestion","version":1,"id":"kts_a",)" + prop + "}", other},
        // The array form: its first two members are the envelope.
        {R"(["brennock.inbox-suggestion",1,"kts_a",["bkp_x",3]])", other},
        {R"([1,"brennock.inbox-reply","kts_a",["bkp_x",3]])", other},
        {R"(["brennock.inbox-reply",3,"kts_a",["bkp_x",3]])",
         "It is version 3 of the reply format, from a newer Ombrant. Update Ketterly to read it."},
        {R"(["brennock.inbox-reply",0,"kts_a",["bkp_x",3]])", parts},
        {R"(["brennock.inbox-reply",1,"kts_a"])", parts},                                  // no propellant
        {R"(["brennock.inbox-reply",1,"kts_a",["bkp_x"]])", parts},                        // no revision_seen
        {R"(["brennock.inbox-reply",1,"kts_a",["bkp_x",3],[],[],[],"t",9])", parts},       // nine members
        {R"(["brennock.inbox-reply",1,"kts_a",["bkp_x",3],null])", parts},                 // accepted null
        {"[1,2]", other},
        {"\"text\"", other},
    };
    for (const Case& c : cases) {
        auto reply = read_reply(c.text);
        // A reply that is read by mistake yields "read", which equals no refusal, so the case
        // fails with its text shown and error() is not asked of a successful result.
        EXPECT_EQ(reply ? "read" : reply.error(), c.refusal) << c.text;
        // The reason worked out from the text alone must be the same sentence read_reply refuses
        // with, so a change to the order of checks in one has to be made in the other.
        EXPECT_EQ(unreadable_reply_reason(c.text), c.refusal) << c.text;
    }
}

// Each record also reads from its members listed by position, optional
// ones cut off at the end.
TEST(ReplyRecord, ARepliesMembersListedByPositionReadAsTheObjectDoes) {
    struct Case {
        std::string array, object;
    };
    // Positions run format, version, id, propellant, accepted, declined, items, replied_utc. In
    // the second case the item's third place is null because its message stands fourth: a place
    // can be cut off only at the end, so an absent code before a message has to be filled. The
    // object beside it simply leaves "code" out.
    const Case cases[] = {
        {R"(["brennock.inbox-reply",1,"kts_a",["bkp_0123456789abcdef01234567",3]])",
         reply_text("1", R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":3})")},
        {R"(["brennock.inbox-reply",2,"kts_a",["bkp_x",3],[["rho_p"]],[["cstar","too_high"]],)"
         R"([["cal1","declined",null,"Too few firings."]],"2025-03-08T10:00:00Z"])",
         reply_text("2", R"("propellant":{"id":"bkp_x","revision_seen":3},"accepted":[{"key":"rho_p"}],)"
                         R"("declined":[{"key":"cstar","code":"too_high"}],)"
                         R"("items":[{"item_id":"cal1","outcome":"declined","message":"Too few firings."}],)"
                         R"("replied_utc":"2025-03-08T10:00:00Z")")},
        // An array and an object mixed, at any depth.
        {R"(["brennock.inbox-reply",1,"kts_a",{"revision_seen":3,"id":"bkp_x"},[{"key":"a"},["b"]]])",
         reply_text("1", R"("propellant":{"id":"bkp_x","revision_seen":3},"accepted":[{"key":"a"},{"key":"b"}])")},
    };
    for (const Case& c : cases) {
        auto from_array = read_reply(c.array);
        ASSERT_TRUE(from_array) << c.array << ": " << from_array.error();
        auto from_object = read_reply(c.object);
        ASSERT_TRUE(from_object) << c.object << ": " << from_object.error();
        // Comparing the written texts covers every member write_reply puts out and ignores the
        // order in which the input named them, as with "revision_seen" placed before "id" in the
        // last case.
        EXPECT_EQ(to_compact(write_reply(*from_array)), to_compact(write_reply(*from_object))) << c.array;
    }
}

TEST(ReplyRecord, OptionalMembersTakeTheirAbsentValues) {
    // One reply mixes the ways a member can be absent: the declined entry has no reason at all,
    // the item's code is null and its message is missing. The propellant is an array inside an
    // object, and "extra" is a member the record doesn't know, nested so that skipping it means
    // passing over a whole subtree.
    auto reply = read_reply(reply_text(
        "2",
        R"("propellant":["bkp_x",3],"accepted":[["rho_p"]],"declined":[{"key":"a","code":"c"}],)"
        R"("items":[{"item_id":"cal1","outcome":"accepted","code":null}],"extra":{"k":[1,{"a":2}]})"));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->version, 2u);
    ASSERT_EQ(reply->accepted.size(), 1u);
    EXPECT_EQ(reply->accepted[0].key, "rho_p");
    // A missing reason becomes empty text, whereas a null one is refused in the cases above.
    EXPECT_EQ(reply->declined[0].reason, "");
    ASSERT_EQ(reply->items.size(), 1u);
    EXPECT_FALSE(reply->items[0].code);
    EXPECT_FALSE(reply->items[0].message);
    const std::string written = to_compact(write_reply(*reply));
    // Once read, a null code and a missing message are the same, and both are written as null.
    EXPECT_NE(written.find(R"("items":[{"item_id":"cal1","outcome":"accepted","code":null,"message":null}])"),
              std::string::npos);
    // Unknown members are tolerated on reading but not carried along, so reading and rewriting a
    // reply drops them.
    EXPECT_EQ(written.find("extra"), std::string::npos);
}

}  // namespace
}  // namespace ketterly
