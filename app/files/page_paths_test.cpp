/*
 * Checks the two halves of the path traffic with the page: the byte-exact text encoding, and the
 * decision whether a path the page sends may be used. The encoding test needs no disk, while the
 * fixture tests build a Motors folder under a fresh root and point an AppHandle at it. Acceptance
 * depends on that handle's documents_folder and on the chosen paths held in its AppState, so tests
 * vary one or the other to see what remains allowed.
 */
#include "files/page_paths.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "files/shared_folders.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

TEST(PagePaths, EveryFileNameRoundTripsThroughJsonText) {
    // Byte 0xE9 becomes U+EFE9, written EE BF A9. A name that already holds U+EF80 (EE BE 80) has
    // its three bytes carried singly as U+EFEE, U+EFBE and U+EF80; left as it was, it would come
    // back as the single byte 0x80.
    struct Case {
        const char* what;
        std::string native;
        std::string page;  // the text the page sees
    } cases[] = {
        {"ASCII", "/m/Bates 2.kty", "/m/Bates 2.kty"},
        {"UTF-8 letters and an emoji", "/m/caf\xC3\xA9 \xF0\x9F\x9A\x80.kty", "/m/caf\xC3\xA9 \xF0\x9F\x9A\x80.kty"},
        {"Latin-1 byte", "/m/caf\xE9.kty", "/m/caf\xEE\xBF\xA9.kty"},  // U+EFE9
        {"a name holding a stand-in code point itself", "/m/\xEE\xBE\x80", "/m/\xEE\xBF\xAE\xEE\xBE\xBE\xEE\xBE\x80"},
        {"overlong slash", "/m/\xC0\xAF", "/m/\xEE\xBF\x80\xEE\xBE\xAF"},
        {"surrogate", "/m/\xED\xA0\x80", "/m/\xEE\xBF\xAD\xEE\xBE\xA0\xEE\xBE\x80"},
        {"cut-off sequence at the end", "/m/x\xE2\x82", "/m/x\xEE\xBF\xA2\xEE\xBE\x82"},
        {"above U+10FFFF", "/m/\xF4\x90\x80\x80", "/m/\xEE\xBF\xB4\xEE\xBE\x90\xEE\xBE\x80\xEE\xBE\x80"},
    };
    for (const auto& c : cases) {
        const std::string page = page_text_of_path(c.native);
        EXPECT_EQ(page, c.page) << c.what;
        // The page receives it inside JSON, which holds only well-formed UTF-8.
        const std::string json = Json(page).dump();
        EXPECT_EQ(native_of_page_text(Json::parse(json).get<std::string>()), c.native) << c.what;
    }
}

// The handle points at `state` and its lambda captures the fixture, so copies of `app` work only
// while the fixture lives.
struct PagePathTest : ::testing::Test {
    fs::path root;
    fs::path motors;
    AppState state;
    AppHandle app;
    void SetUp() override {
        root = fresh_test_folder("ketterly-page");
        motors = root / "Documents" / "Brennock" / "Motors";
        fs::create_directories(motors);
        app.state = &state;
        app.documents_folder = [this]() -> Result<fs::path> { return root / "Documents"; };
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(PagePathTest, OnlyLibraryFilesAndChosenFilesAreAccepted) {
    const std::string outside = "Ketterly opens and saves only designs in the library (" + motors.string() +
                                ") and files you chose in a dialog, and ";
    fs::create_directories(root / "elsewhere");
    // The link's own path lies in Motors as text, but its target does not, so "link/x.kty" passes
    // the lexical check and fails once links are followed.
    fs::create_symlink(root / "elsewhere", motors / "link");
    // A.kty and sub/B.kty are never created: a path is accepted for saving too, so the file need
    // not exist. The relative "../" case and the NUL case also contain "..", which fixes the order
    // of checks: NUL first, then absolute, then "..". The Motors folder itself is refused because
    // only entries beneath it count.
    struct Case {
        std::string text;
        std::string refusal;  // empty: accepted
    } cases[] = {
        {(motors / "A.kty").string(), ""},
        {(motors / "sub" / "B.kty").string(), ""},
        {"../../../../etc/passwd", "Ketterly opens and saves files only by their full path, and ../../../../etc/passwd is not one."},
        {"A.kty", "Ketterly opens and saves files only by their full path, and A.kty is not one."},
        {(motors / ".." / ".." / "x.kty").string(),
         "Ketterly does not follow \"..\" in a path: " + (motors / ".." / ".." / "x.kty").string() + "."},
        {"/etc/passwd", outside + "/etc/passwd is neither. Use Open… or Save as… to pick it."},
        {motors.string(), outside + motors.string() + " is neither. Use Open… or Save as… to pick it."},
        {(motors / "link" / "x.kty").string(),
         outside + (motors / "link" / "x.kty").string() + " is neither. Use Open… or Save as… to pick it."},
        {(motors / "A.kty").string() + std::string("\0/../x", 6),
         "The path holds a NUL character, which no file name can hold."},
    };
    for (const auto& c : cases) {
        auto checked = page_path(app, c.text);
        if (c.refusal.empty()) {
            // The streamed message is evaluated only when the assertion fails, so error() is not
            // asked of a successful result.
            ASSERT_TRUE(checked.ok()) << c.text << ": " << checked.error();
            EXPECT_EQ(checked->native(), c.text);
        } else {
            ASSERT_FALSE(checked.ok()) << c.text;
            EXPECT_EQ(checked.error(), c.refusal);
        }
    }
}

TEST_F(PagePathTest, AFileChosenInADialogIsAcceptedFromThenOn) {
    // Nothing is created at this path; acceptance rests on the remembered choice, not on the disk.
    const fs::path chosen = root / "elsewhere" / "Mine.kty";
    EXPECT_FALSE(page_path(app, chosen.string()).ok());
    remember_chosen_path(app, chosen);
    EXPECT_TRUE(page_path(app, chosen.string()).ok());
    // A "." step is another spelling of the chosen file and must still match.
    EXPECT_TRUE(page_path(app, (root / "elsewhere" / "." / "Mine.kty").string()).ok());
    // Choosing one file does not open up its folder.
    EXPECT_FALSE(page_path(app, (root / "elsewhere" / "Other.kty").string()).ok());

    // Another run knows nothing of it; without Documents only chosen files remain.
    AppState later;
    // The copy keeps the same Documents folder, so the fresh AppState alone causes the refusal.
    AppHandle next = app;
    next.state = &later;
    EXPECT_FALSE(page_path(next, chosen.string()).ok());
    // With no documents_folder the library is unknown, and the message leaves out the folder in
    // brackets.
    AppHandle lost;
    lost.state = &state;
    EXPECT_TRUE(page_path(lost, chosen.string()).ok());
    EXPECT_EQ(page_path(lost, "/etc/passwd").error(),
              "Ketterly opens and saves only designs in the library and files you chose in a dialog, and "
              "/etc/passwd is neither. Use Open… or Save as… to pick it.");
}

TEST_F(PagePathTest, ALibraryNameThatIsNotUtf8IsFoundByItsPageText) {
    const std::string native = (motors / "caf\xE9.kty").native();
    // The byte E9 goes out as three bytes of page text and has to come back as one, or the path
    // would name another file.
    auto checked = page_path(app, page_text_of_path(native));
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(checked->native(), native);
}

}  // namespace
}  // namespace ketterly
