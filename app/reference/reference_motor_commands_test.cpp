/*
 * Drives the reference motor commands through a real router, with a Documents folder made afresh
 * for each fixture test, and checks the JSON answers, the exact error sentences and the files left
 * on disk. A test builds a payload with the fixture's helpers, sends it and waits for the answer,
 * then looks into the plan folder where saving matters. The test of a failing move calls the
 * planning and saving functions directly, because it has to supply its own rename. The last test
 * needs no folder and checks file names alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <future>

#include "files/read_file.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "propellant/propellant_json.hpp"
#include "reference/reference_commands.hpp"
#include "reference/test_plan.hpp"
#include "reference/test_plan_files.hpp"
#include "router/router.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// One burn rate row covers 1e6 to 8e6 Pa, so targets of 4e6 to 5.5e6 fall inside it. No id or
// revision is set; tests that need them, or a second row, change their own copy.
Propellant worked_propellant() {
    Propellant p;
    p.name = "Worked";
    p.density = 1800.0;
    p.tabs = {{5e-5, 0.35, 1e6, 8e6}};
    p.gamma = 1.2;
    p.molar_mass = 25;
    p.chamber_t = 1700;
    p.cstar = 1500.0;
    return p;
}

// The case size, rating and safety factor equal the placeholder's figures (50 mm, 0.6 m, 10 MPa,
// 1.5), yet a request that sends them is not treated as the placeholder, and its plans can be
// built.
Json own_hardware() {
    return Json{{"grain_od_m", 0.05},     {"max_grain_len_m", 0.6},      {"case_rating_pa", 1e7},
                {"safety_factor", 1.5},   {"segment_gap_m", 0.003},      {"drill_increment_m", 0.0001}};
}

// A Documents folder of the test's own, in which the plans are filed.
struct ReferenceCommandsTest : ::testing::Test {
    fs::path root;
    // The router's handle keeps a raw pointer to this, so it is declared before the router and
    // outlives it.
    AppState state;
    std::unique_ptr<Router> router;

    void SetUp() override {
        root = fresh_test_folder("ketterly-refmotor");
        fs::create_directories(root / "Documents");
        AppHandle app;
        app.state = &state;
        // The folder lookup is replaced, so saving goes under the test's root and not into the
        // user's real Documents. The path is captured by copy and does not depend on the fixture.
        app.documents_folder = [docs = root / "Documents"]() -> Result<fs::path> { return docs; };
        router = std::make_unique<Router>(app, RouterOptions{1, 1});
    }
    // The router goes first, so nothing of it is still running when the folder it writes to is
    // removed.
    void TearDown() override {
        router.reset();
        fs::remove_all(root);
    }
    // SetUp makes Documents but not this folder; a save has to create it, or a test does so
    // itself.
    fs::path plans() const { return root / "Documents" / "Brennock" / "Test plans"; }
    // Turns the router's callback into a plain return value. The promise is captured by reference,
    // which holds because this function does not return until the answer has been set.
    CommandAnswer call(std::string name, Json payload) {
        std::promise<CommandAnswer> answered;
        router->invoke({std::move(name), std::move(payload)}, [&](CommandAnswer a) { answered.set_value(std::move(a)); });
        return answered.get_future().get();
    }
    // The propellant goes through its own JSON writer, so the command reads it in the form the
    // program itself writes. Further arguments are added beside `request` by the caller.
    static Json args(Json request, Propellant p = worked_propellant()) {
        return Json{{"propellant", to_value(write_propellant(p))}, {"request", std::move(request)}};
    }
    // For commands expected to succeed. An error is recorded as a test failure and a null value
    // comes back, which is why several callers assert that they hold an object before looking
    // inside it.
    Json answer(std::string name, Json payload) {
        auto a = call(std::move(name), std::move(payload));
        EXPECT_TRUE(a.ok()) << a.error_text();
        if (!a.ok()) return Json();
        return parse_json(a.take_json_text()).value();
    }
    // With the error code overload a folder that does not exist gives an empty list instead of an
    // exception, so "nothing was saved" holds whether or not the folder was made. Directory order
    // is unspecified, hence the sort.
    std::vector<std::string> files_in_plans() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(plans(), ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReferenceCommandsTest, TheSizedMotorHasEveryMember) {
    const Json inst = answer("reference_instance", args({{"design", "REF-EB-50-HI"}}));
    ASSERT_TRUE(inst.is_object());
    // The member counts are pinned here and for the nozzle below, so a member added to or dropped
    // from the page's format fails this test until the count is changed with it.
    EXPECT_EQ(inst.size(), 20u);
    EXPECT_EQ(inst["hardware"]["placeholder"], true);
    EXPECT_EQ(inst["segments"], 3);
    ASSERT_EQ(inst["nozzles"].size(), 1u);
    EXPECT_EQ(inst["nozzles"][0].size(), 13u);
    EXPECT_EQ(inst["nozzles"][0]["throat_d_m"], 0.0139);
    EXPECT_EQ(inst["blockers"][0].get<std::string>().rfind("The hardware profile is still Ketterly's placeholder", 0),
              0u);
    // The array form and an empty target list read as the object without them.
    EXPECT_EQ(answer("reference_instance", args(Json::array({"REF-EB-50-HI", nullptr, Json::array(), nullptr}))), inst);
    // A string among the target numbers is refused, not converted, and the message quotes it.
    EXPECT_EQ(call("reference_instance", args({{"design", "REF-EB-50-HI"}, {"targets", {4e6, "5"}}})).error_text(),
              "invalid args `request` for command `reference_instance`: invalid type: string \"5\", expected f64");
    // Design names are matched with their case, and the refusal lists the names that exist.
    EXPECT_EQ(call("reference_instance", args({{"design", "ref-eb-50-hi"}})).error_text(),
              "Ketterly has no reference design ref-eb-50-hi. They are REF-BATES-50, REF-EB-50-HI and REF-EB-50-MID.");
}

// The request is the four members {design, hardware, targets, run}, in every
// one of the five commands; the page's units come beside it as an argument of
// their own.
TEST_F(ReferenceCommandsTest, TheRequestHasFourMembersAndTheUnitsComeBesideIt) {
    const Json object_form = answer("reference_instance", args({{"design", "REF-BATES-50"}}));
    ASSERT_TRUE(object_form.is_object());
    EXPECT_EQ(answer("reference_instance", args(Json::array({"REF-BATES-50", nullptr, nullptr, nullptr}))),
              object_form);
    // One null too many: the array form is refused for its length even though the surplus element
    // holds nothing.
    const Json five = Json::array({"REF-BATES-50", nullptr, nullptr, nullptr, nullptr});
    for (const char* name : {"reference_instance", "reference_build_sheet", "reference_as_motor",
                             "reference_test_plan", "save_test_plans"}) {
        const std::string command = name;
        // The payload has no nozzle or campaign, though some of these commands need them. The
        // request is read first, so its error is the one reported in all five.
        EXPECT_EQ(call(command, args(Json::array())).error_text(),
                  "invalid args `request` for command `" + command +
                      "`: invalid length 0, expected struct InstanceRequest with 4 elements");
        EXPECT_EQ(call(command, args(five)).error_text(),
                  "invalid args `request` for command `" + command +
                      "`: invalid length 5, expected fewer elements in array");
    }
    EXPECT_TRUE(files_in_plans().empty());

    const std::string si = "The hardware profile is still Ketterly's placeholder: 50 mm grain OD, 0.6 m max grain length, 10 MPa";
    // The same placeholder converted: 50 mm / 25.4 is 1.97 in, 600 mm / 25.4 is 23.62 in, and 10
    // MPa is about 1450 psi.
    const std::string imperial =
        "The hardware profile is still Ketterly's placeholder: 1.97 in grain OD, 23.62 in max grain length, 1450 psi";
    struct Case {
        Json request;
        Json units;  // null: not sent
        std::string blocker_start;
    };
    // The second row sends an array of one element: trailing members may be left off, while the
    // empty array above is refused because the design itself is missing.
    const Case cases[] = {
        {Json{{"design", "REF-BATES-50"}}, "imperial", imperial},
        {Json::array({"REF-BATES-50"}), "imperial", imperial},
        {Json{{"design", "REF-BATES-50"}}, "si", si},
        {Json{{"design", "REF-BATES-50"}}, nullptr, si},
        // Inside the request `units` is a member it does not have, and is skipped.
        {Json{{"design", "REF-BATES-50"}, {"units", "imperial"}}, nullptr, si},
    };
    for (const auto& c : cases) {
        Json payload = args(c.request);
        // A null in the table leaves the key out of the payload, so those rows test the default
        // and not an explicit null.
        if (!c.units.is_null()) payload["units"] = c.units;
        const Json inst = answer("reference_instance", payload);
        ASSERT_TRUE(inst.is_object()) << payload.dump();
        EXPECT_TRUE(inst["blockers"][0].get<std::string>().starts_with(c.blocker_start)) << payload.dump();
        const Json sheet = answer("reference_build_sheet", payload);
        ASSERT_TRUE(sheet.is_object()) << payload.dump();
        // The build sheet follows the same choice.
        EXPECT_EQ(sheet.dump().find(" psi ") != std::string::npos, c.blocker_start == imperial) << sheet.dump();
    }
    Json unknown = args({{"design", "REF-BATES-50"}});
    // An unknown unit system is an error; it does not fall back to SI.
    unknown["units"] = "metric";
    EXPECT_EQ(call("reference_instance", unknown).error_text(),
              "invalid args `units` for command `reference_instance`: unknown variant `metric`, expected `si` or "
              "`imperial`");
}

TEST_F(ReferenceCommandsTest, ArgumentsAreJudgedInTheirOrder) {
    // Well-formed JSON with the one required field left out, so it fails in reading the request
    // and not in sizing.
    const Json no_design = Json{{"hardware", own_hardware()}};
    const Json good = Json{{"design", "REF-BATES-50"}, {"hardware", own_hardware()}};
    struct Case {
        std::string command;
        Json request;
        Json extra;  // the arguments after `request`
        std::string error;
    };
    // Each row has a fault whose report depends on the reading order. With REF-X, a design that
    // does not exist, the sizing would refuse too, but the boolean exit ratio is reported because
    // it is read earlier. A missing key and an explicit null give different sentences.
    const Case cases[] = {
        // A malformed request is named before a missing argument after it.
        {"reference_as_motor", no_design, Json::object(),
         "invalid args `request` for command `reference_as_motor`: missing field `design`"},
        {"reference_test_plan", no_design, Json::object(),
         "invalid args `request` for command `reference_test_plan`: missing field `design`"},
        {"save_test_plans", no_design, Json::object(),
         "invalid args `request` for command `save_test_plans`: missing field `design`"},
        {"reference_as_motor", good, Json::object(),
         "invalid args `nozzle` for command `reference_as_motor`: command reference_as_motor missing required key "
         "nozzle"},
        {"reference_as_motor", good, Json{{"nozzle", nullptr}},
         "invalid args `nozzle` for command `reference_as_motor`: invalid type: null, expected a string"},
        {"reference_as_motor", good, Json{{"nozzle", "N1"}, {"exitRatio", "8"}},
         "invalid args `exitRatio` for command `reference_as_motor`: invalid type: string \"8\", expected f64"},
        // Every argument is read before the sizing refuses anything.
        {"reference_as_motor", Json{{"design", "REF-X"}}, Json{{"nozzle", "N1"}, {"exitRatio", true}},
         "invalid args `exitRatio` for command `reference_as_motor`: invalid type: boolean `true`, expected f64"},
        {"reference_test_plan", good, Json{{"campaign", "C"}},
         "invalid args `nozzle` for command `reference_test_plan`: command reference_test_plan missing required key "
         "nozzle"},
        {"reference_test_plan", good, Json{{"nozzle", "N1"}},
         "invalid args `campaign` for command `reference_test_plan`: command reference_test_plan missing required key "
         "campaign"},
        {"save_test_plans", good, Json{{"campaign", nullptr}},
         "invalid args `campaign` for command `save_test_plans`: invalid type: null, expected a string"},
    };
    for (const auto& c : cases) {
        Json payload = args(c.request);
        // The extras go in at the top level of the payload, beside `request`, which is where the
        // handlers look for them.
        for (const auto& [key, value] : c.extra.items()) payload[key] = value;
        EXPECT_EQ(call(c.command, payload).error_text(), c.error) << c.command << " " << payload.dump();
    }
    EXPECT_TRUE(files_in_plans().empty());
}

TEST_F(ReferenceCommandsTest, OpeningAsADesign) {
    Json request{{"design", "REF-BATES-50"}, {"hardware", own_hardware()}};
    struct Case {
        Json ratio;  // null: not sent
        double factor;
    };
    // The ratio is one of areas, so the diameter grows with its square root: 4 gives twice the
    // throat, and no ratio gives sqrt(8) times. A ratio of 0.5 would give 0.71 times, but the exit
    // comes out equal to the throat.
    const Case cases[] = {{nullptr, std::sqrt(8.0)}, {4, 2.0}, {0.5, 1.0}};
    for (const auto& c : cases) {
        Json payload = args(request);
        // No targets are sent, so the second nozzle comes from the targets the sizing uses by
        // itself.
        payload["nozzle"] = "N2";
        if (!c.ratio.is_null()) payload["exitRatio"] = c.ratio;
        const Json motor = answer("reference_as_motor", payload);
        const double throat = motor["nozzle"]["throat_d"].get<double>();
        EXPECT_DOUBLE_EQ(throat, 0.0139);
        EXPECT_DOUBLE_EQ(motor["nozzle"]["exit_d"].get<double>(), throat * c.factor) << c.ratio;
        EXPECT_EQ(motor["grains"].size(), 2u);
        EXPECT_EQ(motor["name"], "REF-BATES-50 \u00b7 Worked \u00b7 N2");
    }
    Json wrong = args(request);
    // Nozzle ids are matched with their case as well. The arguments are well formed here, so the
    // refusal comes after the sizing.
    wrong["nozzle"] = "n2";
    EXPECT_EQ(call("reference_as_motor", wrong).error_text(), "This instance has no nozzle n2.");
    // On the placeholder, or on a profile with any other blocker, the motor
    // still opens as a design; its notes say what stands before a test stand.
    struct Blocked {
        Json hardware;  // null: the placeholder
        std::string blocker;
    };
    Json weak = own_hardware();
    // A factor below 1 does not stop the sizing; it becomes a blocker on the instance, which the
    // notes then carry.
    weak["safety_factor"] = 0.5;
    const Blocked blocked[] = {
        {nullptr, "The hardware profile is still Ketterly's placeholder: 50 mm grain OD, 0.6 m max grain length, 10 MPa case rating, "
                  "safety factor 1.5. Enter your own case, mandrels and drills before sending a test plan to Tamsel."},
        {weak, "The safety factor must be at least 1."},
    };
    for (const auto& b : blocked) {
        Json sized{{"design", "REF-BATES-50"}};
        if (!b.hardware.is_null()) sized["hardware"] = b.hardware;
        Json payload = args(sized);
        payload["nozzle"] = "N2";
        const Json motor = answer("reference_as_motor", payload);
        ASSERT_TRUE(motor.is_object());
        const std::string notes = motor["notes"].get<std::string>();
        EXPECT_TRUE(notes.starts_with("Generated from reference design REF-BATES-50 (Base-rate series: measuring a and "
                                      "n). Not ready for a test stand yet: " +
                                      b.blocker + " "))
            << notes;
        // The blocker is a full sentence set inside another text, so a full stop added after it
        // would show up as two in a row.
        EXPECT_EQ(notes.find(".."), std::string::npos) << notes;
        EXPECT_EQ(motor["grains"].size(), 2u);
        // Sending its plan to the test stand is still refused.
        payload["campaign"] = "C";
        // The same payload with a campaign added: what opened as a design a moment ago is refused
        // as a plan, with the same blocker sentence.
        EXPECT_TRUE(call("reference_test_plan", payload)
                        .error_text()
                        .starts_with("This reference instance cannot be sent to a test stand yet: " + b.blocker));
    }
}

TEST_F(ReferenceCommandsTest, BuildSheetAndOnePlan) {
    const Json sheet = answer("reference_build_sheet", args({{"design", "REF-EB-50-HI"}}));
    EXPECT_EQ(sheet["segment_gap_mm"], 3.0);
    EXPECT_EQ(sheet["tap_positions"].size(), 2u);
    EXPECT_EQ(sheet["steps"].size(), 7u);

    Json payload = args({{"design", "REF-BATES-50"}, {"hardware", own_hardware()}, {"targets", {4e6, 5e6}}});
    payload["nozzle"] = "N2";
    // An empty campaign is still a string and is accepted; a missing or null one is the error.
    payload["campaign"] = "";
    const Json plan = answer("reference_test_plan", payload);
    EXPECT_EQ(plan["campaign_id"], "");
    EXPECT_EQ(plan["design_revision"], 1);
    // The worked propellant has no id, and the member is left out instead of being written empty.
    EXPECT_FALSE(plan.contains("propellant_id"));
    EXPECT_EQ(plan["channels"].size(), 1u);
    // The comparison is exact: the least transducer range is the alarm pressure times 1.5, with no
    // rounding in between.
    EXPECT_EQ(plan["min_transducer_range_pa"].get<double>(), 1.5 * plan["alarm_pressure_pa"].get<double>());
    // Nozzles are numbered from N1 along the targets, and two targets do not reach N4.
    payload["nozzle"] = "N4";
    EXPECT_EQ(call("reference_test_plan", payload).error_text(), "This instance has no nozzle N4.");
}

TEST_F(ReferenceCommandsTest, PlansAreSavedIntoDocumentsAndReadBack) {
    Propellant p = worked_propellant();
    p.id = "bkp_0123456789abcdef01234567";
    p.revision = 4;
    Json payload = args({{"design", "REF-BATES-50"}, {"hardware", own_hardware()}, {"targets", {4e6, 5e6, 5.5e6}}}, p);
    // Blanks at both ends and a slash in the middle: the file name drops the blanks and turns the
    // slash into an underscore, while the plan inside the file keeps the campaign exactly as
    // typed.
    payload["campaign"] = "  C-07/B ";
    const Json saved = answer("save_test_plans", payload);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(files_in_plans(), (std::vector<std::string>{"C-07_B REF-BATES-50 N1.json", "C-07_B REF-BATES-50 N2.json",
                                                          "C-07_B REF-BATES-50 N3.json"}));
    // The returned paths follow the nozzle order, so entry 0 is N1 and entry 2 is N3. Each file is
    // read back through the program's own reader, which shows that what was saved can be opened
    // again with its propellant id and revision.
    for (size_t i = 0; i < 3; ++i) {
        const fs::path path = saved[i].get<std::string>();
        EXPECT_EQ(path.parent_path(), plans());
        auto bytes = read_whole_file(path);
        ASSERT_TRUE(bytes);
        auto plan = read_test_plan_file(path.filename().string(), *bytes);
        ASSERT_TRUE(plan) << plan.error();
        EXPECT_EQ(plan->campaign_id, "  C-07/B ");
        EXPECT_EQ(plan->nozzle_id, "N" + std::to_string(i + 1));
        EXPECT_EQ(plan->propellant_id, p.id);
        EXPECT_EQ(plan->propellant_revision, 4u);
        EXPECT_EQ(plan->design_id, "REF-BATES-50");
    }
    // Saved again: the same files, replaced.
    EXPECT_EQ(answer("save_test_plans", payload), saved);
    EXPECT_EQ(files_in_plans().size(), 3u);

    // Another campaign whose name makes the same file names is refused, and
    // the first campaign's plans stay.
    const std::string first = *read_whole_file(saved[0].get<std::string>());
    // This is the very text the first campaign was turned into for its file names, so the clash
    // can be seen only by reading the campaign stored in the file.
    payload["campaign"] = "C-07_B";
    auto clash = call("save_test_plans", payload);
    EXPECT_EQ(clash.error_text(),
              saved[0].get<std::string>() +
                  " holds the test plan of campaign \u201c  C-07/B \u201d, and this save is for campaign "
                  "\u201cC-07_B\u201d. The two names make the same file name, so nothing was saved. Save under another "
                  "campaign name, or move that plan away first.");
    // Comparing the bytes shows that the file was not rewritten, which the count of files alone
    // would not.
    EXPECT_EQ(*read_whole_file(saved[0].get<std::string>()), first);
    EXPECT_EQ(files_in_plans().size(), 3u);
}

TEST_F(ReferenceCommandsTest, ARefusalAtTheSecondNozzleWritesNothing) {
    // The second target balances in a range whose rate is zero, so no method
    // estimates its ignition, while the first and third are clean.
    Propellant p = worked_propellant();
    // The new row covers 9e6 to 1e9 Pa with a zero coefficient. The target of 2e7 falls in it,
    // while 4e6 and 5.5e6 stay in the first row, so the failure comes between two nozzles that
    // would succeed.
    p.tabs.push_back({0.0, 0.35, 9e6, 1e9});
    Json payload = args({{"design", "REF-BATES-50"}, {"hardware", own_hardware()}, {"targets", {4e6, 2e7, 5.5e6}}}, p);
    payload["campaign"] = "C";
    EXPECT_EQ(call("save_test_plans", payload).error_text(),
              "No model produced an ignition estimate, so there are no alarm limits to send.");
    EXPECT_TRUE(files_in_plans().empty());
    // On the placeholder nothing is written either.
    Json placeholder = args({{"design", "REF-BATES-50"}});
    // The hardware is left out here, which brings the placeholder back, and the campaign is valid,
    // so the blocker is what stops the save.
    placeholder["campaign"] = "C";
    EXPECT_TRUE(call("save_test_plans", placeholder)
                    .error_text()
                    .starts_with("This reference instance cannot be sent to a test stand yet: The hardware profile is "
                                 "still Ketterly's placeholder"));
    EXPECT_TRUE(files_in_plans().empty());
}

TEST_F(ReferenceCommandsTest, AMoveFailingPartWayTellsWhatWasSaved) {
    Json payload = args({{"design", "REF-BATES-50"}, {"hardware", own_hardware()}, {"targets", {4e6, 5e6, 5.5e6}}});
    InstanceRequest request{"REF-BATES-50", read_hardware(own_hardware()).value(), std::vector<double>{4e6, 5e6, 5.5e6},
                            std::nullopt};
    // The plans are built by the same function the command uses, so the save below gets a real set
    // of three.
    auto built = test_plans_for_nozzles(worked_propellant(), request, "C");
    ASSERT_TRUE(built) << built.error();
    int moves = 0;
    // Fails the second move without touching the disk and passes the others to the system's
    // rename. The first plan is therefore truly in place when the error comes.
    const PlanRename second_fails = [&](const fs::path& from, const fs::path& to) {
        if (++moves == 2) return std::make_error_code(std::errc::permission_denied);
        return system_plan_rename()(from, to);
    };
    auto saved = save_test_plan_files(plans(), *built, second_fails);
    ASSERT_FALSE(saved);
    const fs::path n1 = plans() / "C REF-BATES-50 N1.json";
    const fs::path n2 = plans() / "C REF-BATES-50 N2.json";
    // The message has to name both the file that failed and the ones already saved, since the set
    // is left incomplete and the user must know which plans are there.
    EXPECT_EQ(saved.error(), "Could not save " + n2.string() + ": " +
                                 std::make_error_code(std::errc::permission_denied).message() +
                                 ". Another program may be holding the file (OneDrive, or another Brennock program); "
                                 "try again in a moment. These plans were saved before it: " +
                                 n1.string() + ".");
    // The first is in place, nothing else: no third plan, no staged copies.
    EXPECT_EQ(files_in_plans(), std::vector<std::string>{"C REF-BATES-50 N1.json"});
}

TEST_F(ReferenceCommandsTest, AFileThatIsNoPlanOfOursIsLeftAlone) {
    fs::create_directories(plans());
    const fs::path target = plans() / "C REF-BATES-50 N1.json";
    // The right format name with a later version: the file is recognised as a test plan but cannot
    // be read, so the save must not replace it.
    const std::string newer = R"({"format": "brennock.eb-test-plan", "version": 2})";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the command looks at the file.
    std::ofstream(target) << newer;
    // A single target keeps the save to one file, the one that is already there.
    Json payload = args({{"design", "REF-BATES-50"}, {"hardware", own_hardware()}, {"targets", {4e6}}});
    payload["campaign"] = "C";
    EXPECT_EQ(call("save_test_plans", payload).error_text(),
              target.string() +
                  " is there already and is not a test plan this Ketterly can read (C REF-BATES-50 N1.json was "
                  "written by a newer Ketterly (test plan version 2); update Ketterly), so it is left alone. Move it "
                  "away, or save under another campaign name.");
    EXPECT_EQ(*read_whole_file(target), newer);
    // No staged copy is left beside the file after the refusal.
    EXPECT_EQ(files_in_plans().size(), 1u);
}

// Calls the naming function directly, with no router or folder, since the name depends on the plan
// alone.
TEST(TestPlanFileName, CampaignsBecomeSafeNameParts) {
    TestPlan plan;
    plan.design_id = "REF-EB-50-HI";
    plan.nozzle_id = "N2";
    struct Case {
        std::string campaign, name;
    };
    // Blanks at the ends are trimmed, and a campaign that is then empty drops out together with
    // its separating space. Slashes, control characters, quotes, colons and backslashes become
    // underscores, while letters such as ü stay. The right-to-left override is removed outright,
    // so the name reads in the order it is stored. Two dots may stay because the design and nozzle
    // follow them in the same name.
    const Case cases[] = {
        {"  C-07/B ", "C-07_B REF-EB-50-HI N2.json"},
        {"C-07", "C-07 REF-EB-50-HI N2.json"},
        {"", "REF-EB-50-HI N2.json"},
        {" \t", "REF-EB-50-HI N2.json"},
        {"a\x01q\"b:c\\d", "a_q_b_c_d REF-EB-50-HI N2.json"},
        {"Pr\u00fcfung", "Pr\u00fcfung REF-EB-50-HI N2.json"},
        {"..", ".. REF-EB-50-HI N2.json"},
        {"evil\u202egnp.exe", "evilgnp.exe REF-EB-50-HI N2.json"},
    };
    for (const auto& c : cases) {
        plan.campaign_id = c.campaign;
        EXPECT_EQ(test_plan_file_name(plan), c.name) << c.campaign;
    }
    // A very long campaign is cut so that the complete name, with design, nozzle and extension,
    // stays below 200 bytes.
    plan.campaign_id = std::string(1000, 'x');
    EXPECT_LT(test_plan_file_name(plan).size(), 200u);
    TestPlan blank;
    // With campaign, design and nozzle empty there is nothing to join, and a fixed name stands in
    // so that the file is not called just ".json".
    EXPECT_EQ(test_plan_file_name(blank), "Test plan.json");
}

}  // namespace
}  // namespace ketterly
