#include "support/folder_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "support/link_swap_test_support.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

struct FolderFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override { dir = fresh_test_folder("ketterly-folder-file"); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path put(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << bytes;
        return dir / relative;
    }
};

// Every step inside the folder is taken as it stands: a link, whether the
// file's own name or a folder on the way, is refused and never read.
TEST_F(FolderFileTest, ReadsTheFolderOwnFilesAndFollowsNoLinkInside) {
    put("shared/run/samples.csv", "inside");
    const fs::path outside = put("outside/secret.csv", "outside");
    fs::create_symlink(outside, dir / "shared/run/link.csv");
    fs::create_directory_symlink(outside.parent_path(), dir / "shared/linked");
    fs::create_directory_symlink(dir / "shared/run", dir / "shared/run_again");
    ASSERT_EQ(::mkfifo((dir / "shared/run/pipe").c_str(), 0600), 0);
    put("shared/run/big.csv", std::string(2048, 'x'));
    // The folder itself may be reached through a link: it is the user's own.
    fs::create_directory_symlink(dir / "shared", dir / "shared_link");

    struct Case {
        fs::path relative;
        std::optional<std::string> bytes;  // none: refused with `error`
        std::string error;
    } cases[] = {
        {"run/samples.csv", "inside", ""},
        {"./run//samples.csv", "inside", ""},
        {"run/link.csv", std::nullopt, kSymbolicLinkText},
        {"linked/secret.csv", std::nullopt, linked_folder_text("linked")},
        {"run_again/samples.csv", std::nullopt, linked_folder_text("run_again")},
        {"run/pipe", std::nullopt, kNotRegularFileText},
        {"run", std::nullopt, kNotRegularFileText},
        {"run/big.csv", std::nullopt, too_large_file_text(1024)},
        {"run/missing.csv", std::nullopt, std::make_error_code(std::errc::no_such_file_or_directory).message()},
        {"../outside/secret.csv", std::nullopt, std::make_error_code(std::errc::invalid_argument).message()},
        {outside, std::nullopt, std::make_error_code(std::errc::invalid_argument).message()},
    };
    auto folder = open_folder(dir / "shared_link");
    ASSERT_TRUE(folder.ok()) << folder.error();
    for (const Case& c : cases) {
        auto read = read_file_in(*folder, c.relative, 1024);
        if (c.bytes) {
            ASSERT_TRUE(read.ok()) << c.relative << ": " << read.error();
            EXPECT_EQ(*read, *c.bytes) << c.relative;
        } else {
            ASSERT_FALSE(read.ok()) << c.relative;
            EXPECT_EQ(read.error(), c.error) << c.relative;
        }
    }
    EXPECT_TRUE(is_missing_file_text(read_file_in(*folder, "run/missing.csv").error()));
    EXPECT_TRUE(holds_plain_file(*folder, "run_again") == false);
    auto run = open_folder_in(*folder, "run");
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_TRUE(holds_plain_file(*run, "samples.csv"));
    EXPECT_FALSE(holds_plain_file(*run, "link.csv"));
    EXPECT_FALSE(holds_plain_file(*run, "pipe"));
    EXPECT_FALSE(holds_plain_file(*run, "../run/samples.csv"));
    EXPECT_EQ(open_folder_in(*folder, "run_again").error(), linked_folder_text("run_again"));
    EXPECT_EQ(open_folder(dir / "shared/run/samples.csv").error(), "it is not a folder");
}

// Two names of one file, or of one folder, have one identity.
TEST_F(FolderFileTest, OneFileNamedTwiceHasOneIdentity) {
    put("run/samples.csv", "x");
    put("run/other.csv", "x");
    fs::create_hard_link(dir / "run/samples.csv", dir / "run/again.csv");
    auto folder = open_folder(dir);
    ASSERT_TRUE(folder.ok());
    auto a = open_file_in(*folder, "run/samples.csv");
    auto b = open_file_in(*folder, "run/again.csv");
    auto c = open_file_in(*folder, "run/other.csv");
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    EXPECT_EQ(a->identity, b->identity);
    EXPECT_NE(a->identity, c->identity);
    EXPECT_EQ(open_folder_in(*folder, "run")->identity, open_folder(dir / "run")->identity);
}

// A sibling swapping the file with a link to a file outside, and a folder on
// the way with a link to a folder outside, each swap atomic, never gets an
// outside byte read, however the swaps fall between the reads.
TEST_F(FolderFileTest, ASwapRacingTheReadNeverLetsAnOutsideByteIn) {
    put("shared/run/samples.csv", "inside");
    const fs::path outside = put("outside/run/samples.csv", "OUTSIDE");
    fs::create_symlink(outside, dir / "shared/run/swap");
    fs::create_directory_symlink(outside.parent_path(), dir / "shared/swap_run");
    auto folder = open_folder(dir / "shared");
    ASSERT_TRUE(folder.ok());
    for (const auto& [a, b] : {std::pair{dir / "shared/run/samples.csv", dir / "shared/run/swap"},
                               std::pair{dir / "shared/run", dir / "shared/swap_run"}}) {
        test_support::LinkSwapper swapper(a, b);
        size_t inside = 0;
        for (int i = 0; i < 3000; ++i) {
            auto read = read_file_in(*folder, "run/samples.csv");
            if (read) {
                ASSERT_EQ(*read, "inside");
                ++inside;
            }
        }
        EXPECT_GT(swapper.stop(), 0u);
        EXPECT_GT(inside, 0u);
    }
}

}  // namespace
}  // namespace ketterly
