/*
 * Checks list_folder against real entries made in a folder of its own for each test. One test
 * covers the order and kind of what is listed, one the error sentence and the missing_is_empty
 * rule, and one the empty folder.
 */
#include "support/folder_listing.hpp"
#include "support/test_folder_test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace ketterly {
namespace {

namespace fs = std::filesystem;

struct FolderListingTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fresh_test_folder("ketterly-listing");
    }
    // remove_all deletes links themselves and not their targets, so the link to /dev/null leaves
    // the device alone.
    void TearDown() override { fs::remove_all(dir); }
    void file(const std::string& name) { std::ofstream(dir / name) << "x"; }
};

TEST_F(FolderListingTest, GivesEveryEntryByNameWithWhatItIs) {
    file("b.json");
    file("B.json");
    file(".hidden");
    file("a.json.123-456-7.tmp");
    fs::create_directories(dir / "sub" / "inner");
    // Listing looks only at the pipe's status and does not open it, so no writer is needed at the
    // other end.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "b.json", dir / "link-to-file");
    fs::create_symlink(dir / "sub", dir / "link-to-folder");
    // The target is never made, so the link flag is true while the kind stays unknown.
    fs::create_symlink(dir / "gone", dir / "dangling");
    // A link to itself fails to resolve with an error other than "not found", and still has to be
    // listed rather than dropped.
    fs::create_symlink(dir / "loop", dir / "loop");
    fs::create_symlink("/dev/null", dir / "device");

    auto listing = list_folder(dir);
    ASSERT_TRUE(listing) << listing.error();
    struct Expected {
        const char* name;
        bool link;
        EntryKind kind;
        bool plain;
    } expected[] = {
        // Bytes order: "." and upper case before lower case.
        {".hidden", false, EntryKind::regular_file, true},
        {"B.json", false, EntryKind::regular_file, true},
        {"a.json.123-456-7.tmp", false, EntryKind::regular_file, true},
        {"b.json", false, EntryKind::regular_file, true},
        {"dangling", true, EntryKind::unknown, false},
        {"device", true, EntryKind::other, false},
        {"link-to-file", true, EntryKind::regular_file, false},
        {"link-to-folder", true, EntryKind::folder, false},
        {"loop", true, EntryKind::unknown, false},
        {"pipe", false, EntryKind::other, false},
        {"sub", false, EntryKind::folder, false},
    };
    // Stops here on a different count, since the loop below indexes the listing by the positions
    // of the expected table.
    ASSERT_EQ(listing->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const FolderEntry& e = (*listing)[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.link, expected[i].link);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.is_plain_file(), expected[i].plain);
    }
}

// Only a folder that does not exist can be turned into an empty listing. A regular file in its
// place, or a link that loops, stays an error even with missing_is_empty set.
TEST_F(FolderListingTest, AFolderThatCannotBeOpenedIsASentence) {
    file("plain");
    fs::create_symlink(dir / "loop", dir / "loop");
    const struct {
        fs::path folder;
        ListingRules rules;
        bool empty;  // listed as empty rather than refused
    } cases[] = {
        {dir / "missing", {}, false},
        {dir / "missing", {.missing_is_empty = true}, true},
        {dir / "plain", {}, false},
        {dir / "plain", {.missing_is_empty = true}, false},
        {dir / "loop", {.missing_is_empty = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        auto listing = list_folder(c.folder, c.rules);
        if (c.empty) {
            ASSERT_TRUE(listing);
            EXPECT_TRUE(listing->empty());
            continue;
        }
        ASSERT_FALSE(listing);
        const std::string start = "Could not read " + c.folder.string() + ": ";
        EXPECT_EQ(listing.error().substr(0, start.size()), start);
        // The start plus at least two characters: one or more of the system's reason, and the
        // closing period. The reason's wording is left open because it belongs to the system.
        EXPECT_GT(listing.error().size(), start.size() + 1);
        EXPECT_EQ(listing.error().back(), '.');
    }
}

// With both rules set, reaching the end of an empty folder must not count as a listing that broke
// off.
TEST_F(FolderListingTest, AnEmptyFolderListsAsEmpty) {
    auto listing = list_folder(dir, {.missing_is_empty = true, .broken_off_fails = true});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->empty());
}

}  // namespace
}  // namespace ketterly
