/*
 * Pins down how texts become file names, how extensions and stems are split, which names count as
 * plain and when two paths mean one file. These checks work on text alone, except the same-file
 * test, which builds a real folder under the temp directory. The library check at the end feeds a
 * fixed Documents path through a lambda, so it needs no such folder on disk.
 */
#include "files/file_names.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "files/shared_folders.hpp"

namespace ketterly {
namespace {

TEST(FileNames, SanitizeSkipsBlanksAndReplacesReservedAndControlCharacters) {
    // The literals are split before "code" because a hex escape takes in all hex digits that
    // follow, and "c" is one.
    EXPECT_EQ(sanitize_file_name({"  ", "A/B: test?", "\xC3\x9Cn\xC3\xAF" "code"}),
              (std::vector<std::string>{"A_B_ test_", "\xC3\x9Cn\xC3\xAF" "code"}));
    // A tab inside, and U+0085 (a C1 control) inside, become "_".
    EXPECT_EQ(sanitize_file_name({"a\tb\xC2\x85" "c"}), std::vector<std::string>{"a_b_c"});
}

TEST(FileNames, DialogStem) {
    // In the "M-1" case the outer tab, space and newline are trimmed, while the three inner
    // controls give three underscores: U+0085 counts once although it is two bytes in UTF-8.
    struct Case {
        const char* name;
        const char* stem;
    } cases[] = {{"   ", "Motor"}, {"a/b", "a_b"}, {"  Big one  ", "Big one"}, {"", "Motor"}, {"x|y*z", "x_y_z"},
                 {"\tM-1\x01\x7f\u0085x \n", "M-1___x"}, {"Motor: second?", "Motor_ second_"}};
    for (auto c : cases) EXPECT_EQ(dialog_file_stem(c.name, "Motor"), c.stem) << c.name;
}

TEST(FileNames, ExtensionRules) {
    EXPECT_TRUE(has_extension("X.KTY", "kty"));
    EXPECT_TRUE(has_extension("a.b.kty", "kty"));
    // A leading dot starts the name, not an extension, so ".kty" has none and ".ric" is its own
    // stem.
    EXPECT_FALSE(has_extension(".kty", "kty"));
    EXPECT_FALSE(has_extension("notes.txt", "kty"));
    EXPECT_FALSE(has_extension("kty", "kty"));
    EXPECT_EQ(file_stem("Test.mk2.ric"), "Test.mk2");
    EXPECT_EQ(file_stem(".ric"), ".ric");
    EXPECT_EQ(file_extension(".."), "");
}

TEST(FileNames, PlainNamesOnly) {
    for (const char* bad : {"..\\x.kty", "sub/x.kty", "D:x.kty", "", "..", ".", "a..b.kty", "/etc/passwd"})
        EXPECT_FALSE(is_plain_file_name(bad)) << bad;
    for (const char* good : {"X.KTY", "My motor.kty", "a.b.kty"}) EXPECT_TRUE(is_plain_file_name(good)) << good;
    // The explicit length keeps the NUL in the view; built from the bare literal it would end at
    // "a", which is a plain name.
    EXPECT_FALSE(is_plain_file_name(std::string_view("a\0b.kty", 7)));
}

TEST(FileNames, SameFileFollowsLinksAndFallsBackToText) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ketterly-same-" + std::to_string(::getpid()));
    // "sub" has to exist, since "sub/.." is resolved on disk.
    fs::create_directories(dir / "sub");
    { std::ofstream(dir / "a.kty") << "x"; }
    EXPECT_TRUE(is_same_file(dir / "a.kty", dir / "sub" / ".." / "a.kty"));
    // Neither path resolves, so the differing texts decide, although both spell the same place.
    EXPECT_FALSE(is_same_file(dir / "missing.kty", dir / "sub" / ".." / "missing.kty"));
    EXPECT_TRUE(is_same_file(dir / "missing.kty", dir / "missing.kty"));
    fs::remove_all(dir);
}

TEST(SharedFolders, LibraryDesignFileNameOnlyDirectlyInMotors) {
    namespace fs = std::filesystem;
    AppHandle app;
    app.documents_folder = []() -> Result<fs::path> { return fs::path("/home/u/Documents"); };
    const fs::path motors = "/home/u/Documents/Brennock/Motors";
    EXPECT_EQ(library_design_file_name(app, motors / "A.kty"), "A.kty");
    EXPECT_EQ(library_design_file_name(app, motors / "sub" / "A.kty"), std::nullopt);
    EXPECT_EQ(library_design_file_name(app, fs::path("/tmp/A.kty")), std::nullopt);
    EXPECT_EQ(library_design_file_name(app, std::nullopt), std::nullopt);
    // A handle without documents_folder makes motors_folder() fail, which the name lookup turns
    // into nullopt.
    AppHandle lost;
    EXPECT_EQ(library_design_file_name(lost, motors / "A.kty"), std::nullopt);
    EXPECT_EQ(motors_folder(lost).error(), "Could not find the Documents folder.");
}

}  // namespace
}  // namespace ketterly
