/*
 * Checks whole-file writing, creating and sweeping against a real folder, and the naming of
 * temporary files on its own. Where a failure is needed, a test passes its own rename and wait
 * steps, so busy files and retries play out at once. Most outcomes are then judged twice: by the
 * returned status, and by the folder's complete listing, so a temporary file left behind fails the
 * comparison. The sweep tests first lay out files of chosen ages, then pass a predicate that
 * counts only process 200 as running, which makes the result independent of the machine's real
 * processes.
 */
#include "files/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "files/read_file.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test gets its own fixture and folder, so the listing holds only what that test put there.
// The complete comparisons with names() depend on the folder starting empty.
struct AtomicWriteTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fresh_test_folder("ketterly-atomic");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Sorted because directory_iterator promises no order. The order is by byte: a dot comes
    // before letters and capitals before small letters, so expected lists must put
    // "Race.bkprop.tmp" before "bkprop.100-...". Subfolders are listed by name but not entered.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The stream is a temporary object, closed at the end of its own statement. The time has to be
    // set after that, since bytes flushed at closing would make the file new again. A negative age
    // gives a time in the future, as after a clock was set back.
    void touch(const std::string& name, std::chrono::seconds age) {
        std::ofstream(dir / name) << "x";
        fs::last_write_time(dir / name, fs::file_time_type::clock::now() - age);
    }
};

TEST_F(AtomicWriteTest, CreateFolderMakesParentsAcceptsAnExistingOneAndNamesTheBlockedPath) {
    const fs::path nested = dir / "a" / "b";
    ASSERT_TRUE(create_folder(nested).ok());
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(create_folder(nested).ok());

    std::ofstream(dir / "plain") << "x";
    // A plain file stands where a parent folder is needed. The message must name the whole path
    // that was asked for, not the parent in the way; the system's own error text after it is left
    // open.
    const fs::path blocked = dir / "plain" / "sub";
    const Status status = create_folder(blocked);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().starts_with("Could not create " + blocked.string() + ": ")) << status.error();
}

TEST_F(AtomicWriteTest, WritesExactlyTheBytesAndLeavesNoTemporaryFile) {
    const fs::path target = dir / "index.json";
    ASSERT_TRUE(write_file_atomic(target, "first\n").ok());
    // The length of 7 is given because a string built from the literal alone would end at the NUL,
    // after "sec". This second write also covers replacing an existing file.
    ASSERT_TRUE(write_file_atomic(target, std::string("sec\0ond", 7)).ok());
    EXPECT_EQ(*read_whole_file(target), std::string("sec\0ond", 7));
    EXPECT_EQ(names(), std::vector<std::string>{"index.json"});
}

TEST_F(AtomicWriteTest, RenameThatKeepsFailingGivesUpAfterFiveTries) {
    const fs::path target = dir / "index.json";
    ASSERT_TRUE(write_file_atomic(target, "old").ok());
    int renames = 0;
    std::vector<std::chrono::milliseconds> waits;
    // This rename never moves anything and reports an error that is worth retrying. The waits are
    // recorded, not slept, which spares the test 40 + 120 + 300 + 600 = 1060 ms.
    AtomicWriteSteps steps{[&](const fs::path&, const fs::path&) {
                               ++renames;
                               return std::make_error_code(std::errc::device_or_resource_busy);
                           },
                           [&](std::chrono::milliseconds ms) { waits.push_back(ms); }};
    auto r = write_file_atomic(target, "new", steps);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Could not save " + target.string() + ": " +
                             std::make_error_code(std::errc::device_or_resource_busy).message() +
                             ". Another program may be holding the file (OneDrive, or another Brennock program); "
                             "try again in a moment.");
    EXPECT_EQ(renames, 5);
    // Five tries have four waits between them: there is none after the last failure. The old
    // content must still stand afterwards, and the temporary file must be gone although it was
    // never renamed.
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{40ms, 120ms, 300ms, 600ms}));
    EXPECT_EQ(*read_whole_file(target), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"index.json"});
}

TEST_F(AtomicWriteTest, RenameSucceedingOnALaterTryWrites) {
    const fs::path target = dir / "a.kty";
    int renames = 0;
    auto real = system_write_steps();
    AtomicWriteSteps steps{[&](const fs::path& from, const fs::path& to) {
                               // The counter goes up before the comparison, so calls 1 and 2 are
                               // refused and call 3 does the real rename. Permission denied must
                               // therefore count as an error that may pass, like a busy file.
                               if (++renames < 3) return std::make_error_code(std::errc::permission_denied);
                               return real.rename(from, to);
                           },
                           [](std::chrono::milliseconds) {}};
    ASSERT_TRUE(write_file_atomic(target, "body", steps).ok());
    EXPECT_EQ(renames, 3);
    EXPECT_EQ(*read_whole_file(target), "body");
    EXPECT_EQ(names(), std::vector<std::string>{"a.kty"});
}

TEST_F(AtomicWriteTest, TargetThatIsAFolderIsNotRetried) {
    fs::create_directories(dir / "taken.json" / "inner");
    int renames = 0;
    auto real = system_write_steps();
    // The real rename(2) refuses to put a file over a folder, and waiting cannot change that. The
    // error must end the write after one try, so the wait step fails the test if it is reached.
    // The message is still the "Could not save" one, because the bytes had already been written.
    AtomicWriteSteps steps{[&](const fs::path& from, const fs::path& to) {
                               ++renames;
                               return real.rename(from, to);
                           },
                           [](std::chrono::milliseconds) { ADD_FAILURE() << "waited"; }};
    auto r = write_file_atomic(dir / "taken.json", "x", steps);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("Could not save " + (dir / "taken.json").string() + ": ")) << r.error();
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(names(), std::vector<std::string>{"taken.json"});
}

TEST_F(AtomicWriteTest, MissingFolderFailsWhileWritingWithoutRetry) {
    const fs::path target = dir / "no" / "such" / "index.json";
    // The temporary file belongs in the target's folder, which does not exist, so the write must
    // end before any rename. The success returned here only satisfies the signature. "Could not
    // write" in the message, in place of "Could not save", shows which stage failed.
    AtomicWriteSteps steps{[](const fs::path&, const fs::path&) {
                               ADD_FAILURE() << "renamed";
                               return std::error_code();
                           },
                           [](std::chrono::milliseconds) {}};
    auto r = write_file_atomic(target, "x", steps);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Could not write " + target.string() + ": " +
                             std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST_F(AtomicWriteTest, StaleTemporaryFilesOfTheSameTargetAreSwept) {
    // Only the first file meets both conditions: it is a temporary file of index.json and older
    // than 600 seconds. The others each miss one, by age (30 s), by form (.bak) or by target
    // (other.json).
    touch("index.json.77-1700000000000000000-3.tmp", 700s);
    touch("index.json.78-1700000000000000000-4.tmp", 30s);
    touch("index.json.bak", 700s);
    touch("other.json.77-1700000000000000000-3.tmp", 700s);
    ASSERT_TRUE(write_file_atomic(dir / "index.json", "{}\n").ok());
    EXPECT_EQ(names(), (std::vector<std::string>{"index.json", "index.json.78-1700000000000000000-4.tmp",
                                                 "index.json.bak", "other.json.77-1700000000000000000-3.tmp"}));
}

TEST_F(AtomicWriteTest, APathWithANulIsRefusedAndNothingIsWritten) {
    // The system would stop reading the path at the NUL and write "A.kty" in place.
    const fs::path target((dir / "A.kty").native() + std::string("\0.bak", 5));
    // The suffix was built with a length of 5 so that its leading NUL is kept. The refusal has to
    // come before any file is opened: the folder stays empty, without "A.kty" and without a
    // temporary file.
    const Status written = write_file_atomic(target, "{}\n");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Could not write " + target.string() + ": the path holds a NUL character.");
    EXPECT_TRUE(names().empty());
}

TEST_F(AtomicWriteTest, StartUpSweepTakesOnlyWhatEndedProgramsLeft) {
    // Process 100 has ended; 200 is running now.
    auto running = [](std::uint64_t pid) { return pid == 200; };
    touch("A.kty.100-1700000000000000000-0.tmp", 61s);     // ended a while ago: swept
    touch("B.kty.100-1700000000000000000-1.tmp", 30s);     // too recent to be sure: kept
    touch("C.kty.200-1700000000000000000-2.tmp", 300s);    // its program still runs: kept
    touch("D.kty.200-1700000000000000000-3.tmp", 700s);    // older than any write: swept
    touch("index.json.100-1-2.tmp", 700s);                 // any target: swept
    touch("F.kty.100-1700000000000000000-5.tmp", -3600s);  // ended, the clock set back since: swept
    touch("G.kty.200-1700000000000000000-6.tmp", -3600s);  // the same, its program still runs: kept
    touch("notes.tmp", 700s);                              // not a temporary of a write
    // These three are old enough, and process 100 has ended, so only the form of the name spares
    // them: a letter among the nanoseconds, two numbers where three are needed, and an empty
    // target name.
    touch("E.kty.100-17x-0.tmp", 700s);
    touch("E.kty.100-1.tmp", 700s);
    touch(".100-1-2.tmp", 700s);
    // The present is read after the files were dated, so their ages can only have grown a little:
    // 61 s stays beyond the limit of 60, and 30 s stays well within it.
    sweep_abandoned_temporaries(dir, fs::file_time_type::clock::now(), running);
    EXPECT_EQ(names(), (std::vector<std::string>{".100-1-2.tmp", "B.kty.100-1700000000000000000-1.tmp",
                                                 "C.kty.200-1700000000000000000-2.tmp", "E.kty.100-1.tmp",
                                                 "E.kty.100-17x-0.tmp", "G.kty.200-1700000000000000000-6.tmp",
                                                 "notes.tmp"}));
}

TEST_F(AtomicWriteTest, InAFolderSharedWithOtherProgramsTheSweepTakesOnlyItsOwnKindOfFile) {
    auto running = [](std::uint64_t pid) { return pid == 200; };
    touch("Race.bkprop.100-1700000000000000000-0.tmp", 61s);   // Ketterly's kind, its program ended: swept
    touch("RACE.BKPROP.100-1700000000000000000-1.tmp", 700s);  // any letter case: swept
    touch("Live.bkprop.200-1700000000000000000-2.tmp", 300s);  // its program still runs: kept
    touch("recipes.db.100-1700000000000000000-3.tmp", 700s);   // another kind of file: kept
    // The target's name here is just "bkprop", with no dot before it, so it has no extension that
    // could match.
    touch("bkprop.100-1700000000000000000-4.tmp", 700s);       // no target of that kind: kept
    touch("Race.bkprop.tmp", 700s);                            // not a temporary of a write: kept
    sweep_abandoned_temporaries(dir, fs::file_time_type::clock::now(), running, "bkprop");
    EXPECT_EQ(names(), (std::vector<std::string>{"Live.bkprop.200-1700000000000000000-2.tmp", "Race.bkprop.tmp",
                                                 "bkprop.100-1700000000000000000-4.tmp",
                                                 "recipes.db.100-1700000000000000000-3.tmp"}));
}

TEST_F(AtomicWriteTest, TheSweepJudgesATemporaryFileByTheTargetItWasWrittenFor) {
    auto running = [](std::uint64_t pid) { return pid == 200; };
    // A staged plan's own temporary file, and a staged plan, both of a plan: swept.
    touch("Plan n1.json.100-1700000000000000000-0.tmp.100-1700000000000000001-5.tmp", 61s);
    touch("Plan n2.json.100-1700000000000000000-1.tmp", 61s);
    touch("Plan n3.json.200-1700000000000000000-2.tmp.200-1700000000000000001-6.tmp", 61s);  // still written: kept
    // Taking off one layer leaves "notes.tmp", which carries no process, time and counter, so the
    // peeling stops there. The extension is then "tmp" and not "json". For n1 above, two layers
    // come off and "Plan n1.json" remains.
    touch("notes.tmp.100-1700000000000000001-7.tmp", 700s);  // a temporary of no plan: kept
    sweep_abandoned_temporaries(dir, fs::file_time_type::clock::now(), running, "json");
    EXPECT_EQ(names(), (std::vector<std::string>{"Plan n3.json.200-1700000000000000000-2.tmp.200-1700000000000000001-6.tmp",
                                                 "notes.tmp.100-1700000000000000001-7.tmp"}));
}

TEST_F(AtomicWriteTest, InAnotherProgramsInboxTheSweepTakesOnlyItemsOfItsOwnPrefix) {
    auto running = [](std::uint64_t pid) { return pid == 200; };
    touch("kts_20250307T090502_2b3c4d.json.100-1700000000000000000-0.tmp", 61s);  // ours, ended: swept
    touch("kts_20250307T090502_2b3c4e.json.200-1700000000000000000-1.tmp", 61s);  // ours, still written: kept
    touch("bkb_20250307T090502_2b3c4d.json.100-1700000000000000000-2.tmp", 700s); // another sender's: kept
    touch("kts_20250307T090502_2b3c4f.bkprop.100-1700000000000000000-3.tmp", 700s); // not an item: kept
    // Extension and prefix must both match. The last two files are 700 s old and would be swept on
    // age alone; one fails the prefix, the other the extension.
    sweep_abandoned_temporaries(dir, fs::file_time_type::clock::now(), running, "json", "kts_");
    EXPECT_EQ(names(), (std::vector<std::string>{"bkb_20250307T090502_2b3c4d.json.100-1700000000000000000-2.tmp",
                                                 "kts_20250307T090502_2b3c4e.json.200-1700000000000000000-1.tmp",
                                                 "kts_20250307T090502_2b3c4f.bkprop.100-1700000000000000000-3.tmp"}));
}

TEST_F(AtomicWriteTest, ReplacingAFileKeepsItsPermissions) {
    const fs::path target = dir / "Private.bkprop";
    ASSERT_TRUE(write_file_atomic(target, "first").ok());
    // The target is replaced by a newly made file, whose bits would otherwise not follow the old
    // one. Three different modes (0600, 0640 and 0744) are tried so that no single default could
    // pass them all.
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
        fs::permissions(target, mode);
        ASSERT_TRUE(write_file_atomic(target, "again").ok());
        EXPECT_EQ(fs::status(target).permissions(), mode);
        EXPECT_EQ(*read_whole_file(target), "again");
    }
}

TEST_F(AtomicWriteTest, CreatingNeverReplacesWhatStandsAtTheName) {
    const fs::path target = dir / "Race.bkprop";
    auto made = create_file_atomic(target, "ours");
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(*made, FileCreation::created);
    EXPECT_EQ(*read_whole_file(target), "ours");

    // Already there, and put there between the writing and the rename.
    auto again = create_file_atomic(target, "second");
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, FileCreation::name_taken);
    EXPECT_EQ(*read_whole_file(target), "ours");

    const fs::path late = dir / "Late.bkprop";
    // The hook runs once the temporary file is written, so a check made at the start has already
    // found the name free. Only a rename that refuses to replace can still protect "theirs".
    auto raced = create_file_atomic(late, "ours", [&] { std::ofstream(late) << "theirs"; });
    ASSERT_TRUE(raced.ok()) << raced.error();
    EXPECT_EQ(*raced, FileCreation::name_taken);
    EXPECT_EQ(*read_whole_file(late), "theirs");
    EXPECT_EQ(names(), (std::vector<std::string>{"Late.bkprop", "Race.bkprop"}));  // no temporary file is left

    // A missing folder is an error and must not be reported as name_taken, which would send a
    // caller looking for another name.
    auto nowhere = create_file_atomic(dir / "absent" / "A.bkprop", "x");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_TRUE(nowhere.error().starts_with("Could not write " + (dir / "absent" / "A.bkprop").string() + ": "))
        << nowhere.error();
}

TEST(TemporaryFileName, TheWriterIsReadBackFromTheName) {
    EXPECT_EQ(temporary_file_writer(temporary_file_name("index.json", 4242, 1797400000123456789ull, 7)), 4242u);
    // Dots in the target's name are allowed; the numbers are those after the last dot before the
    // ending.
    EXPECT_EQ(temporary_file_writer("my.design.kty.9-1-0.tmp"), 9u);
    // In order: no numbers, no ending, an empty process id, four numbers, an empty counter, an
    // empty target name, and a process id of twenty nines, which exceeds the largest 64-bit value,
    // 18446744073709551615.
    for (const char* other : {"index.json.tmp", "index.json.4242-1-7", "index.json.-1-7.tmp", "index.json.4-1-7-2.tmp",
                              "index.json.4-1-.tmp", ".4-1-7.tmp", "index.json.99999999999999999999-1-7.tmp"})
        EXPECT_EQ(temporary_file_writer(other), std::nullopt) << other;
    EXPECT_EQ(temporary_file_writer("wnd_a.json.12-1-7.claimed", ".claimed"), 12u);
    EXPECT_EQ(temporary_target_name("wnd_a.json.12-1-7.claimed", ".claimed"), "wnd_a.json");
    // The ending is part of the form: without naming ".claimed", the same file is not taken for a
    // temporary file of a write.
    EXPECT_EQ(temporary_file_writer("wnd_a.json.12-1-7.claimed"), std::nullopt);
    const std::pair<std::string_view, std::string_view> written[] = {
        {"plan.json.7-1-0.tmp.7-2-1.tmp", "plan.json"},
        {"plan.json.7-1-0.tmp", "plan.json"},
        {"plan.json", "plan.json"},
        {"plan.json.7-1.tmp", "plan.json.7-1.tmp"},
    };
    for (const auto& [name, target] : written) EXPECT_EQ(written_target_name(name), target) << name;
}

TEST(TemporaryFileName, ProcessesAreToldRunningOrEnded) {
    EXPECT_TRUE(process_is_running(static_cast<std::uint64_t>(::getpid())));
    const pid_t child = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the output
    // buffers it copied from the test program.
    if (child == 0) ::_exit(0);
    // A failed fork gives -1, and waitpid(-1) would wait for any child. The wait itself matters
    // too: until it is done, an ended child keeps its process id in the system.
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(process_is_running(static_cast<std::uint64_t>(child)));
    EXPECT_FALSE(process_is_running(0));
}

// Process, time and counter all differ, so a changed order of the fields would show.
TEST(TemporaryFileName, NamesTargetProcessTimeAndCounter) {
    EXPECT_EQ(temporary_file_name("index.json", 4242, 1797400000123456789ull, 7),
              "index.json.4242-1797400000123456789-7.tmp");
}

}  // namespace
}  // namespace ketterly
