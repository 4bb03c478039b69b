#include "firings/firings_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include "firings/firing_fixture_test_support.hpp"
#include "firings/firings_listing_json.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using test_support::record_text;

struct Listing : test_support::FiringTree {
    std::string campaign_doc(const std::string& version, const std::string& campaigns) {
        return R"({"format":"brennock.eb-campaign-status","version":)" + version + R"(,"campaigns":)" + campaigns + "}";
    }
};

TEST_F(Listing, NothingPublishedGivesEmptyLists) {
    const auto l = list_firings(root);
    EXPECT_EQ(to_compact(write_firings_listing(l)),
              R"({"root":")" + root.string() + R"(","campaigns":[],"loose":[],"unreadable":[],"warnings":[]})");
}

TEST_F(Listing, FoldersThatCannotBeUsedAreNamed) {
    firing("good", record_text("G-1"));
    firing("T9.PART", record_text("P"));
    firing("t9.Old", record_text("O"));
    firing("t9.part2", record_text("P2"));
    fs::create_directories(root / "Firings" / "empty");
    write("Firings/nosamples/samples.evidence.json", record_text("N"));
    fs::create_directories(root / "Firings" / "nosamples" / "samples.csv");
    firing("newer", R"({"schema":"brennock.erosive","schema_version":3,"test_id":"X"})");
    write("Firings/stray.json", record_text("S"));  // plain files in Firings are not firings
    const auto l = list_firings(root);
    ASSERT_EQ(l.loose.size(), 2u);
    EXPECT_EQ(l.loose[0].test_id, "G-1");
    EXPECT_EQ(l.loose[1].test_id, "P2");
    const auto f = (root / "Firings").string();
    EXPECT_EQ(l.unreadable, (std::vector<std::string>{
                                f + "/empty: no Tamsel test record",
                                f + "/newer: it was written by a newer Tamsel (test record version 3; this Ketterly "
                                    "reads up to 2). Update Ketterly.",
                                f + "/nosamples: no samples.csv"}));
}

TEST_F(Listing, OneFolderPerTestIdTheCanonicalOneWithAWarning) {
    firing("b_x_ab12cd34", record_text("AB12-CD34-EF56", R"("test_number":"12")"));
    firing("c_y", record_text("AB12-CD34-EF56", R"("test_number":"12b")"));
    firing("k1", record_text("SHORT", R"("test_number":"S")"));
    firing("k2", record_text("SHORT", R"("test_number":"S")"));
    firing("k3", record_text("SHORT", R"("test_number":"S")"));
    firing("m1", record_text("MANY", R"("test_number":"M")"));
    firing("m2", record_text("MANY", R"("test_number":"M")"));
    firing("m3", record_text("MANY", R"("test_number":"M")"));
    firing("m4", record_text("MANY", R"("test_number":"M")"));
    const auto l = list_firings(root);
    ASSERT_EQ(l.loose.size(), 3u);
    EXPECT_EQ(l.loose[0].folder, (root / "Firings" / "b_x_ab12cd34").string());
    EXPECT_EQ(l.loose[1].folder, (root / "Firings" / "m4").string());
    EXPECT_EQ(l.loose[2].folder, (root / "Firings" / "k3").string());
    EXPECT_EQ(l.warnings,
              (std::vector<std::string>{
                  "12 is in 2 folders with the same test id (AB12-CD34-EF56): b_x_ab12cd34 is used, and c_y is left "
                  "out. Delete the copy.",
                  "M is in 4 folders with the same test id (MANY): m4 is used, and m1, m2 and m3 are left out. "
                  "Delete the copies.",
                  "S is in 3 folders with the same test id (SHORT): k3 is used, and k1 and k2 are left out. Delete "
                  "the copies."}));
}

TEST(CanonicalFolderName, Table) {
    EXPECT_EQ(compact_test_id("AB12-CD34-EF56"), "ab12cd34");
    EXPECT_EQ(compact_test_id("AB-12"), std::nullopt);
    EXPECT_TRUE(is_canonical_folder_name("run_7_AB12CD34", "AB12-CD34-EF56"));
    EXPECT_FALSE(is_canonical_folder_name("run_AB12CD34", "AB12-CD34-EF56"));
    EXPECT_FALSE(is_canonical_folder_name("run_7_ab12cd34_b", "AB12-CD34-EF56"));
}

// A link to a folder is never followed, so it neither loops nor counts a
// firing twice; it is named, since a trace is never loaded through it.
TEST_F(Listing, FolderLinksNeitherLoopNorCountTwice) {
    firing("a", record_text("A-1"));
    fs::create_directory_symlink(root / "Firings", root / "Firings" / "loop");
    fs::create_directory_symlink(root, root / "Firings" / "up");
    fs::create_directory_symlink(root / "Firings" / "a", root / "Firings" / "z_again");
    const auto l = list_firings(root);
    ASSERT_EQ(l.loose.size(), 1u);
    EXPECT_TRUE(l.warnings.empty());
    std::vector<std::string> named;
    for (const char* link : {"loop", "up", "z_again"}) {
        const fs::path target = fs::read_symlink(root / "Firings" / link);
        named.push_back((root / "Firings" / link).string() + ": it is a link to " + target.string() +
                        ", and Ketterly loads traces only from the folders in Firings itself, never through a link. "
                        "Move the firing folder into Firings.");
    }
    EXPECT_EQ(l.unreadable, named);
}

// The listing's work grows with the number of folders in Firings, not with
// its square: sixteen times the folders take about sixteen times as long,
// where a look back over the folders seen took hundreds of times. Timed by
// the thread's own processor clock and judged only as a ratio with a wide
// margin, so that neither a busy machine nor a sanitizer decides it.
TEST_F(Listing, TheTimeToListGrowsWithTheNumberOfFoldersNotItsSquare) {
    // Thousands of folders are made and removed in memory where the system
    // has a memory file system: on a busy disk their removal alone can take
    // a minute.
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    const fs::path base = (fs::is_directory(shm, ec) ? shm : fs::temp_directory_path()) /
                          ("ketterly-many-firings-" + std::to_string(::getpid()));
    fs::remove_all(base);
    const auto processor_seconds = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
    };
    int made = 0;
    // Lists the folder once it holds `folders` empty firing folders.
    const auto time_to_list = [&](int folders) {
        for (; made < folders; ++made) fs::create_directories(base / "Firings" / ("run_" + std::to_string(made)));
        const double start = processor_seconds();
        const FiringsListing listing = list_firings(base);
        const double seconds = processor_seconds() - start;
        EXPECT_EQ(listing.unreadable.size() + listing.loose.size(), static_cast<size_t>(folders));
        return seconds;
    };
    const double few = time_to_list(1500);
    const double many = time_to_list(16 * 1500);
    fs::remove_all(base);
    EXPECT_LT(many, 64 * few) << few << " s for 1,500 folders, " << many << " s for 24,000";
}

// A link where a firing's test record may be, or a record that gives its
// version twice, is named with why, never passed over as no record at all.
TEST_F(Listing, ARecordThatIsALinkOrDamagedIsNamedWithWhy) {
    const fs::path outside = write("Elsewhere/record.json", record_text("T-OUT"));
    write("Firings/a/samples.csv", test_support::samples_text(60));
    fs::create_symlink(outside, root / "Firings" / "a" / "samples.evidence.json");
    write("Firings/b/samples.csv", test_support::samples_text(60));
    write("Firings/b/samples.json",
          R"({"schema":"brennock.erosive","schema_version":1,"schema_version":2,"test_id":"T-B"})");
    write("Firings/c/samples.csv", test_support::samples_text(60));
    write("Firings/c/samples.json", R"({"schema":"brennock.other","schema":"brennock.erosive","test_id":"T-C"})");
    const auto l = list_firings(root);
    EXPECT_TRUE(l.loose.empty());
    const std::string advice =
        " Ketterly cannot tell whether it is this firing's test record; put the record itself, as Tamsel wrote it, in "
        "the firing folder.";
    EXPECT_EQ(l.unreadable,
              (std::vector<std::string>{
                  (root / "Firings/a/samples.evidence.json").string() +
                      ": it is a symbolic link, which Ketterly does not follow." + advice,
                  (root / "Firings/b/samples.json").string() +
                      ": it is damaged: duplicate field `schema_version`." + advice,
                  (root / "Firings/c/samples.json").string() + ": it is damaged: duplicate field `schema`." + advice,
              }));
}

TEST_F(Listing, CampaignsClaimTheirFirings) {
    firing("f1", record_text("T-1", R"("test_type":"erosive_characterization")"));
    firing("f2", record_text("T-2"));
    firing("f3", record_text("T-3"));
    write("Campaigns/c.json",
          campaign_doc("1", R"([{"campaign_id":"C7","name":"","purpose":"erosive_characterization","planned":3,)"
                            R"("fired":2,"usable":1,"blocking":["Fire one more.",4],"tests":[)"
                            R"({"test_id":"T-1","state":"usable"},{"test_id":"T-2","state":"Usable","reason_code":"mixed_batches","notes":"n"},)"
                            R"({"test_id":"T-9"},5]},7])"));
    write("Campaigns/d.json", campaign_doc("0", R"([{"campaign_id":"D","tests":[{"test_id":"T-1"}]}])"));
    const auto l = list_firings(root);
    ASSERT_EQ(l.campaigns.size(), 3u);
    const auto& c = l.campaigns[0];
    EXPECT_EQ(c.name, "C7");
    EXPECT_EQ(c.planned, 3u);
    EXPECT_EQ(c.blocking, std::vector<std::string>{"Fire one more."});
    ASSERT_EQ(c.firings.size(), 2u);
    EXPECT_EQ(c.firings[0].usable, true);
    EXPECT_EQ(c.firings[1].usable, false);
    EXPECT_EQ(c.firings[1].reason_code, "mixed_batches");
    EXPECT_EQ(c.firings[1].notes, "n");
    EXPECT_EQ(c.not_here, std::vector<std::string>{"T-9"});
    // A campaign entry that is a number.
    EXPECT_EQ(to_compact(write_campaign_progress(l.campaigns[1])),
              R"({"id":"","name":"?","purpose":"","state":"","planned":0,"fired":0,"usable":0,"firings":[],"not_here":[],"not_read":[],"blocking":[]})");
    // T-1 is in two campaigns and so not loose; T-3 is in none.
    EXPECT_EQ(l.campaigns[2].firings.size(), 1u);
    ASSERT_EQ(l.loose.size(), 1u);
    EXPECT_EQ(l.loose[0].test_id, "T-3");
    EXPECT_EQ(l.loose[0].usable, std::nullopt);
}

// A campaign's members of another type count as absent, a campaign or a test
// given as a list too; a campaign that is no object says nothing.
TEST_F(Listing, CampaignMembersOfAnotherTypeCountAsAbsent) {
    firing("f1", record_text("T-1"));
    write("Campaigns/c.json",
          campaign_doc("1", R"([["C-1","name"],{"campaign_id":"C-2","name":5,"purpose":[],"planned":"3",)"
                            R"("fired":4294967298,"usable":-1,"blocking":"Fire one more.","tests":[["T-1"],)"
                            R"({"test_id":1},{"test_id":"T-1","state":["usable"],"reason_code":2,"notes":7}]}])"));
    write("Campaigns/d.json", campaign_doc("1", R"({"campaign_id":"D"})"));
    const auto l = list_firings(root);
    ASSERT_EQ(l.campaigns.size(), 2u);
    EXPECT_EQ(to_compact(write_campaign_progress(l.campaigns[0])),
              R"({"id":"","name":"?","purpose":"","state":"","planned":0,"fired":0,"usable":0,"firings":[],"not_here":[],"not_read":[],"blocking":[]})");
    const auto& c = l.campaigns[1];
    EXPECT_EQ(c.name, "C-2");
    EXPECT_EQ(c.purpose, "");
    EXPECT_EQ(c.planned, 0u);
    EXPECT_EQ(c.fired, 2u);  // the low 32 bits of a whole number
    EXPECT_EQ(c.usable, 0u);
    EXPECT_TRUE(c.blocking.empty());
    EXPECT_TRUE(c.not_here.empty());
    ASSERT_EQ(c.firings.size(), 1u);
    EXPECT_EQ(c.firings[0].usable, false);
    EXPECT_EQ(c.firings[0].reason_code, std::nullopt);
    EXPECT_EQ(c.firings[0].notes, "");
    EXPECT_TRUE(l.loose.empty());
    EXPECT_TRUE(l.unreadable.empty());
}

TEST_F(Listing, CampaignDocumentsThatCannotBeRead) {
    const auto c = root / "Campaigns";
    write("Campaigns/a.json", campaign_doc("1.0", "[]"));
    write("Campaigns/b.json", campaign_doc("-1", "[]"));
    write("Campaigns/c.json", campaign_doc("3", "[]"));
    // A byte-order mark is skipped at the start only, as spreadsheets save it.
    write("Campaigns/d.json", " \xEF\xBB\xBF" + campaign_doc("1", "[]"));
    write("Campaigns/g.json", "\xEF\xBB\xBF" + campaign_doc("1", R"([{"campaign_id":"C-BOM"}])"));
    write("Campaigns/e.JSON", "not read at all");
    write("Campaigns/f.json", R"({"format":"brennock.other","version":1})");
    fs::create_directories(c / "x.json");
    // A FIFO would hang a reader that waited for a writer.
    ASSERT_EQ(::mkfifo((c / "y.json").c_str(), 0600), 0);
    const auto l = list_firings(root);
    EXPECT_EQ(l.unreadable,
              (std::vector<std::string>{
                  (c / "a.json").string() + ": it has no format version, so Ketterly cannot tell how to read it.",
                  (c / "b.json").string() + ": it has no format version, so Ketterly cannot tell how to read it.",
                  (c / "c.json").string() + ": it was written by a newer Tamsel (campaign status version 3; this "
                                            "Ketterly reads version 1). Update Ketterly.",
                  (c / "d.json").string() + ": not readable", (c / "x.json").string() + ": not readable",
                  (c / "y.json").string() + ": not readable"}));
    ASSERT_EQ(l.campaigns.size(), 1u);
    EXPECT_EQ(l.campaigns[0].id, "C-BOM");
}

TEST_F(Listing, ALargeRecordNamedOverAndOverIsListedBoundedly) {
    // A record of 3,000 advisories (about 20 KB) that one small campaign file
    // names a thousand times in one campaign and once in each of 600 others.
    std::string advisories;
    for (int i = 0; i < 3000; ++i) advisories += std::string(i ? "," : "") + "\"a" + std::to_string(i) + "\"";
    firing("big", record_text("BIG", R"("advisories":[)" + advisories + "]"));
    std::string again = R"({"campaign_id":"A","tests":[)";
    for (int i = 0; i < 1000; ++i) again += std::string(i ? "," : "") + R"({"test_id":"BIG"})";
    std::string campaigns = "[" + again + "]}";
    for (int i = 0; i < 600; ++i) campaigns += R"(,{"campaign_id":"C","tests":[{"test_id":"BIG"}]})";
    write("Campaigns/many.json", campaign_doc("1", campaigns + "]"));

    const auto l = list_firings(root);
    ASSERT_EQ(l.campaigns.size(), 601u);
    ASSERT_EQ(l.campaigns[0].firings.size(), 1u);  // named a thousand times, one firing
    EXPECT_EQ(l.campaigns[0].firings[0].advisories.size(), 3000u);
    const std::size_t written = to_compact(write_firings_listing(l)).size();
    EXPECT_LT(written, kMostCampaignListingBytes + (1u << 20));
    EXPECT_TRUE(l.loose.empty());
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_EQ(l.warnings[0],
              "The campaign files name their firings more often than Ketterly lists at once, so some campaigns are "
              "shown without all their firings. Tamsel's campaign files may be damaged; check them there.");
}

// A Firings folder of many large records is read one record at a time:
// what a record holds past what the listing keeps of it costs only its
// read, so every firing is listed.
TEST_F(Listing, ManyLargeRecordsAreAllListed) {
    const std::string pad(512 * 1024, ' ');
    for (int i = 0; i < 20; ++i) {
        const std::string id = "T-" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        firing("f" + id, record_text(id) + pad);
    }
    write("Campaigns/c.json", campaign_doc("1", R"([{"campaign_id":"C","tests":[{"test_id":"T-00"}]}])"));
    const auto l = list_firings(root);
    ASSERT_EQ(l.campaigns.size(), 1u);
    ASSERT_EQ(l.campaigns[0].firings.size(), 1u);
    EXPECT_EQ(l.loose.size(), 19u);
    EXPECT_EQ(l.loose.back().test_id, "T-19");
    EXPECT_TRUE(l.unreadable.empty());
    EXPECT_TRUE(l.warnings.empty());
}

// One large record linked into a folder under many names costs its size under
// each: a folder holding more than one listing reads is named alone, and the
// folders after it are still read.
TEST_F(Listing, ARecordLinkedManyTimesIntoOneFolderIsNamedAlone) {
    firing("a", record_text("T-A"));
    write("Firings/b/samples.csv", test_support::samples_text(60));
    const fs::path record = write("Firings/b/r00.json", record_text("T-B") + std::string(7u << 20, ' '));
    for (int i = 1; i < 40; ++i)
        fs::create_hard_link(record, root / "Firings" / "b" / ("r" + std::string(i < 10 ? "0" : "") +
                                                               std::to_string(i) + ".json"));
    firing("c", record_text("T-C"));
    const auto l = list_firings(root);
    ASSERT_EQ(l.loose.size(), 2u);
    EXPECT_EQ(l.loose[0].test_id, "T-A");
    EXPECT_EQ(l.loose[1].test_id, "T-C");
    EXPECT_TRUE(l.warnings.empty());
    EXPECT_EQ(l.unreadable, std::vector<std::string>{(root / "Firings" / "b").string() +
                                                      ": its JSON files hold more than the 256 MiB Ketterly reads in "
                                                      "one listing, so it cannot tell which is the test record. Keep "
                                                      "only Tamsel's own files in the firing folder."});
}

// What the listing keeps of its firings is bounded: records of endless
// advisories, each small on disk but large once listed, are left with a
// sentence naming them, and a campaign naming one says it is here.
TEST_F(Listing, FiringsOfEndlessAdvisoriesAreLeftOutBoundedly) {
    std::string advisories;
    for (int i = 0; i < 60000; ++i) advisories += std::string(i ? "," : "") + "\"a\"";
    for (const char* id : {"T-0", "T-1", "T-2", "T-3", "T-4", "T-5"})
        firing(std::string("f") + id, record_text(id, R"("advisories":[)" + advisories + "]"));
    write("Campaigns/c.json",
          campaign_doc("1", R"([{"campaign_id":"C","tests":[{"test_id":"T-5"},{"test_id":"T-9"}]}])"));
    const auto l = list_firings(root);
    ASSERT_EQ(l.loose.size(), 4u);
    EXPECT_EQ(l.loose[3].advisories.size(), 60000u);
    ASSERT_EQ(l.campaigns.size(), 1u);
    EXPECT_TRUE(l.campaigns[0].firings.empty());
    EXPECT_EQ(l.campaigns[0].not_here, std::vector<std::string>{"T-9"});
    EXPECT_EQ(l.campaigns[0].not_read,
              std::vector<std::string>{
                  "T-5 is on this computer, in Firings/fT-5, but was not listed this time (see the note below)."});
    EXPECT_LT(to_compact(write_firings_listing(l)).size(), kListingBytes + (1u << 20));
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_EQ(l.warnings[0],
              "Ketterly did not list Firings/fT-4 and Firings/fT-5 this time: the entries listed before them took the "
              "16 MiB that one listing keeps. Move firings and campaigns you no longer need out of the shared folder, "
              "and they are listed next time.");
}

// A campaign's firing that is on this computer but could not be read is
// said to be there, with why, never that it is not here yet: a record that
// reads but cannot be used, a folder of its canonical name with no record,
// and a test that may be among folders the listing did not read.
TEST_F(Listing, ACampaignsFiringThatCouldNotBeReadIsSaidToBeHere) {
    const std::string campaign =
        R"([{"campaign_id":"C","tests":[{"test_id":"T-NEW"},{"test_id":"AB12-CD34-EF56"},{"test_id":"T-9"}]}])";
    firing("newer", R"({"schema":"brennock.erosive","schema_version":3,"test_id":"T-NEW"})");
    fs::create_directories(root / "Firings" / "run_7_ab12cd34");
    write("Campaigns/c.json", campaign_doc("1", campaign));
    const auto f = (root / "Firings").string();
    {
        const auto l = list_firings(root);
        ASSERT_EQ(l.campaigns.size(), 1u);
        EXPECT_EQ(l.campaigns[0].not_here, std::vector<std::string>{"T-9"});
        EXPECT_EQ(l.campaigns[0].not_read,
                  (std::vector<std::string>{
                      "T-NEW is on this computer but could not be read: " + f +
                          "/newer: it was written by a newer Tamsel (test record version 3; this Ketterly reads up to "
                          "2). Update Ketterly.",
                      "AB12-CD34-EF56 is on this computer but could not be read: " + f +
                          "/run_7_ab12cd34: no Tamsel test record."}));
    }
    // Folders left unread for want of room may hold the test not found.
    std::string advisories;
    for (int i = 0; i < 60000; ++i) advisories += std::string(i ? "," : "") + "\"a\"";
    for (const char* id : {"T-0", "T-1", "T-2", "T-3"})
        firing(std::string("z") + id, record_text(id, R"("advisories":[)" + advisories + "]"));
    for (int i = 0; i < 3000; ++i) fs::create_directories(root / "Firings" / ("zz" + std::to_string(10000 + i)));
    const auto l = list_firings(root);
    ASSERT_EQ(l.campaigns.size(), 1u);
    EXPECT_TRUE(l.campaigns[0].not_here.empty());
    ASSERT_EQ(l.campaigns[0].not_read.size(), 3u);
    EXPECT_EQ(l.campaigns[0].not_read[2],
              "T-9 may be on this computer: Ketterly did not read every firing folder this time (see the note below).");
}

// A folder linked into Firings from elsewhere is named, not listed: no trace
// is loaded from outside the Firings folder.
TEST_F(Listing, AFolderLinkedInFromOutsideIsNamedNotListed) {
    firing("a", record_text("T-A"));
    write("Elsewhere/run/samples.csv", test_support::samples_text(60));
    write("Elsewhere/run/samples.evidence.json", record_text("T-OUT"));
    fs::create_directory_symlink(root / "Elsewhere" / "run", root / "Firings" / "b");
    const auto l = list_firings(root);
    ASSERT_EQ(l.loose.size(), 1u);
    EXPECT_EQ(l.loose[0].test_id, "T-A");
    EXPECT_EQ(l.unreadable, (std::vector<std::string>{
                                (root / "Firings" / "b").string() + ": it is a link to " +
                                (root / "Elsewhere" / "run").string() +
                                ", and Ketterly loads traces only from the folders in Firings itself, never through "
                                "a link. Move the firing folder into Firings."}));
}

}  // namespace
}  // namespace ketterly
