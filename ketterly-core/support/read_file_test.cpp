/*
 * Runs read_whole_file against real files in a folder made anew for each test, and compares each
 * expected refusal with its whole text where one is given. A read is bounded either by a cap on
 * one file or by a ByteBudget that successive reads draw down. The tests with a table run its rows
 * in order, and in the budget test that order matters, since each row starts from what the row
 * before it left.
 */
#include "support/read_file.hpp"
#include "support/test_folder_test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace ketterly {
namespace {

namespace fs = std::filesystem;

struct ReadFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fresh_test_folder("ketterly-read");
    }
    // GoogleTest calls this even after a failed ASSERT, which only leaves the test body.
    // remove_all deletes symbolic links themselves and does not follow them, so the link to
    // /dev/zero is no trouble here.
    void TearDown() override { fs::remove_all(dir); }
};

TEST(TooLargeToOpenAgain, NamesTheDocumentItsSizeAndTheCap) {
    // Sizes are worded in decimal megabytes and caps in binary mebibytes. The 8 MiB cap is
    // 8,388,608 bytes, so one byte more already reads as 8.4 MB, and 1,048,576 bytes reads as 1
    // MiB.
    const struct {
        const char* document;
        std::uint64_t bytes, limit;
        const char* who_opens;
        const char* text;
    } cases[] = {
        {"design", 44'040'192, kMaxDocumentBytes, "Ketterly can open again",
         "The design would be 44.0 MB, larger than the 8 MiB Ketterly can open again"},
        {"propellant", kMaxDocumentBytes + 1, kMaxDocumentBytes, "Ketterly can open again",
         "The propellant would be 8.4 MB, larger than the 8 MiB Ketterly can open again"},
        {"prediction", 1'500'000, 1'048'576, "Tamsel can open",
         "The prediction would be 1.5 MB, larger than the 1 MiB Tamsel can open"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(too_large_to_open_again_text(c.document, c.bytes, c.limit, c.who_opens), c.text);
}

TEST_F(ReadFileTest, ReadsRegularFilesUpToTheCapAndNothingElse) {
    const std::uint64_t cap = 1024;
    // The stream is a temporary, closed and flushed at the end of the statement, so the bytes are
    // in the file before anything reads it.
    std::ofstream(dir / "at-cap", std::ios::binary) << std::string(cap, 'x');
    std::ofstream(dir / "over-cap", std::ios::binary) << std::string(cap + 1, 'x');
    // The length 3 is given because a string built from the bare literal would end at the NUL and
    // hold only "a".
    std::ofstream(dir / "nul-inside", std::ios::binary) << std::string("a\0b", 3);
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A sparse file of 2 GiB: refused by its size, never read.
    { std::ofstream(dir / "sparse"); }
    fs::resize_file(dir / "sparse", std::uint64_t(2) << 30);
    // The device never reaches an end of file, so this row shows that a link is judged by what it
    // points to. The next link leads to a regular file and is read.
    fs::create_symlink("/dev/zero", dir / "zeros");
    fs::create_symlink(dir / "at-cap", dir / "link-to-file");
    fs::create_directories(dir / "folder");

    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: refused with `error`
        std::string error;
    } cases[] = {
        {"at-cap", std::string(cap, 'x'), ""},
        {"link-to-file", std::string(cap, 'x'), ""},
        {"nul-inside", std::string("a\0b", 3), ""},
        {"over-cap", std::nullopt, "it is over 1 KiB, more than Ketterly reads of one file"},
        {"sparse", std::nullopt, "it is over 1 KiB, more than Ketterly reads of one file"},
        {"pipe", std::nullopt, kNotRegularFileText},
        {"zeros", std::nullopt, kNotRegularFileText},
        {"folder", std::nullopt, kNotRegularFileText},
        {"missing", std::nullopt, std::make_error_code(std::errc::no_such_file_or_directory).message()},
    };
    for (const auto& c : cases) {
        auto read = read_whole_file(dir / c.name, cap);
        if (c.bytes) {
            // ASSERT rather than EXPECT, because the next line dereferences the result, which is
            // allowed only when it holds a value. The failure branch needs the same guard before
            // error().
            ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
            EXPECT_EQ(*read, *c.bytes) << c.name;
        } else {
            ASSERT_FALSE(read.ok()) << c.name;
            EXPECT_EQ(read.error(), c.error) << c.name;
        }
    }
}

TEST_F(ReadFileTest, TheDocumentCapIsEightMebibytes) {
    EXPECT_EQ(too_large_file_text(kMaxDocumentBytes), "it is over 8 MiB, more than Ketterly reads of one file");
    { std::ofstream(dir / "big"); }
    // Growing the file by resize gives it the size without writing 8 MiB of data; one byte over
    // the cap is the smallest size that must be refused.
    fs::resize_file(dir / "big", kMaxDocumentBytes + 1);
    // No cap is passed, so this call checks the default one.
    auto read = read_whole_file(dir / "big");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), too_large_file_text(kMaxDocumentBytes));
}

TEST_F(ReadFileTest, APathWithANulInsideIsRefusedNotCutShort) {
    std::ofstream(dir / "a") << "x";
    // The five bytes are the NUL and ".kty". A system call that takes a C string would stop at the
    // NUL and open "a", which exists, so a read that succeeds would reveal the cut.
    const fs::path cut((dir / "a").native() + std::string("\0.kty", 5));
    EXPECT_FALSE(read_whole_file(cut).ok());
}

// Files read one after another from one budget: each costs its size, taken
// before it is read, so one that does not fit is never opened past its size;
// a smaller one after it may still fit. A file refused for other reasons
// costs nothing.
TEST_F(ReadFileTest, ABudgetIsSpentOnEachFileBeforeItIsRead) {
    std::ofstream(dir / "600", std::ios::binary) << std::string(600, 'a');
    std::ofstream(dir / "300", std::ios::binary) << std::string(300, 'b');
    std::ofstream(dir / "150", std::ios::binary) << std::string(150, 'c');
    fs::create_directories(dir / "folder");
    { std::ofstream(dir / "huge"); }
    fs::resize_file(dir / "huge", std::uint64_t(1) << 40);
    // The rows trace 1000 - 600 = 400, then 400 - 300 = 100. The second "600" no longer fits in
    // 400, yet "300" after it does, and "150" does not fit in 100.
    ByteBudget budget(1000);
    struct Case {
        const char* name;
        std::string error;  // empty: read
        std::uint64_t left;  // after it
    } cases[] = {
        {"600", "", 400},
        {"huge", too_large_file_text(kMaxDocumentBytes), 400},
        {"folder", kNotRegularFileText, 400},
        {"600", kPastBudgetText, 400},
        {"300", "", 100},
        {"150", kPastBudgetText, 100},
        {"missing", std::make_error_code(std::errc::no_such_file_or_directory).message(), 100},
    };
    for (const Case& c : cases) {
        auto read = read_whole_file(dir / c.name, budget);
        if (c.error.empty()) {
            ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
            // Files that are read are named after their size in bytes, so the name doubles as the
            // expected length.
            EXPECT_EQ(read->size(), std::stoul(c.name)) << c.name;
        } else {
            ASSERT_FALSE(read.ok()) << c.name;
            EXPECT_EQ(read.error(), c.error) << c.name;
        }
        // Checked after refusals too, so a charge made for a file that was not read would show at
        // its own row.
        EXPECT_EQ(budget.left, c.left) << c.name;
    }
    // Only the second "600" and "150" count. The file over the document cap, the folder and the
    // missing file are refused for other reasons, although the huge one would not fit the budget
    // either.
    EXPECT_EQ(budget.refused, 2u);
    EXPECT_EQ(byte_size_text(budget.total), "1000 bytes");
    EXPECT_EQ(byte_size_text(kListingBytes), "16 MiB");
}

// A file linked under many names costs its size under each of them: the
// names do not add up to more than the budget, however many there are.
TEST_F(ReadFileTest, AFileLinkedManyTimesIsChargedForEachName) {
    std::ofstream(dir / "record", std::ios::binary) << std::string(4096, 'r');
    for (int i = 0; i < 20; ++i) fs::create_hard_link(dir / "record", dir / ("link" + std::to_string(i)));
    // Room for exactly five charges of 4096 bytes: five names are read, nothing is left, and the
    // other fifteen are refused.
    ByteBudget budget(5 * 4096);
    size_t read = 0;
    for (int i = 0; i < 20; ++i)
        if (read_whole_file(dir / ("link" + std::to_string(i)), budget)) ++read;
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(budget.left, 0u);
    EXPECT_EQ(budget.refused, 15u);
}

}  // namespace
}  // namespace ketterly
