/*
 * Checks the joined folder paths and the item ids against expected values written out by hand.
 * Both tests run a table of cases through one loop, and no case touches the disk or depends on
 * another.
 */
#include "support/exchange_folders.hpp"

#include <gtest/gtest.h>

namespace ketterly::exchange {
namespace {

namespace fs = std::filesystem;

TEST(ExchangeFolders, JoinTheFamilysFolderNames) {
    const fs::path shared = fs::path("Documents") / "Brennock";
    struct Case {
        fs::path got, want;
    };
    // The expected side spells the names as literals, so changing a constant such as kInboxDone
    // fails here instead of moving both sides together. Other programs look for these exact names.
    const Case cases[] = {
        {fs::path("Documents") / kSharedFolder, shared},
        {subfolder(shared, kTestPlans), shared / "Test plans"},
        {subfolder(shared, kCaseLoads), shared / "CaseLoads"},
        {inbox_folder(shared, "Ombrant"), shared / "Inbox" / "Ombrant"},
        {inbox_done_folder(shared, "Ketterly"), shared / "Inbox" / "Ketterly" / "done"},
        {inbox_sent_folder(shared, "Ketterly"), shared / "Inbox" / "Ketterly" / "sent"},
        {flight_motors_folder(shared), shared / "Thrust Curves" / "Ketterly"},
        {subfolder(shared, kApps) / presence_file_name("Ketterly"), shared / "Apps" / "Ketterly.json"},
        {subfolder(shared, kApps) / presence_file_name(kCaseProgram), shared / "Apps" / "Wendle.json"},
        {subfolder(shared, kApps) / presence_file_name(kFlightProgram), shared / "Apps" / "Skarrow.json"},
        {inbox_folder(shared, kCaseProgram) / item_file_name("wnd_a"), shared / "Inbox" / "Wendle" / "wnd_a.json"},
        {inbox_done_folder(shared, kOwnProgram) / filed_sent_copy_name("kts_a"),
         shared / "Inbox" / "Ketterly" / "done" / "kts_a.sent.json"},
        {inbox_done_folder(shared, kOwnProgram) / filed_case_suggestion_name("wnd_a"),
         shared / "Inbox" / "Ketterly" / "done" / "wnd_a.case.json"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong path.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ExchangeItemId, PrefixUtcTimeAndTheLow24BitsInLowerCaseHex) {
    struct Case {
        std::string_view prefix;
        std::uint32_t number;
        std::string_view id;
    };
    // 0x1A2B3C4D loses its top byte 1A and ends in 2b3c4d, 0xFF000000 keeps nothing but zeros, and
    // zero is still padded to six digits.
    const Case cases[] = {
        {kSuggestionIdPrefix, 439'041'101, "kts_20250307T090502_2b3c4d"},  // 0x1A2B3C4D
        {kSuggestionIdPrefix, 4'278'190'080, "kts_20250307T090502_000000"},  // 0xFF000000
        {kSuggestionIdPrefix, 11'259'375, "kts_20250307T090502_abcdef"},  // 0xABCDEF
        {kCaseRequestIdPrefix, 0, "wnq_20250307T090502_000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item_id(c.prefix, "2025-03-07T09:05:02", c.number), c.id) << c.number;
    // 4 characters of prefix, 15 of time, 1 underscore and 6 digits make 26.
    EXPECT_EQ(item_id(kSuggestionIdPrefix, "2025-03-07T09:05:02", 439'041'101).size(), 26u);
}

}  // namespace
}  // namespace ketterly::exchange
