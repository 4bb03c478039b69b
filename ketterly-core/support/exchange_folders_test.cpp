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
    const Case cases[] = {
        {fs::path("Documents") / kSharedFolder, shared},
        {subfolder(shared, kTestPlans), shared / "Test plans"},
        {subfolder(shared, kCaseLoads), shared / "CaseLoads"},
        {inbox_folder(shared, "Ombrant"), shared / "Inbox" / "Ombrant"},
        {inbox_done_folder(shared, "Ketterly"), shared / "Inbox" / "Ketterly" / "done"},
        {inbox_sent_folder(shared, "Ketterly"), shared / "Inbox" / "Ketterly" / "sent"},
        {flight_motors_folder(shared), shared / "Thrust Curves" / "Ketterly"},
        {subfolder(shared, kApps) / presence_file_name("Ketterly"), shared / "Apps" / "Ketterly.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace ketterly::exchange
