/*
 * Checks which names and kinds of entries inbox_files takes, in what order, and how it answers for
 * a folder that is missing or is really a file. The id rule is also tested alone through
 * inbox_item_id, without touching the disk.
 */
#include "support/inbox_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/test_folder_test_support.hpp"

namespace ketterly::exchange {
namespace {

namespace fs = std::filesystem;

struct InboxFilesTest : ::testing::Test {
    fs::path dir;
    void SetUp() override { dir = fresh_test_folder("ketterly-inbox-files"); }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& name, std::string_view bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
    // Renders each item as "id|file name", so that one comparison covers the order, the id and the
    // untouched file name. A failed listing is reported and gives an empty vector.
    std::vector<std::string> listed(std::uint64_t limit) const {
        auto files = inbox_files(dir, limit);
        EXPECT_TRUE(files.ok()) << files.error();
        std::vector<std::string> out;
        if (files)
            for (const InboxFile& f : *files) out.push_back(std::string(f.id()) + "|" + f.file_name);
        return out;
    }
};

TEST_F(InboxFilesTest, TakesRegularJsonFilesByNameAndPassesOverEverythingElse) {
    put("kts_a.json", "{}");
    put("kts_a-2.json", "{}");  // '-' sorts before '.': by name, not by id
    put("wnd_b.JSON", "{}");
    put("kts_big.json", std::string(100, ' '));
    put(".json", "{}");
    put("notes.txt", "{}");
    // The extension is judged at the end of the name, so ".json" in the middle does not make an
    // item of this or the claimed file below.
    put("kts_c.json.12-34-5.tmp", "{}");
    put("kts_d.json.12-34-5.claimed", "{}");
    fs::create_directories(dir / "done");
    // The name passes as an item's, so only the check of the entry's kind keeps this folder, the
    // link and the FIFO out.
    fs::create_directories(dir / "kts_folder.json");
    fs::create_symlink(dir / "kts_a.json", dir / "kts_link.json");
    ASSERT_EQ(::mkfifo((dir / "kts_fifo.json").c_str(), 0600), 0);

    // "wnd_b.JSON" keeps its capitals in the file name, which a reader needs to open it on a
    // case-sensitive file system.
    EXPECT_EQ(listed(kAnySize), (std::vector<std::string>{"kts_a-2|kts_a-2.json", "kts_a|kts_a.json",
                                                          "kts_big|kts_big.json", "wnd_b|wnd_b.JSON"}));
    // Under a size limit a larger file is passed over too.
    EXPECT_EQ(listed(64),
              (std::vector<std::string>{"kts_a-2|kts_a-2.json", "kts_a|kts_a.json", "wnd_b|wnd_b.JSON"}));
}

TEST_F(InboxFilesTest, AMissingFolderHoldsNothingAndAFileInItsPlaceCannotBeRead) {
    auto missing = inbox_files(dir / "nowhere");
    ASSERT_TRUE(missing.ok()) << missing.error();
    EXPECT_TRUE(missing->empty());
    put("plain", "x");
    // Unlike a missing folder, a file standing in its place is an error, so a misplaced path does
    // not look like an empty inbox.
    auto not_a_folder = inbox_files(dir / "plain");
    ASSERT_FALSE(not_a_folder.ok());
    EXPECT_TRUE(not_a_folder.error().starts_with("Could not read " + (dir / "plain").string() + ": "))
        << not_a_folder.error();
}

// Only the last extension is cut: "a.b.Json" gives "a.b". A name with nothing before ".json" gives
// no id.
TEST(InboxItemId, IsTheStemOfAJsonNameInAnyLetterCase) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"kts_a.json", "kts_a"}, {"wnd_b.JSON", "wnd_b"},     {"a.b.Json", "a.b"}, {".json", std::nullopt},
        {"json", std::nullopt},  {"kts_a.json.tmp", std::nullopt}, {"..", std::nullopt},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(inbox_item_id(name), id) << name;
}

}  // namespace
}  // namespace ketterly::exchange
