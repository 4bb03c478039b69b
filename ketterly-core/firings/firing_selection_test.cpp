#include "firings/firing_selection.hpp"

#include <gtest/gtest.h>

#include "firings/firing_fixture_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using test_support::record_text;

TEST(GrainTemperature, SettledFromTheFirings) {
    // 298 and 300 lie exactly 2 K apart, so the limit is inclusive and the mean, 299, is taken.
    // The panel held nothing, so the caution names no value it replaced.
    auto two = settle_grain_temperature({{"A", 298.0}, {"B", 300.0}}, std::nullopt);
    EXPECT_EQ(two.t_initial, 299.0);
    EXPECT_EQ(two.caution, "Grain temperature: the 299.00 K recorded with the firings was used.");

    // 2.5 K apart is past the limit: no mean is taken, and the panel's empty value comes back
    // empty rather than as a default.
    auto spread = settle_grain_temperature({{"A", 298.0}, {"B", 300.5}}, std::nullopt);
    EXPECT_EQ(spread.t_initial, std::nullopt);
    EXPECT_EQ(spread.caution,
              "Grain temperature: the firings recorded different temperatures (A 298.00 K, B 300.50 K). They are scored "
              "at one temperature, and the Erosive inputs panel's no grain temperature was used. Calibrate firings "
              "made at one temperature together.");

    // A recorded temperature wins over the panel's, and because the two differ the caution names
    // both.
    auto one = settle_grain_temperature({{"A", 290.0}}, 298.15);
    EXPECT_EQ(one.t_initial, 290.0);
    EXPECT_EQ(one.caution, "Grain temperature: the 290.00 K recorded with the firing was used, not the 298.15 K "
                           "on the Erosive inputs panel.");

    // One firing without a temperature is enough to set aside the others' too: A's 290 K is not
    // used, and the caution lists only those that recorded none.
    auto missing = settle_grain_temperature({{"A", 290.0}, {"B", std::nullopt}, {"C", std::nullopt}}, 298.0);
    EXPECT_EQ(missing.t_initial, 298.0);
    EXPECT_EQ(missing.caution, "Grain temperature: B and C recorded none, so the Erosive inputs panel's 298.00 K "
                               "was used.");
    // Three or more are listed as a sentence lists them.
    auto three = settle_grain_temperature({{"HI", std::nullopt}, {"LO", std::nullopt}, {"MID", std::nullopt}}, 298.0);
    EXPECT_EQ(three.caution, "Grain temperature: HI, LO and MID recorded none, so the Erosive inputs panel's "
                             "298.00 K was used.");
    EXPECT_EQ(settle_grain_temperature({}, 300.0).caution, std::nullopt);
}

TEST(BatchId, OnlyIdsThatCanNameOneFileInTheBatchesFolder) {
    EXPECT_TRUE(is_batch_id("bkb_0001"));
    // The cases cover the separators, the full stop, a missing prefix and control characters; 0x7f
    // is DEL, which a test for codes below 0x20 alone would let through.
    for (std::string_view bad : {"bkb_../x", "bkb_a/b", "bkb_a\\b", "0001", "bkb_a\nb", "bkb_a\tb", "bkb_a\x7f"})
        EXPECT_FALSE(is_batch_id(bad)) << bad;
    // The length is given because a view made from the bare literal would end at the NUL and hold
    // "bkb_a", which has no forbidden character.
    EXPECT_FALSE(is_batch_id(std::string_view("bkb_a\0b", 7)));
    EXPECT_EQ(short_batch_id("bkb_0123456789abcdef"), "bkb_01234567");
}

// The propellant's id and revision must agree with kSame, or the tests built on it would meet
// propellant cautions or refusals. The spaces around the name are deliberate: the expected
// messages show it trimmed, as KNSB. The two grains are separate copies, so a measurement applied
// to one can be told from the other.
Motor round_motor() {
    Motor m;
    m.name = "M";
    Grain g;
    g.od = 0.05;
    g.length = 0.1;
    Section s;
    s.length = 0.1;
    s.start.core_d = 0.02;
    g.sections.push_back(s);
    m.grains = {g, g};
    m.propellant.name = " KNSB ";
    m.propellant.density = 1800.0;
    m.propellant.id = "bkp_0123456789abcdef01234567";
    m.propellant.revision = 4;
    return m;
}

struct Selection : test_support::FiringTree {
    Motor design = round_motor();
    ModelInputs inputs;
    std::vector<std::string> rebuild_notes;
    // Reads the notes and the design when it is called, so a test may set rebuild_notes at any
    // time before select. It returns one unaltered design per firing, so a difference from the
    // design in the resulting motors comes from select_firings.
    FiredMotorRebuild rebuild = [this](const std::vector<LoadedTrace>& firings, std::vector<std::string>& notes) {
        for (const auto& n : rebuild_notes) notes.push_back(n);
        return Result<std::vector<Motor>>(std::vector<Motor>(firings.size(), design));
    };
    // Fills in only the ids and the path, with no samples. The record's text is not in the trace,
    // so the selection can reach it only through the folder the path lies in.
    LoadedTrace trace(const std::string& folder, const std::string& record) {
        const fs::path f = firing(folder, record);
        LoadedTrace t;
        t.id = folder;
        t.path = (f / "samples.csv").string();
        t.record_id = folder;
        return t;
    }
    Result<FiringSelection> select(const std::vector<LoadedTrace>& firings) {
        // The recipe's density, equal to the design's, is set afresh for each call; a result other
        // than 1800 therefore came from a batch file.
        inputs.rho_p = 1800.0;
        return select_firings(design, firings, inputs, root, rebuild);
    }
};

// A run of members without enclosing braces, so that a test can append more after a comma before
// record_text closes the object.
const std::string kSame = R"("formulation":{"name":"KNSB","id":"bkp_0123456789abcdef01234567","revision":4})";

TEST_F(Selection, RefusesTheSameFiringTwiceAndTwoBatches) {
    auto a = trace("a", record_text("a", kSame));
    // The copy keeps the path and record id and changes only the label, so a different label does
    // not make it another firing.
    auto dup = a;
    dup.id = "copy";
    auto r = select({a, dup});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "copy is in the selection twice (test id a): two folders hold the same firing. Choose it once.");

    // This test writes no batch file: the two ids in the records are enough for the refusal.
    auto b1 = trace("b1", record_text("b1", kSame + R"(,"batch":"bkb_0001")"));
    auto b2 = trace("b2", record_text("b2", kSame + R"(,"batch":"bkb_0002")"));
    r = select({b1, b2});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("These firings come from 2 different batches (bkb_0001, bkb_0002).", 0), 0u);
}

TEST_F(Selection, AnotherPropellantIsRefusedAndARevisionIsACaution) {
    auto other = trace("o", record_text("o", R"("formulation":{"name":"Other","id":"bkp_ffffffffffffffffffffffff"})"));
    auto r = select({other});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "o was fired with Other (bkp_ffffffffffffffffffffffff), and the propellant on screen is KNSB "
                         "(bkp_0123456789abcdef01234567). A result from this firing cannot be credited to another "
                         "propellant. Open a design that uses Other, or leave this firing out.");
    // Without an id the record can only be named, and the caution names what it holds.
    auto unnamed = trace("u", record_text("u", R"("formulation":{"name":"KNDX"})"));
    // KNDX is not KNSB, yet a differing name without an id brings a caution, where the differing
    // id above brought a refusal.
    r = select({unnamed});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->cautions.front(), "u: its record names KNDX with no Ombrant id, so Ketterly cannot check it is KNSB; "
                                   "it was predicted with KNSB.");
    auto older = trace("r", record_text("r", R"("formulation":{"name":"KNSB","id":"bkp_0123456789abcdef01234567","revision":3})"));
    r = select({older});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->cautions.front(), "r was fired with revision 3 of KNSB, and the propellant on screen is revision 4. "
                                   "The result is for the revision on screen; check that what changed between them "
                                   "does not matter here.");
}

TEST_F(Selection, BatchFileDensityMeasuredGrainsAndTemperature) {
    write("Batches/bkb_0001.json",
          R"({"format":"brennock.batch","version":1,"id":"bkb_0001","revision":2,"measured":{"rho_p":{"value":1750}}})");
    // Measured grains go by position: the first gives a diameter and a length of 0, the second
    // only a core diameter. Members left out keep the design's values.
    auto a = trace("a", record_text("a", kSame + R"(,"batch":"bkb_0001","batch_revision":2,"conditions":{"T_grain_K":298.0},)"
                                             R"("as_built":{"grains":[{"od_m":0.049,"length_m":0},{"core_d_m":0.021}]})"));
    // Names revision 1 while the file is at 2, which brings the revision caution. Being set aside
    // earlier does not refuse the firing.
    auto b = trace("b", record_text("b", kSame + R"(,"batch":"bkb_0001","batch_revision":1,"conditions":{"T_grain_K":300.0},)"
                                             R"("advisories":["clipping","other"],"user_exclusion":{"reason":"late_ignition"})"));
    rebuild_notes = {"a note"};
    auto r = select({a, b});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->inputs.rho_p, 1750.0);
    EXPECT_EQ(r->inputs.T_initial, 299.0);
    ASSERT_EQ(r->motors.size(), 2u);
    EXPECT_EQ(r->motors[0].grains[0].od, 0.049);
    EXPECT_EQ(r->motors[0].grains[0].length, 0.1);  // a measured length of 0 leaves the nominal one
    EXPECT_EQ(r->motors[0].grains[1].sections[0].start.core_d, 0.021);
    // The batch's density must reach the motors as well as the inputs, here even for the firing
    // that measured no grains.
    EXPECT_EQ(r->motors[1].propellant.density, 1750.0);
    // The whole list is compared, which fixes the order: the rebuild's notes, the batch, the
    // temperature, then each firing's own. It also shows that the advisory "other" adds nothing.
    EXPECT_EQ(r->cautions, (std::vector<std::string>{
                               "a note",
                               "The firing records name revision 1 of batch bkb_0001 and its file is now revision 2; "
                               "the file's values were used.",
                               "The batch's measured density, 1750 kg/m3 (batch revision 2), was used in place of the "
                               "recipe's.",
                               "Grain temperature: the 299.00 K recorded with the firings was used.",
                               "b: this firing was set aside in Tamsel (late ignition), and was chosen here all the same.",
                               "b: Tamsel noted clipping."}));
}

// A batch file's members of another type count as absent, an object given as
// a list too: nothing is measured and nothing is said of the propellant.
TEST_F(Selection, BatchMembersOfAnotherTypeCountAsAbsent) {
    const std::string head = R"({"format":"brennock.batch","version":1,"id":"bkb_0001",)";
    const std::string unmeasured = "Batch bkb_0001 has no measured density, so the recipe's density, 1800 kg/m3, "
                                   "was used.";
    struct Case { std::string members; std::string caution; };
    // A negative density counts as unmeasured, like one given as text. In the last case 4294967298
    // is 2^32 + 2, whose low 32 bits are the 2 that the caution names.
    const Case cases[] = {
        {R"("measured":[{"rho_p":{"value":1750}}],"propellant":["bkp_ffffffffffffffffffffffff"])", unmeasured},
        {R"("measured":{"rho_p":[1750]},"propellant":{"id":5,"revision":"3"},"revision":"2")", unmeasured},
        {R"("measured":{"rho_p":{"value":-1750}},"revision":[2])", unmeasured},
        {R"("measured":{"rho_p":{"value":"1750"}},"propellant":{"id":"bkp_0123456789abcdef01234567","revision":4})",
         unmeasured},
        {R"("measured":{"rho_p":{"value":1750}},"revision":4294967298)",
         "The firing records name revision 1 of batch bkb_0001 and its file is now revision 2; the file's values were "
         "used."},
    };
    // The record names revision 1, so a file revision read as 2 would put the revision caution
    // first. Finding the density caution at the front shows that "2" and [2] were ignored.
    auto a = trace("a", record_text("a", kSame + R"(,"batch":"bkb_0001","batch_revision":1)"));
    for (const Case& c : cases) {
        // The same file is overwritten on each pass, so every select must read it again.
        write("Batches/bkb_0001.json", head + c.members + "}");
        auto r = select({a});
        ASSERT_TRUE(r.ok()) << c.members << ": " << r.error();
        ASSERT_FALSE(r->cautions.empty()) << c.members;
        EXPECT_EQ(r->cautions.front(), c.caution) << c.members;
    }
    write("Batches/bkb_0001.json", R"({"format":"brennock.batch","id":["bkb_0001"]})");
    auto r = select({a});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->cautions.front(), "Batch bkb_0001 could not be read, so the recipe's density, 1800 kg/m3, was used: " +
                                       (root / "Batches" / "bkb_0001.json").string() + " holds another batch's id.");
}

TEST_F(Selection, ABatchIdThatIsNoFileNameIsNeverOpened) {
    // A file the id would reach if it were joined to the folder as it stands.
    write("x.json", R"({"format":"brennock.batch","id":"bkb_../x","measured":{"rho_p":{"value":1}}})");
    // The doubled backslashes put JSON escapes in the record, which become a real NUL and newline
    // only when it is parsed. Written raw, they would make the record invalid JSON and the id
    // would not be reached.
    for (const std::string id : {"bkb_../x", "bkb_a\\u0000b", "bkb_a\\nb"}) {
        auto a = trace("a", record_text("a", kSame + R"(,"batch":")" + id + "\""));
        auto r = select({a});
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->inputs.rho_p, 1800.0) << id;
        ASSERT_FALSE(r->cautions.empty());
        EXPECT_TRUE(r->cautions.front().starts_with("Batch "));
        EXPECT_NE(r->cautions.front().find(" could not be read, so the recipe's density, 1800 kg/m3, was used: \""),
                  std::string::npos)
            << r->cautions.front();
        EXPECT_TRUE(r->cautions.front().ends_with("\" is not a batch id.")) << r->cautions.front();
    }
    // A well-formed id whose file is absent has a caution of its own, and the firing is still
    // accepted.
    auto missing = trace("m", record_text("m", kSame + R"(,"batch":"bkb_0009")"));
    auto r = select({missing});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->cautions.front(), "Batch bkb_0009 is not in Documents/Brennock/Batches on this computer, so the "
                                   "recipe's density, 1800 kg/m3, was used and not the batch's measured one.");
}

}  // namespace
}  // namespace ketterly
