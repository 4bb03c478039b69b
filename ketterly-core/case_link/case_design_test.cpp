/*
 * Writes small case design files into a folder made fresh for each test, then checks what
 * read_case_design lists for the folder and what find_linked_case finds for one link. The expected
 * results pin down which file stands for a case id, which faults set a file aside and how much one
 * listing keeps. The last test needs no folder: it hands JSON values to the lenient and the strict
 * interface readers and to the writer. Many reason texts are compared word for word, so a changed
 * sentence in the reader fails here.
 */
#include "case_link/case_design.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "support/byte_budget.hpp"
#include "support/read_file.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// Both ids are valid because a and b are hexadecimal digits, and kA sorts before kB, which the
// test of listing order leans on.
const std::string kA = "wcc_aaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kB = "wcc_bbbbbbbbbbbbbbbbbbbbbbbb";
const std::string kDesign = "ktd_0123456789abcdef01234567";

struct CaseFolder : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fresh_test_folder("ketterly-cases");
    }
    void TearDown() override { fs::remove_all(folder); }
    // Binary mode keeps the bytes as given, and a second write to the same name replaces the file,
    // which later tests use to change a case in place.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
};

// A case design file's text with the given case block and extra members.
std::string design(const std::string& id, const std::string& revision, const std::string& name,
                   const std::string& more = "") {
    // The revision goes in without quotes, so a caller can pass text that is no valid revision,
    // such as -1 or a quoted "3". `more` lands after the case block and has to bring its own
    // leading comma.
    return R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" + id + R"(","revision":)" + revision +
           R"(,"name":")" + name + "\"}" + more + "}";
}

// Keeps the listing's order, so comparing the result checks the sort as well as the choice of
// files.
std::vector<std::string> case_files(const CaseDesignListing& listing) {
    std::vector<std::string> files;
    for (const CaseDesign& c : listing.cases) files.push_back(c.file);
    return files;
}

// The letters that start the file names fix the order of the files set aside, so the expected
// entries can be matched by position.
TEST_F(CaseFolder, EachFaultSetsTheFileAsideWithItsReason) {
    const std::string bom = "\xEF\xBB\xBF";
    // Two byte order marks, an ending in capitals and the largest 32-bit revision are accepted
    // together.
    write("ok.WNDL", bom + bom + design(kA, "4294967295", "Tube", R"(,"saved_utc":"2026-01-01T00:00:00Z")"));
    // A name that is nothing but the ending, and one where the ending is not last, are passed
    // over: neither shows up among the cases or the files set aside.
    write(".wndl", design(kB, "1", "Hidden"));
    write("old.wndl.bak", design(kB, "1", "Backup"));
    write("a-json.wndl", "{\"format\":");
    // The format is wrong, yet the id and the name are still picked out for the entry.
    write("b-format.wndl", R"({"format":"brennock.wendle.case","version":1,"case":{"id":")" + kB + R"(","revision":1,"name":"B"}})");
    write("c-array.wndl", "[1]");
    write("d-newer.wndl", R"({"format":"brennock.wendle.design","version":7,"case":{"id":")" + kB + R"(","revision":1}})");
    // 1.0 equals 1 but is written as a fraction, and the version has to be an integer.
    write("e-fraction.wndl", R"({"format":"brennock.wendle.design","version":1.0,"case":{"id":")" + kB + R"(","revision":1}})");
    write("f-zero.wndl", R"({"format":"brennock.wendle.design","version":0,"case":{"id":")" + kB + R"(","revision":1}})");
    write("g-id.wndl", design("wcc_ABCDEF0123456789abcdef01", "1", "Capitals"));
    // A case block as a list: its members are looked up by name only.
    write("g2-list.wndl", R"({"format":"brennock.wendle.design","version":1,"case":[")" + kB + R"(",1,"Listed"]})");
    write("h-negative.wndl", design(kB, "-1", "Minus"));
    // A revision past 32 bits would name another revision if it were cut down.
    write("i-wide.wndl", design(kB, "4294967296", ""));
    write("j-text.wndl", design(kB, "\"3\"", "Text"));
    // A folder with a case file's ending appears in no list, while the FIFO below is set aside
    // with a reason.
    fs::create_directories(folder / "k-folder.wndl");
    ASSERT_EQ(::mkfifo((folder / "l-fifo.wndl").c_str(), 0600), 0);  // refused without waiting on a writer
    // 9 MiB, past the 8 MiB limit for one file.
    write("m-large.wndl", std::string(9 << 20, ' '));

    const CaseDesignListing listing = read_case_design(folder);
    EXPECT_EQ(listing.folder, folder.string());
    ASSERT_EQ(case_files(listing), std::vector<std::string>{"ok.WNDL"});
    EXPECT_EQ(listing.cases[0].case_ref, (CaseRef{kA, 4294967295u, "Tube"}));
    EXPECT_EQ(listing.cases[0].saved_utc, "2026-01-01T00:00:00Z");
    // A file without an interface loses only the interface, and its case is still listed.
    EXPECT_EQ(listing.cases[0].unread, std::vector<std::string>{"interface"});
    EXPECT_TRUE(listing.shadowed.empty());

    const auto no = std::nullopt;
    // An empty reason here means the wording is checked in parts further down. The order is that
    // of the file names by byte: g-id comes before g2-list because '-' is below '2'.
    const std::vector<UnreadableFile> expected{
        {"a-json.wndl", "", no, no},
        {"b-format.wndl", "It is not a Wendle design.", kB, "B"},
        {"c-array.wndl", "It is not a Wendle design.", no, no},
        {"d-newer.wndl", "It was saved by a newer Wendle (design format version 7). Update Ketterly to read it.", kB, no},
        {"e-fraction.wndl", "It has no format version Ketterly knows.", kB, no},
        {"f-zero.wndl", "It has no format version Ketterly knows.", kB, no},
        {"g-id.wndl", "It has no valid case id.", no, "Capitals"},
        {"g2-list.wndl", "It has no valid case id.", no, no},
        {"h-negative.wndl", "It has no revision.", kB, "Minus"},
        {"i-wide.wndl", "It has no revision.", kB, no},
        {"j-text.wndl", "It has no revision.", kB, "Text"},
        {"l-fifo.wndl", "It could not be opened (it is not a regular file).", no, no},
        {"m-large.wndl", "", no, no},
    };
    // Asserted, since the loop below indexes both lists by the same position.
    ASSERT_EQ(listing.unreadable.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const UnreadableFile& got = listing.unreadable[i];
        SCOPED_TRACE(got.file);
        EXPECT_EQ(got.file, expected[i].file);
        EXPECT_EQ(got.id, expected[i].id);
        EXPECT_EQ(got.name, expected[i].name);
        if (!expected[i].reason.empty()) { EXPECT_EQ(got.reason, expected[i].reason); }
    }
    // The parser's own words stand between these fixed pieces, so the sentence is checked only at
    // its start, its end and its position note.
    EXPECT_TRUE(listing.unreadable[0].reason.starts_with("It is not valid JSON: ")) << listing.unreadable[0].reason;
    EXPECT_TRUE(listing.unreadable[0].reason.ends_with(")."));
    EXPECT_NE(listing.unreadable[0].reason.find(" (line 1, column "), std::string::npos);
    EXPECT_TRUE(listing.unreadable.back().reason.starts_with("It could not be opened (it is over 8 MiB"))
        << listing.unreadable.back().reason;
}

// Copies of one case id are ranked by revision, then by being named after the id, then by save
// time, then by file name. The losers go to `shadowed`.
TEST_F(CaseFolder, OneFilePerCaseIdByRevisionNameAndTime) {
    // Same revision: the canonical name wins over a later save.
    write(kA + ".wndl", design(kA, "2", "alpha", R"(,"saved_utc":"2026-01-01")"));
    write("copy of alpha.wndl", design(kA, "2", "alpha", R"(,"saved_utc":"2026-06-01")"));
    // A higher revision wins over the canonical name and a later save.
    write(kB + ".wndl", design(kB, "3", "Beta", R"(,"saved_utc":"2026-09-01")"));
    // It has neither a save time nor the canonical name, so revision 4 over 3 alone decides.
    write("beta 4.wndl", design(kB, "4", "Beta"));
    // Without name or revision to choose by: the later time, then the greater name.
    const std::string kC = "wcc_cccccccccccccccccccccccc";
    // c1 and c3 tie on time and c2 has none, so c3 wins as the greater name.
    write("c1.wndl", design(kC, "1", "gamma", R"(,"saved_utc":"2026-02-01")"));
    write("c2.wndl", design(kC, "1", "gamma"));
    write("c3.wndl", design(kC, "1", "gamma", R"(,"saved_utc":"2026-02-01")"));
    // A newer file of a case id competes with nothing.
    write("newer.wndl", R"({"format":"brennock.wendle.design","version":2,"case":{"id":")" + kC + R"(","revision":9}})");

    const CaseDesignListing listing = read_case_design(folder);
    // Sorted by case name, not file name: alpha, Beta, gamma. The shadowed files below come in
    // file name order.
    EXPECT_EQ(case_files(listing), (std::vector<std::string>{kA + ".wndl", "beta 4.wndl", "c3.wndl"}));
    EXPECT_EQ(listing.shadowed, (std::vector<std::string>{"c1.wndl", "c2.wndl", "copy of alpha.wndl", kB + ".wndl"}));
    // Revision 9 of the third id sits in a file of format version 2, so it is set aside and
    // c3.wndl stays listed.
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "newer.wndl");
}

// What the listing keeps of the folder's case files is taken from one
// budget: those past it are named by one entry, the first of them, whose
// sentence names the first few and counts the rest.
TEST_F(CaseFolder, ManyLargeCaseFilesAreKeptWithinOneBudget) {
    // Each file is 1 MiB of padding plus its JSON, so sixteen of them come to just over 16 MiB and
    // fifteen fit.
    const std::string pad(1024 * 1024, ' ');
    for (int i = 0; i < 20; ++i) {
        // Two digits throughout keep the names in number order and fill the id up to 24
        // hexadecimal digits.
        const std::string n = std::string(i < 10 ? "0" : "") + std::to_string(i);
        write("case" + n + ".wndl", design("wcc_aaaaaaaaaaaaaaaaaaaaaa" + n, "1", "Tube " + n) + pad);
    }
    const CaseDesignListing listing = read_case_design(folder);
    ASSERT_EQ(listing.cases.size(), 15u);
    EXPECT_EQ(listing.cases.back().file, "case14.wndl");
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "case15.wndl");
    // Five files are left over, 15 to 19: three are named and the other two counted.
    EXPECT_EQ(listing.unreadable[0].reason,
              "Ketterly did not list case15.wndl, case16.wndl, case17.wndl and 2 more this time: the entries listed "
              "before them took the 16 MiB that one listing keeps. Move the case files you no longer need out of the "
              "Cases folder, and they are listed next time.");
}

TEST_F(CaseFolder, CasesAreListedByNameThenId) {
    // Two cases share the name beta, so the id decides and kA's 2.wndl comes before 1.wndl.
    write("1.wndl", design(kB, "1", "beta"));
    write("2.wndl", design(kA, "1", "beta"));
    write("3.wndl", design("wcc_cccccccccccccccccccccccc", "1", "Alpha"));
    // Full Unicode lower case: "éa" before "Éz", which byte order would swap.
    write("4.wndl", design("wcc_dddddddddddddddddddddddd", "1", "\xC3\x89z"));
    // The literal is split because the letter a is a hexadecimal digit and would otherwise be read
    // as part of the escape before it.
    write("5.wndl", design("wcc_eeeeeeeeeeeeeeeeeeeeeeee", "1", "\xC3\xA9" "a"));
    EXPECT_EQ(case_files(read_case_design(folder)),
              (std::vector<std::string>{"3.wndl", "2.wndl", "1.wndl", "5.wndl", "4.wndl"}));
    // A folder that does not exist gives an empty listing, not an error.
    EXPECT_TRUE(read_case_design(folder / "missing").cases.empty());
}

TEST_F(CaseFolder, MotorBlockIsKeptOnlyForADesignId) {
    // A null revision counts as absent, and the unknown member x is kept in `extra`.
    write("1.wndl", design(kA, "1", "A", R"(,"motor":{"id":")" + kDesign + R"(","revision":null,"name":"M","x":[1]})"));
    write("2.wndl", design(kB, "1", "B", R"(,"motor":{"id":"ktd_short"})"));
    write("3.wndl", design("wcc_cccccccccccccccccccccccc", "1", "C", R"(,"motor":{"name":"no id"})"));
    const CaseDesignListing listing = read_case_design(folder);
    ASSERT_EQ(listing.cases.size(), 3u);
    ASSERT_TRUE(listing.cases[0].motor.has_value());
    EXPECT_EQ(listing.cases[0].motor->id, kDesign);
    EXPECT_FALSE(listing.cases[0].motor->revision.has_value());
    EXPECT_EQ(listing.cases[0].motor->extra, Json::parse(R"({"x":[1]})"));
    // A motor block without a valid design id is dropped, but its case stays listed.
    EXPECT_FALSE(listing.cases[1].motor.has_value());
    EXPECT_FALSE(listing.cases[2].motor.has_value());
}

// The linked case is the folder's file of the link's id, byte for byte,
// whatever revision the folder holds and whatever its file's name.
TEST_F(CaseFolder, TheLinkedCaseIsFoundByTheLinksId) {
    write("tube.wndl", design(kA, "5", "Tube", R"(,"interface":{"case_od":0.08})"));
    EXPECT_FALSE(find_linked_case(std::nullopt, folder).design);
    // The link says revision 1 and the folder holds 5: the folder's revision is the one returned.
    auto found = find_linked_case(CaseRef{kA, 1, ""}, folder);
    ASSERT_TRUE(found.design);
    EXPECT_EQ(found.design->case_ref.revision, 5u);
    EXPECT_EQ(found.design->interface.case_od, 0.08);
    // One id is valid but has no file here, the other differs from kA only in the capitals of its
    // prefix. Both count as not there, so `unread` stays empty.
    for (const std::string& other : {kB, std::string("WCC_aaaaaaaaaaaaaaaaaaaaaaaa")}) {
        const LinkedCase none = find_linked_case(CaseRef{other, 1, ""}, folder);
        EXPECT_FALSE(none.design) << other;
        EXPECT_EQ(none.unread, "") << other;
    }
    EXPECT_FALSE(find_linked_case(CaseRef{kA, 1, ""}, folder / "nowhere").design);
    // A later revision under the case's own name wins, and so does one under another name.
    write(kA + ".wndl", design(kA, "6", "Tube"));
    EXPECT_EQ(find_linked_case(CaseRef{kA, 1, ""}, folder).design->case_ref.revision, 6u);
    // This replaces the revision 5 file, so tube.wndl at 7 now beats the canonical file at 6.
    write("tube.wndl", design(kA, "7", "Tube"));
    EXPECT_EQ(find_linked_case(CaseRef{kA, 1, ""}, folder).design->case_ref.revision, 7u);
}

// A file that takes what a listing of the folder reads, sorting first, leaves
// the linked case's own file still read, by its own name; a case file that
// cannot be read is named with why, never taken for a case that is not there.
TEST_F(CaseFolder, TheLinkedCaseIsReadByItsOwnNameAndItsFaultTold) {
    write("a-junk.wndl", std::string(kListingBytes - 20, ' '));
    write(kA + ".wndl", design(kA, "3", "Tube", R"(,"interface":{"case_od":0.0762,"liner_case_bonded":true})"));
    const LinkedCase found = find_linked_case(CaseRef{kA, 3, "Tube"}, folder);
    ASSERT_TRUE(found.design) << found.unread;
    EXPECT_EQ(found.design->interface.case_od, 0.0762);
    EXPECT_TRUE(found.design->interface.liner_case_bonded);

    const std::string own = (folder / (kA + ".wndl")).string();
    // The first text is cut off after 54 bytes, hence column 54. The second is a single byte over
    // kMaxDocumentBytes.
    struct Case {
        std::string text;
        std::string unread;
    } cases[] = {
        {R"({"format":"brennock.wendle.design","version":1,"case":)",
         "Ketterly could not read the linked case's file " + own +
             ". It is not valid JSON: it ends before its JSON does (line 1, column 54)."},
        {std::string(kMaxDocumentBytes + 1, ' '),
         "Ketterly could not read the linked case's file " + own +
             ". It could not be opened (it is over 8 MiB, more than Ketterly reads of one file)."},
    };
    for (const Case& c : cases) {
        // Each round overwrites the good file, so the fault reported is the one just written.
        write(kA + ".wndl", c.text);
        const LinkedCase unread = find_linked_case(CaseRef{kA, 3, "Tube"}, folder);
        EXPECT_FALSE(unread.design);
        EXPECT_EQ(unread.unread, c.unread);
    }
    // A link where the case's file belongs is not followed.
    fs::remove(folder / (kA + ".wndl"));
    // The target is a readable design of the very case asked for, so the refusal comes from the
    // link alone.
    write("elsewhere.json", design(kA, "3", "Tube"));
    fs::create_symlink(folder / "elsewhere.json", folder / (kA + ".wndl"));
    EXPECT_EQ(find_linked_case(CaseRef{kA, 3, "Tube"}, folder).unread,
              "Ketterly could not read the linked case's file " + own +
                  ". It could not be opened (it is a symbolic link, which Ketterly does not follow).");
}

// A member of the wrong kind is named in `unread` and left unset, while its neighbours are read as
// usual.
TEST(CaseInterface, WrongKindsCostOnlyThemselves) {
    struct Case {
        std::string json;
        std::vector<std::string> unread;
    };
    // Null is fine for an optional number such as meop, but not for the flag proof_tested or the
    // text pressure_basis. An unknown member such as zeta is not reported, and a value that is no
    // object is named as the whole interface.
    const Case cases[] = {
        {R"({"case_od":"54","meop":6e6,"proof_tested":true})", {"case_od"}},
        {R"({"proof_tested":null,"meop":null})", {"proof_tested"}},
        {R"({"pressure_basis":null,"liner_case_bonded":1,"overall_length":0.5})", {"liner_case_bonded", "pressure_basis"}},
        {R"({"meop_provenance":"ASSUMED","zeta":{"a":1},"aft_overhang":2})", {}},
        {"null", {"interface"}},
        {"[1]", {"interface"}},
    };
    for (const Case& c : cases) {
        auto [interface, unread] = read_case_design_value(*parse_json(c.json));
        EXPECT_EQ(unread, c.unread) << c.json;
    }
    auto [first, unread] = read_case_design_value(*parse_json(cases[0].json));
    EXPECT_FALSE(first.case_od.has_value());
    EXPECT_EQ(first.meop, 6e6);
    EXPECT_TRUE(first.proof_tested);
    // The strict reader refuses the whole value for the fault that the lenient one only reports.
    EXPECT_FALSE(read_interface_value(*parse_json(cases[0].json)).ok());

    auto kept = read_interface_value(*parse_json(cases[3].json));
    ASSERT_TRUE(kept.ok()) << kept.error();
    // Capitals do not matter to the match, but the trailing space tried at the end of this test is
    // enough to break it.
    EXPECT_TRUE(is_assumed(*kept));
    const std::string written = to_compact(write_interface(*kept));
    // Members that were not given are written too, as an empty text or null, and the unknown ones
    // follow. The integer 2 comes back as 2.0 because aft_overhang is held as a floating-point
    // number.
    EXPECT_TRUE(written.starts_with(R"({"pressure_basis":"","case_od":null,)")) << written;
    EXPECT_TRUE(written.ends_with(R"("aft_overhang":2.0,"hardware_cg_from_aft":null,"nozzle_exit_d":null,"zeta":{"a":1}})"))
        << written;
    Interface trailing;
    trailing.meop_provenance = "assumed ";
    EXPECT_FALSE(is_assumed(trailing));
}

}  // namespace
}  // namespace ketterly
