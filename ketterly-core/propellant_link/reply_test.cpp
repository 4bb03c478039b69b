#include "propellant_link/reply.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"

namespace ketterly {
namespace {

const std::string kHead = R"("format":"brennock.inbox-reply","id":"kts_a",)";

std::string reply_text(const std::string& version, const std::string& rest) {
    return "{" + kHead + R"("version":)" + version + "," + rest + "}";
}

TEST(ReplyRecord, TheFourRequiredMembersAloneReadWithEmptyLists) {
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

TEST(ReplyRecord, DamagedRepliesAreRefusedWhole) {
    const std::string prop = R"("propellant":{"id":"bkp_x","revision_seen":3})";
    const std::string refused[] = {
        " \xEF\xBB\xBF" + reply_text("1", prop),                        // byte-order mark after a blank
        reply_text("1", prop) + " {}",                                  // trailing value
        reply_text("1", prop) + "x",                                    // trailing text
        reply_text("1", prop + R"(,"accepted":[],"accepted":[])"),      // member named twice
        reply_text("1", R"("propellant":{"id":"b","id":"c","revision_seen":3})"),  // twice, nested
        reply_text("1", R"("propellant":{"id":"bkp_x"})"),              // no revision_seen
        reply_text("1", R"("other":1)"),                                // no propellant
        reply_text("2.0", prop), reply_text("-1", prop), reply_text("\"2\"", prop),
        reply_text("4294967296", prop),
        reply_text("1", prop + R"(,"accepted":null)"),
        reply_text("1", prop + R"(,"declined":[{"key":"a","reason":"r"}])"),      // no code
        reply_text("1", prop + R"(,"declined":[{"key":"a","code":"c","reason":null}])"),
        reply_text("1", prop + R"(,"accepted":[["a","b"]])"),           // a Key of two elements
        "[1,2]", "\"text\"", "",
    };
    for (const auto& text : refused) EXPECT_FALSE(read_reply(text)) << text;
}

TEST(ReplyRecord, OptionalMembersTakeTheirAbsentValues) {
    auto reply = read_reply(reply_text(
        "4294967295",
        R"("propellant":["bkp_x",3],"accepted":[["rho_p"]],"declined":[{"key":"a","code":"c"}],)"
        R"("items":[{"item_id":"cal1","outcome":"accepted","code":null}],"extra":{"k":[1,{"a":2}]})"));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->version, 4294967295u);
    ASSERT_EQ(reply->accepted.size(), 1u);
    EXPECT_EQ(reply->accepted[0].key, "rho_p");
    EXPECT_EQ(reply->declined[0].reason, "");
    ASSERT_EQ(reply->items.size(), 1u);
    EXPECT_FALSE(reply->items[0].code);
    EXPECT_FALSE(reply->items[0].message);
    const std::string written = to_compact(write_reply(*reply));
    EXPECT_NE(written.find(R"("items":[{"item_id":"cal1","outcome":"accepted","code":null,"message":null}])"),
              std::string::npos);
    EXPECT_EQ(written.find("extra"), std::string::npos);
}

}  // namespace
}  // namespace ketterly
