// The propellant library through real files in a temporary folder.
#include "propellant_library/library_folder.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "files/atomic_write.hpp"
#include "files/read_file.hpp"
#include "json/write.hpp"
#include "library/templates.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/propellant_document.hpp"
#include "propellant_library/propellant_link.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// Wimpy Red without Ombrant's id: a propellant this program may file.
Propellant local_propellant(std::string name) {
    // Wimpy Red as built carries Ombrant's id and a revision, and add_to_library refuses it for
    // that. Clearing both lets a test file the copy, and a test that needs an id or a revision
    // sets it again on its own copy.
    Propellant p = wimpy_red();
    p.id.reset();
    p.revision.reset();
    p.name = std::move(name);
    return p;
}

// The text of a propellant document with a generator of the test's choosing, which is how a test
// passes a file off as Ombrant's, Ketterly's or another program's. A failed write is reported and
// gives an empty string; the fatal ASSERT macros cannot be used here because they need a function
// returning void.
std::string document(const Propellant& p, std::string_view generator) {
    auto text = write_propellant_document(p, generator);
    EXPECT_TRUE(text.ok());
    return text ? *text : std::string();
}

// The platform's own wording for an error, so that an expected message holds whatever words the
// system uses.
std::string system_text(std::errc e) { return std::make_error_code(e).message(); }

// Gives each test an empty library folder on the real file system, with helpers to plant a file
// and to read one back. Tests may therefore count every entry in the folder, and nothing carries
// over from one test to the next.
struct LibraryFolderTest : ::testing::Test {
    fs::path folder;

    void SetUp() override {
        // The library is a child of the temporary folder, not the temporary folder itself;
        // TearDown relies on this when it removes the parent.
        folder = fresh_test_folder("ketterly-proplib") / "Propellants";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder.parent_path()); }

    // Writes the bytes exactly as given, replacing what the file held. The stream is a temporary
    // that closes at the end of the statement, so the whole file is on disk before the next line
    // of a test runs.
    void put(const std::string& file, const std::string& bytes) { std::ofstream(folder / file, std::ios::binary) << bytes; }
    // The bytes of a library file. A file that cannot be read gives its error in parentheses
    // instead, so a comparison fails showing the cause rather than dereferencing an empty result.
    std::string held(const std::string& file) {
        auto bytes = read_whole_file(folder / file);
        return bytes ? *bytes : "(" + bytes.error() + ")";
    }
};

// Works through the cleaning steps together. "LOX/AL 2.  " is trimmed to "LOX/AL 2.", its slash
// becomes "_" and its last dot goes, leaving "LOX_AL 2"; ". . ." loses everything and falls back
// to "Propellant". A leading dot is kept, as ".hidden" shows, and of dots in a row every second
// one becomes "_", so "v1...2" gives "v1._.2".
TEST(LibraryFileName, NamesAreFiledUnderTheirCleanedName) {
    const struct {
        std::string name;
        std::string file;
    } cases[] = {
        {"LOX/AL 2.  ", "LOX_AL 2.bkprop"},
        {". . .", "Propellant.bkprop"},
        {"", "Propellant.bkprop"},
        {"  PBAN 12/3 ", "PBAN 12_3.bkprop"},
        {"Mix/B:2", "Mix_B_2.bkprop"},
        {"x?", "x_.bkprop"},
        {"\xC3\x89toile", "\xC3\x89toile.bkprop"},  // Étoile keeps its accent
        {"a\x01" "b\x7F" "c\xC2\x85", "a_b_c.bkprop"},   // control characters, U+0085 trimmed at the end
        {"a\x01" "b\xC2\x90" "c", "a_b_c.bkprop"},       // U+0090 inside
        {".hidden", ".hidden.bkprop"},
        {"A_B. ", "A_B.bkprop"},
        // Two dots in a row never reach the file name: removal refuses "..".
        {"a..b", "a._b.bkprop"},
        {"...a", "._.a.bkprop"},
        {"v1...2", "v1._.2.bkprop"},
        // Invisible and direction characters are dropped: a right-to-left
        // override would show "Red\u202Egpj.exe" as another name.
        {"Red\u202Egpj.exe", "Redgpj.exe.bkprop"},
        {"Zero\u200Bwidth\u200D\u200E\u200F", "Zerowidth.bkprop"},
        {"\uFEFFBom \u2066iso\u2069 \u202Aemb\u202C \u2060", "Bom iso emb.bkprop"},
        {"soft\u00ADhyphen\U000E0041tag\u061C", "softhyphentag.bkprop"},
        {"\u200B\u200B", "Propellant.bkprop"},
        {"a.\u200B.b", "a._b.bkprop"},  // dots the dropped character kept apart are still broken up
        {"\xE2\u202E\x80\x8B", "\xE2_\x80\x8B.bkprop"},  // never joins stray bytes into a new character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(library_file_name(c.name), c.file) << c.name;
        // Holds for the whole file name, extension included. "A_B. " would end in "..bkprop" if
        // its last dot were kept, and remove_from_library would then refuse the file.
        EXPECT_FALSE(contains_dot_dot(library_file_name(c.name))) << c.name;
    }
}

TEST(LibraryFileName, TwoDotsAnywhere) {
    // The first element spells out std::pair because a bare braced list has no type of its own to
    // deduce; the others follow it. "a.b.c" shows that dots must be adjacent to count.
    for (auto [text, dots] : {std::pair{"..x", true}, {"x..", true}, {"a..b", true}, {"..", true}, {"a.b.c", false},
                              {".", false}, {"", false}}) {
        EXPECT_EQ(contains_dot_dot(text), dots) << text;
    }
}

// Either sign is enough. The generator is matched from its start, ignoring case and leading white
// space, so "  OMBRANT" counts and "My Ombrant" does not. The id needs the whole prefix: "bkp_"
// alone counts, "bkp" does not, and it outweighs a generator that names Ketterly.
TEST(LibraryPublisher, GeneratorOrIdPrefix) {
    const struct {
        std::string generator;
        std::optional<std::string> id;
        bool ombrant;
    } cases[] = {
        {"Ombrant 3.1", std::nullopt, true},
        {"  OMBRANT", std::nullopt, true},
        {"Ketterly 0.34.0", "bkp_0123456789abcdef01234567", true},
        {"Ketterly 0.34.0", "bkp_", true},
        {"", "bkp", false},
        {"Ketterly 0.34.0", "kxp_0123", false},
        {"My Ombrant", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(published_by_ombrant(c.generator, c.id), c.ombrant) << c.generator;
}

// Covers the four states check_library_removal can answer: absent, added here, published by
// Ombrant, and refused with a reason. Filing and removing both build their sentences from these
// states, so the wording matters as much as the state.
TEST_F(LibraryFolderTest, ReplacementRuleTellsWhoWroteAFile) {
    Propellant ombrant_id = local_propellant("O");
    ombrant_id.id = "bkp_0123456789abcdef01234567";
    // Leading spaces and capitals in the generator do not stop Ketterly from knowing its own file.
    put("ours.bkprop", document(local_propellant("Ours"), "  KETTERLY 1.0"));
    put("theirs.bkprop", document(local_propellant("Theirs"), "Ombrant 2.0"));
    // Names Ketterly as its generator but carries an Ombrant id. The id decides, so the file
    // counts as published by Ombrant and is left alone.
    put("claimed.bkprop", document(ombrant_id, "Ketterly 0.34.0"));
    put("other.bkprop", document(local_propellant("W"), "Wendle 1.2"));
    // Valid JSON without a generator: the file can be read but names no writer, so it is refused
    // as another program's. A generator of nothing but spaces, in the next file, is treated the
    // same way.
    put("blank.bkprop", "{}");
    put("spaces.bkprop", R"({"generator":"   "})");
    // JSON cut off after the colon, so not even the header can be read. This gives a different
    // reason from a readable file with no generator.
    put("broken.bkprop", "{\"generator\":");
    fs::create_directory(folder / "dir.bkprop");

    EXPECT_TRUE(std::holds_alternative<LibraryAbsent>(check_library_removal(folder / "gone.bkprop")));
    EXPECT_TRUE(std::holds_alternative<LibraryAddedHere>(check_library_removal(folder / "ours.bkprop")));
    for (const char* f : {"theirs.bkprop", "claimed.bkprop"})
        EXPECT_TRUE(std::holds_alternative<LibraryPublishedByOmbrant>(check_library_removal(folder / f))) << f;
    // The reasons start in lower case and have no full stop because callers set them in the middle
    // of a sentence, after "because" or inside parentheses.
    const std::pair<const char*, std::string> refused[] = {
        {"other.bkprop", "it was written by Wendle 1.2"},
        {"blank.bkprop", "it was written by another program"},
        {"spaces.bkprop", "it was written by another program"},
        {"broken.bkprop", "it is not a propellant file Ketterly can read"},
        {"dir.bkprop", std::string("it could not be opened (") + kNotRegularFileText + ")"},
    };
    for (const auto& [f, reason] : refused) {
        auto state = check_library_removal(folder / f);
        // Must stop the test on failure: std::get on the next line throws when the variant holds
        // another state.
        ASSERT_TRUE(std::holds_alternative<LibraryRefused>(state)) << f;
        EXPECT_EQ(std::get<LibraryRefused>(state).reason, reason);
    }
}

// Fills the folder with one file of each kind the listing must tell apart: readable, unreadable
// but named, and left out without a word. The last group is the bare ".bkprop", the ".bak" copy,
// the text file, the subfolder and the dangling link, none of which appears in either list.
TEST_F(LibraryFolderTest, ListingKeepsPropellantFilesAndNamesTheUnreadable) {
    Propellant b = local_propellant("beta");
    Propellant a_upper = local_propellant("Alpha");
    Propellant a_lower = local_propellant("alpha");
    Propellant ombrant = local_propellant("Gamma");
    ombrant.id = "bkp_0123456789abcdef01234567";
    ombrant.revision = 4;
    // The extension is matched whatever its case. The file name begins with X while the propellant
    // is "beta", which shows that entries are sorted by propellant name first.
    put("X.BKPROP", document(b, "Ketterly 0.34.0"));
    // "Alpha" and "alpha" are equal once lower-cased, so the file name breaks the tie: y.bkprop
    // comes before z.bkprop, although "alpha" was written later.
    put("z.bkprop", document(a_upper, "Ketterly 0.34.0"));
    put("y.bkprop", document(a_lower, "Ketterly 0.34.0"));
    put("g.bkprop", document(ombrant, "Ketterly 0.34.0"));
    put(".bkprop", document(b, "Ketterly"));
    put("x.bkprop.bak", document(b, "Ketterly"));
    put("notes.txt", "x");
    fs::create_directory(folder / "sub.bkprop");
    put("empty.bkprop", "{}");
    // Its header can be read but the propellant is incomplete. The id and name are still kept in
    // the unreadable entry, so the file can be matched to a propellant.
    put("header.bkprop", R"({"generator":"Ombrant","propellant":{"id":"bkp_0123456789abcdef01234567","name":"Kept"}})");
    put("text.bkprop", "not json");
    fs::create_symlink(folder / "nowhere", folder / "dangling.bkprop");
    // Opening a pipe for reading normally blocks until something opens it for writing. A listing
    // that opened it that way would hang here rather than fail.
    ASSERT_EQ(::mkfifo((folder / "pipe.bkprop").c_str(), 0600), 0);
    {
        std::ofstream big(folder / "big.bkprop");
        // Seeking to the cap and writing one byte makes a file of the cap plus one, the smallest
        // size over the limit, without writing megabytes. The enclosing block closes the stream,
        // so the size is final before the folder is listed.
        big.seekp(static_cast<std::streamoff>(kMaxDocumentBytes));
        big << '}';
    }

    const LibraryListing listing = list_propellant_library(folder);
    EXPECT_EQ(listing.folder, folder.string());
    std::vector<std::string> files;
    for (const auto& e : listing.entries) files.push_back(e.file);
    // By lower-cased name, then by file name: alpha (y), Alpha (z), beta, Gamma.
    EXPECT_EQ(files, (std::vector<std::string>{"y.bkprop", "z.bkprop", "X.BKPROP", "g.bkprop"}));
    EXPECT_FALSE(listing.entries[0].ombrant);
    // This file's generator is Ketterly; the flag comes from the id alone.
    EXPECT_TRUE(listing.entries[3].ombrant);
    EXPECT_EQ(listing.entries[0].generator, "Ketterly 0.34.0");
    EXPECT_EQ(listing.entries[0].propellant.name, "alpha");

    // Fatal, since the loop below indexes this list by the positions in the expected table, which
    // is in file name order. The reader's part of a reason is taken from parse_propellant_document
    // itself where it can be, so the test does not fix that function's wording.
    ASSERT_EQ(listing.unreadable.size(), 5u);
    // Each reason names the file and what to do, then the reader's own words.
    auto cannot_read = [](const std::string& file) {
        return "Ketterly cannot read " + file +
               "; open it in the program that wrote it and save it again, or move it out of the Propellants "
               "folder. ";
    };
    const struct {
        std::string file;
        std::string reason;
        std::optional<std::string> id, name;
    } expected[] = {
        {"big.bkprop", cannot_read("big.bkprop") + "It is over 8 MiB, far larger than any propellant file.", {}, {}},
        {"empty.bkprop", cannot_read("empty.bkprop") + parse_propellant_document("{}").error(), {}, {}},
        {"header.bkprop", cannot_read("header.bkprop") + parse_propellant_document(held("header.bkprop")).error(),
         "bkp_0123456789abcdef01234567", "Kept"},
        {"pipe.bkprop", cannot_read("pipe.bkprop") + "It is not a regular file (a pipe, a device or a folder).", {},
         {}},
        {"text.bkprop", cannot_read("text.bkprop") + parse_propellant_document("not json").error(), {}, {}},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& u = listing.unreadable[i];
        EXPECT_EQ(u.file, expected[i].file);
        EXPECT_EQ(u.reason, expected[i].reason) << u.file;
        EXPECT_EQ(u.id, expected[i].id) << u.file;
        EXPECT_EQ(u.name, expected[i].name) << u.file;
    }
}

// What the listing keeps of the library's files is taken from one budget, in
// name order though they are read side by side: those past it are named by
// one entry whose sentence names the first few, whatever the threads do.
TEST_F(LibraryFolderTest, ManyLargeFilesAreKeptWithinOneBudget) {
    // White space after the closing brace leaves the document valid but makes the file a little
    // over 1 MiB. Sixteen such files come to more than the 16 MiB budget, so 15 are listed and 5
    // are left: three named and "2 more".
    const std::string pad(1024 * 1024, ' ');
    for (int i = 0; i < 20; ++i) {
        // Two digits keep name order the same as number order; without the zero, "p10" would sort
        // before "p2" and other files would be left out.
        const std::string n = std::string(i < 10 ? "0" : "") + std::to_string(i);
        put("p" + n + ".bkprop", document(local_propellant("P" + n), "Ketterly 0.34.0") + pad);
    }
    const LibraryListing listing = list_propellant_library(folder);
    ASSERT_EQ(listing.entries.size(), 15u);
    EXPECT_EQ(listing.entries.back().file, "p14.bkprop");
    ASSERT_EQ(listing.unreadable.size(), 1u);
    // The entry for the files left carries the name of the first of them, here the one straight
    // after the last file listed.
    EXPECT_EQ(listing.unreadable[0].file, "p15.bkprop");
    EXPECT_EQ(listing.unreadable[0].reason,
              "Ketterly did not list p15.bkprop, p16.bkprop, p17.bkprop and 2 more this time: the entries listed before "
              "them took the 16 MiB that one listing keeps. Move the propellants you no longer use out of the folder, "
              "and they are listed next time.");
}

// One file of another kind at the cap on one file, sorting first, hides no
// propellant: it costs its read and its sentence, and a design whose library
// copy is current is told so.
TEST_F(LibraryFolderTest, OneFileAtTheCapSortingFirstHidesNoPropellant) {
    const std::string head = R"({"format":"somebody.else","pad":")";
    // The filler is the wanted size less the head and the two closing characters, so the file ends
    // 10 bytes under the cap. It is small enough to be read and is then rejected for its format,
    // which is the dearest kind of unreadable file.
    put("A junk.bkprop", head + std::string(kMaxPropellantFileBytes - 10 - head.size() - 2, 'x') + "\"}");
    ASSERT_EQ(fs::file_size(folder / "A junk.bkprop"), kMaxPropellantFileBytes - 10);
    put("Wimpy Red.bkprop", document(wimpy_red(), "Ombrant 0.66"));
    const LibraryListing listing = list_propellant_library(folder);
    ASSERT_EQ(listing.entries.size(), 1u);
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "A junk.bkprop");
    EXPECT_TRUE(listing.unreadable[0].reason.starts_with("Ketterly cannot read A junk.bkprop;"))
        << listing.unreadable[0].reason;
    // Checks the link as well as the listing: had the junk file used up the budget, the library
    // copy of Wimpy Red would not be found and the state would not be "current".
    EXPECT_EQ(check_propellant_link(wimpy_red(), listing).state, "current");
}

// One propellant file linked under many names costs what it keeps under
// each: the listing keeps what its budget holds and names the rest.
TEST_F(LibraryFolderTest, OneFileLinkedUnderManyNamesIsKeptWithinTheBudget) {
    // With the links made below there are 40 names for one file on disk. Each name is charged in
    // full, so the count comes out as for 40 separate files: 15 listed, and with z.bkprop 26 left,
    // of which three are named and 23 counted.
    put("h00.bkprop", document(local_propellant("Linked"), "Ketterly 0.34.0") + std::string(1u << 20, ' '));
    for (int i = 1; i < 40; ++i)
        fs::create_hard_link(folder / "h00.bkprop",
                             folder / ("h" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bkprop"));
    // Ombrant's propellant, among the files left: never said to be missing.
    put("z.bkprop", document(wimpy_red(), "Ombrant 0.66") + std::string(1u << 20, ' '));
    const LibraryListing listing = list_propellant_library(folder);
    EXPECT_EQ(listing.entries.size(), 15u);
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "h15.bkprop");
    EXPECT_TRUE(listing.unreadable[0].reason.starts_with(
        "Ketterly did not list h15.bkprop, h16.bkprop, h17.bkprop and 23 more this time:"))
        << listing.unreadable[0].reason;
    // The library copy of this propellant is z.bkprop, one of the files left. The link must answer
    // "unreadable" rather than claim the propellant is missing, because the listing cannot tell.
    const PropellantLink link = check_propellant_link(wimpy_red(), listing);
    EXPECT_EQ(link.state, "unreadable");
    EXPECT_EQ(link.message,
              "Wimpy Red may be in Ombrant's library: Ketterly did not list every file of it this time. This design "
              "keeps its own copy, unchanged.");
}

// A folder of very many tiny files that are no propellants: each named costs
// the listing its entry, so that it names no more than its budget holds and
// counts the rest, and its answer stays within the budget.
TEST_F(LibraryFolderTest, VeryManyTinyFilesAreNamedWithinTheBudget) {
    constexpr int kFiles = 40000;
    // Starting at 100000 gives every name six digits, so name order is number order and the first
    // file left can be worked out from the count of those named.
    for (int i = 0; i < kFiles; ++i) put(std::to_string(100000 + i) + ".bkprop", "{}");
    const LibraryListing listing = list_propellant_library(folder);
    ASSERT_GT(listing.unreadable.size(), 1u);
    // The last entry stands for the files left and not for a file that was read, so it is not
    // counted. The check above guarantees that at least one other entry remains.
    const size_t named = listing.unreadable.size() - 1;
    std::uint64_t kept = 0;
    // Adds up the charge for each named file: its name, its sentence and a fixed amount per entry.
    // Without the fixed amount, a great many tiny files would seem to cost next to nothing.
    for (size_t i = 0; i < named; ++i) kept += listing.unreadable[i].file.size() + listing.unreadable[i].reason.size() + kEntryBytes;
    EXPECT_LE(kept, kListingBytes);
    ASSERT_LT(named, static_cast<size_t>(kFiles));
    EXPECT_TRUE(listing.unreadable.back().reason.starts_with("Ketterly did not list " +
                                                             std::to_string(100000 + named) + ".bkprop"))
        << listing.unreadable.back().reason;
    // Of the kFiles - named files left, the sentence names the first kUnreadNamed and counts the
    // others.
    EXPECT_NE(listing.unreadable.back().reason.find(" and " + std::to_string(kFiles - named - kUnreadNamed) + " more"),
              std::string::npos);
    // The budget bounds what is kept in memory; this checks that the JSON text sent to the page
    // stays under the same figure, member names and punctuation included.
    EXPECT_LT(write_library_listing(listing).size(), kListingBytes);
}

TEST_F(LibraryFolderTest, ListingTimesAndAbsentFolder) {
    put("old.bkprop", document(local_propellant("Old"), "Ketterly"));
    put("new.bkprop", document(local_propellant("New"), "Ketterly"));
    // One day before 1970. The time is held unsigned, so a negative value must become 0 and not
    // wrap round to a huge one. The two array elements are the access time and the last write
    // time.
    const struct timespec before_1970[2] = {{-86400, 0}, {-86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "old.bkprop").c_str(), before_1970, 0), 0);
    // One nanosecond short of the next second: the fraction is dropped and not rounded, so
    // 1700000000 is expected.
    const struct timespec then[2] = {{1700000000, 999999999}, {1700000000, 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "new.bkprop").c_str(), then, 0), 0);
    const LibraryListing listing = list_propellant_library(folder);
    ASSERT_EQ(listing.entries.size(), 2u);
    // "New" sorts before "Old", so the first entry is new.bkprop although it was written second.
    EXPECT_EQ(listing.entries[0].modified, 1700000000u);
    EXPECT_EQ(listing.entries[1].modified, 0u);

    // A library that does not exist yet is not an error: the listing still names the folder, and
    // its JSON has both lists, empty.
    const LibraryListing none = list_propellant_library(folder / "absent");
    EXPECT_EQ(none.folder, (folder / "absent").string());
    EXPECT_TRUE(none.entries.empty());
    EXPECT_TRUE(none.unreadable.empty());
    EXPECT_EQ(write_library_listing(none),
              R"({"folder":")" + (folder / "absent").string() + R"(","entries":[],"unreadable":[]})");
}

TEST_F(LibraryFolderTest, ListingJsonLeavesAbsentMembersOut) {
    // Built by hand, so that the JSON can be checked without files and with members set in
    // combinations of the test's choosing.
    LibraryListing listing;
    listing.folder = "/f";
    LibraryEntry e;
    e.propellant.name = "N";
    e.file = "N.bkprop";
    e.generator = "Ombrant";
    e.modified = 12;
    e.ombrant = true;
    listing.entries.push_back(e);
    // The first entry was copied into the list before this, so only the second one has a caution.
    e.caution = "Newer.";
    listing.entries.push_back(e);
    listing.unreadable.push_back({"u.bkprop", "Bad.", std::nullopt, "Only name"});
    // Parsed into the ordered type so that the order of the members can be compared as well as
    // their presence. The first entry has no "caution" key at all, rather than a null one.
    const OrderedJson json = OrderedJson::parse(write_library_listing(listing));
    const auto& first = json["entries"][0];
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "propellant", "modified", "generator", "ombrant"}));
    EXPECT_EQ(json["entries"][1]["caution"], "Newer.");
    EXPECT_EQ(to_compact(json["unreadable"]), R"([{"file":"u.bkprop","reason":"Bad.","name":"Only name"}])");
}

// Each propellant is refused for what it is, before the folder is looked at: one that fails
// validation, one whose name is blank, and two that are Ombrant's.
TEST_F(LibraryFolderTest, FilingRefusalsComeInOrder) {
    Propellant bad = local_propellant("Bad");
    bad.density = 0;
    Propellant blank = local_propellant("  ");
    Propellant published = wimpy_red();
    Propellant unrevised = wimpy_red();
    // With no revision to give, the sentence must leave out "(revision 8)" and still read
    // properly. The id alone marks the propellant as Ombrant's.
    unrevised.revision.reset();
    const struct {
        Propellant p;
        std::string error;
    } cases[] = {
        {bad, *validate_propellant(bad)},
        {blank, "Give the propellant a name first; the library lists propellants by name."},
        {published,
         "Wimpy Red is Ombrant's propellant (revision 8), and Ombrant keeps its copy in the library. To change what "
         "the library holds, change the recipe in Ombrant and press Add to Ketterly library there. To keep a version "
         "of your own, change it on this page first: it becomes an edited copy, which you can add under another "
         "name."},
        {unrevised,
         "Wimpy Red is Ombrant's propellant, and Ombrant keeps its copy in the library. To change what the library "
         "holds, change the recipe in Ombrant and press Add to Ketterly library there. To keep a version of your "
         "own, change it on this page first: it becomes an edited copy, which you can add under another name."},
    };
    // Not created beforehand, so that the check after the loop can show that a refusal leaves no
    // empty folder behind.
    const fs::path fresh = folder / "new";
    for (const auto& c : cases) {
        auto r = add_to_library(fresh, c.p, "Ketterly 0.34.0");
        ASSERT_FALSE(r.ok()) << c.p.name;
        EXPECT_EQ(r.error(), c.error);
    }
    EXPECT_FALSE(fs::exists(fresh));  // nothing was created for a refused propellant
}

TEST_F(LibraryFolderTest, FilingCreatesTheFolderAndReplacesOnlyItsOwnFileOfTheSamePropellant) {
    // Two levels are missing, so filing has to create the parent folders too.
    const fs::path fresh = folder / "a" / "b";
    auto first = add_to_library(fresh, local_propellant("LOX/AL 2.  "), "Ketterly 0.34.0");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(*first, "LOX_AL 2.bkprop");
    auto doc = parse_propellant_document(*read_whole_file(fresh / *first));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->generator, "Ketterly 0.34.0");

    // The same name with another density. The file already there was added by Ketterly and its
    // header names the same propellant, so it is replaced under the same file name; reading the
    // density back shows that the new content was written.
    Propellant denser = local_propellant("LOX/AL 2.  ");
    denser.density += 10;
    auto again = add_to_library(fresh, denser, "Ketterly 0.34.0");
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(parse_propellant(*read_whole_file(fresh / *first))->density, denser.density);
}

TEST_F(LibraryFolderTest, FilingNeverReplacesAnotherPropellantOrAnotherProgramsFile) {
    // The slash becomes "_", so this is filed as A_B.bkprop. A propellant really named "A_B" then
    // needs the same file name, and the propellant name inside the file is what tells the two
    // apart.
    ASSERT_TRUE(add_to_library(folder, local_propellant("A/B"), "Ketterly 0.34.0").ok());
    const std::string before = held("A_B.bkprop");
    Propellant theirs = local_propellant("Theirs");
    // The file has no id, so only its generator marks it as Ombrant's; the revision is there to be
    // quoted in the refusal.
    theirs.revision = 7;
    put("Theirs.bkprop", document(theirs, "Ombrant 2.0"));
    put("W.bkprop", document(local_propellant("W"), "Wendle 1.2"));
    put("G.bkprop", "{}");
    fs::create_directory(folder / "x.bkprop");

    const struct {
        std::string name;
        std::string error;
    } cases[] = {
        {"A_B",
         "The library already holds A_B.bkprop for another propellant, A/B, whose name gives the same file name. Give "
         "this propellant another name, or remove that one from the library first."},
        {"A_B. ",
         "The library already holds A_B.bkprop for another propellant, A/B, whose name gives the same file name. Give "
         "this propellant another name, or remove that one from the library first."},
        {"Theirs",
         "The library already holds Theirs.bkprop, which Ombrant published (revision 7). Ketterly does not replace "
         "Ombrant's files. Give this propellant another name, then add it."},
        {"W",
         "The library already holds W.bkprop, and Ketterly will not replace it because it was written by Wendle 1.2. "
         "Give this propellant another name, or move that file out of the folder."},
        {"G",
         "The library already holds G.bkprop, and Ketterly will not replace it because it was written by another "
         "program. Give this propellant another name, or move that file out of the folder."},
        {"x",
         std::string("The library already holds x.bkprop, and Ketterly will not replace it because it could not be "
                     "opened (") +
             kNotRegularFileText + "). Give this propellant another name, or move that file out of the folder."},
    };
    for (const auto& c : cases) {
        auto r = add_to_library(folder, local_propellant(c.name), "Ketterly 0.34.0");
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), c.error);
    }
    // The bytes are compared, since a refusal must leave the earlier file exactly as it was and
    // not merely present.
    EXPECT_EQ(held("A_B.bkprop"), before);
    // The same propellant, its name written with other white space around it, replaces its own file.
    EXPECT_TRUE(add_to_library(folder, local_propellant("  A/B "), "Ketterly 0.34.0").ok());
}

// Here the first check finds the name free and a file appears before the new one is put in place.
// The filing must notice this and apply the replacement rule to the newcomer, giving the same
// sentences as for a file that was there all along.
TEST_F(LibraryFolderTest, FilingNeverReplacesAFileThatAppearsWhileItIsWritten) {
    Propellant published = local_propellant("Race");
    published.revision = 3;
    Propellant same = local_propellant("Race");
    same.density -= 5;
    // The third case differs from the propellant being filed only in its capital letter and is
    // refused: propellant names are compared with their case. The last case is Ketterly's own copy
    // of the same propellant and may be replaced.
    const struct {
        std::string appears;  // what another program files under the name meanwhile
        std::string error;    // empty: this propellant is filed, replacing its own earlier copy
    } cases[] = {
        {document(published, "Ombrant 2.0"),
         "The library already holds Race.bkprop, which Ombrant published (revision 3). Ketterly does not replace "
         "Ombrant's files. Give this propellant another name, then add it."},
        {document(local_propellant("Race"), "Wendle 1.2"),
         "The library already holds Race.bkprop, and Ketterly will not replace it because it was written by Wendle "
         "1.2. Give this propellant another name, or move that file out of the folder."},
        {document(local_propellant("race"), "Ketterly 0.33.0"),
         "The library already holds Race.bkprop for another propellant, race, whose name gives the same file name. "
         "Give this propellant another name, or remove that one from the library first."},
        {document(same, "Ketterly 0.33.0"), ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder for each case, so that the file left by one case is not found by the first
        // check of the next.
        const fs::path here = folder / std::to_string(n++);
        fs::create_directories(here);
        const fs::path race = here / "Race.bkprop";
        auto r = add_to_library(here, local_propellant("Race"), "Ketterly 0.34.0",
                                [&] { std::ofstream(race, std::ios::binary) << c.appears; });
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(here)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Race.bkprop"}) << c.error;  // no temporary file is left
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << r.error();
            // The density was lowered by 5 in the file that appeared, so equal bytes here prove
            // that the propellant being filed won.
            EXPECT_EQ(*read_whole_file(race), document(local_propellant("Race"), "Ketterly 0.34.0"));
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
            EXPECT_EQ(*read_whole_file(race), c.appears);
        }
    }
}

TEST_F(LibraryFolderTest, FilingRefusesAFileTheListingCouldNotReadBack) {
    // Notes that bring the document to the cap exactly, then a mebibyte more.
    Propellant at_cap = local_propellant("Notes");
    // Each "n" takes one byte in the document, with no escaping, so adding the missing number of
    // them brings the text to the cap exactly. The next line confirms it.
    at_cap.notes += std::string(kMaxPropellantFileBytes - document(at_cap, "Ketterly 0.34.0").size(), 'n');
    ASSERT_EQ(document(at_cap, "Ketterly 0.34.0").size(), kMaxPropellantFileBytes);
    ASSERT_TRUE(add_to_library(folder, at_cap, "Ketterly 0.34.0").ok());
    const std::string kept = held("Notes.bkprop");

    Propellant over = at_cap;
    // 8 MiB and 1 MiB more are 9437184 bytes, which the message gives as 9.4 MB in decimal units.
    over.notes += std::string(std::size_t{1} << 20, 'n');
    auto r = add_to_library(folder, over, "Ketterly 0.34.0");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(),
              "The propellant would be 9.4 MB, larger than the 8 MiB Ketterly can open again; shorten its notes (or "
              "other long texts) and save again. Nothing was written.");
    EXPECT_EQ(held("Notes.bkprop"), kept);  // the earlier copy is still there, whole

    // A file of exactly the cap must pass in every operation: it was filed above, and here it is
    // listed with its notes whole and then removed. A stricter limit in any one of them would
    // leave the user with a file that could not be used.
    const LibraryListing listing = list_propellant_library(folder);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].propellant.notes.size(), at_cap.notes.size());
    EXPECT_TRUE(listing.unreadable.empty());
    EXPECT_TRUE(remove_from_library(folder, "Notes.bkprop").ok());
}

TEST_F(LibraryFolderTest, FilingFailsWhenTheFolderCannotBeMade) {
    // An ordinary file stands where a parent folder is needed, so creating the folder fails with
    // "not a directory", whatever rights the test runs with.
    put("file", "x");
    auto r = add_to_library(folder / "file" / "Propellants", local_propellant("P"), "Ketterly 0.34.0");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Could not create the library folder: " + system_text(std::errc::not_a_directory));
}

TEST_F(LibraryFolderTest, RemovalTakesOnlyWhatKetterlyAdded) {
    put("ours.bkprop", document(local_propellant("Ours"), "Ketterly 0.34.0"));
    put("X.BKPROP", document(local_propellant("X"), "ketterly"));
    put("theirs.bkprop", document(local_propellant("Theirs"), "Ombrant 2.0"));
    put("w.bkprop", document(local_propellant("W"), "Wendle 1.2"));
    // Written straight to disk, since library_file_name never produces such a name. Removal
    // refuses it by its name alone, although Ketterly is its generator.
    put("a..b.bkprop", document(local_propellant("a..b"), "Ketterly 0.34.0"));
    const std::string not_library = "That is not a library file.";
    // The cases run in order: the second "ours.bkprop" finds the file already removed by the
    // first. The name with a NUL inside is built with its length, 9, because a plain C string
    // would end at the NUL and leave only "x".
    const struct {
        std::string file;
        std::string error;  // empty: removed
    } cases[] = {
        {"ours.bkprop", ""},
        {"X.BKPROP", ""},
        {"ours.bkprop", "ours.bkprop is no longer in the library."},
        {"sub\\x.bkprop", not_library},
        {"sub/x.bkprop", not_library},
        {"ours", not_library},
        {"ours.bkprop.bak", not_library},
        {"a..b.bkprop", not_library},
        {std::string("x\0.bkprop", 9), not_library},
        {"theirs.bkprop",
         "theirs.bkprop was published by Ombrant, which keeps track of each propellant's revisions through this file. "
         "Ketterly only removes propellants it added itself. To take this one out of the library, delete the file in "
         "the Propellants folder yourself; Ombrant adds it back the next time you publish the recipe."},
        {"w.bkprop",
         "Ketterly did not add w.bkprop (it was written by Wendle 1.2), so it will not remove it. Delete the file in "
         "the Propellants folder yourself if it should go."},
    };
    for (const auto& c : cases) {
        auto r = remove_from_library(folder, c.file);
        EXPECT_EQ(r.ok() ? std::string() : r.error(), c.error) << c.file;
    }
    EXPECT_FALSE(fs::exists(folder / "ours.bkprop"));
    EXPECT_FALSE(fs::exists(folder / "X.BKPROP"));
    for (const char* stays : {"theirs.bkprop", "w.bkprop", "a..b.bkprop"}) EXPECT_TRUE(fs::exists(folder / stays));
    // Nothing is left behind under a name of the removal's own.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST_F(LibraryFolderTest, APropellantWithTwoDotsInItsNameCanBeTakenOutAgain) {
    // The name is filed as "a._b.bkprop". Were the two dots kept, the file could be added but
    // never taken out through remove_from_library.
    auto filed = add_to_library(folder, local_propellant("a..b"), "Ketterly 0.34.0");
    ASSERT_TRUE(filed.ok()) << filed.error();
    EXPECT_TRUE(remove_from_library(folder, *filed).ok());
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(LibraryFolderTest, RemovalDeletesOnlyTheFileItChecked) {
    put("p.bkprop", document(local_propellant("P"), "Ketterly 0.34.0"));
    const std::string ombrants = document(local_propellant("P"), "Ombrant 2.0");
    // Ombrant publishes over the name between the check and the deletion.
    auto r = remove_from_library(folder, "p.bkprop", [&] {
        std::ofstream(folder / "incoming", std::ios::binary) << ombrants;
        fs::rename(folder / "incoming", folder / "p.bkprop");
    });
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("p.bkprop was published by Ombrant")) << r.error();
    // The removal had already moved this file aside when the second check refused it, so it must
    // be back under its own name with its bytes unchanged.
    EXPECT_EQ(held("p.bkprop"), ombrants);
    // Only p.bkprop is left: neither the name used for moving aside nor "incoming" remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The file went away between the check and the move: nothing else is touched.
    put("q.bkprop", document(local_propellant("Q"), "Ketterly 0.34.0"));
    // The first check passes, then there is nothing to move. The answer is the same sentence as
    // for a file absent from the start, not a system error.
    auto gone = remove_from_library(folder, "q.bkprop", [&] { fs::remove(folder / "q.bkprop"); });
    EXPECT_EQ(gone.ok() ? "" : gone.error(), "q.bkprop is no longer in the library.");
}

}  // namespace
}  // namespace ketterly
