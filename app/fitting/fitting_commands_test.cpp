// Validating and calibrating erosive methods through the router, with firings
// made from predictions of known constants.
#include "fitting/fitting_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "design/motor_json.hpp"
#include "eb/fitted_constants.hpp"
#include "erosive/gather_inputs.hpp"
#include "firings/firing_texts_test_support.hpp"
#include "firings/fit_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "fitting/fit_determinacy.hpp"
#include "fitting/fitting_fixtures.hpp"
#include "fitting/fitting_test_support.hpp"
#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "studies/progress_events.hpp"
#include "support/folder_opens_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

const std::string kId = "ktd_00112233445566778899aabb";

// The narrow BATES on screen, saved.
Motor on_screen() {
    Motor m = fitting_test_support::erosive_design();
    m.id = kId;
    return m;
}

// A firing of the design on screen at another throat, as `model` predicts it
// with `params`, loaded as the page would send it back.
LoadedTrace firing_at(double throat_d, const ErosiveModel& model, const ParamValues& params, std::string id) {
    Motor fired = on_screen();
    fired.nozzle.throat_d = throat_d;
    const ModelInputs inputs = gather_method_inputs(fired.propellant, std::nullopt).inputs;
    const SelectedFiring f = fitting_fixtures::predicted_firing(fired, model, params, id, 0.001, inputs);
    LoadedTrace t;
    t.id = f.id;
    t.dt = f.dt;
    t.p_head = f.p_head;
    t.p_amb = f.p_amb;
    t.test_type = "erosive_characterization";
    t.provenance = ProvenanceKind::synthetic;
    t.design_id = kId;
    t.throat_d_m = throat_d;
    return t;
}

struct FittingCommands : testing_support::ScriptedRouterTest {
    fs::path firings() { return documents / "Brennock" / "Firings"; }
    // A firing made here is named in the Firings folder, where no file of it
    // lies, so nothing is read beside it.
    Json args(std::vector<LoadedTrace> traces, Json extra = Json::object(), const Motor& motor = on_screen()) {
        for (LoadedTrace& t : traces)
            if (t.path.empty()) t.path = (firings() / t.id / "samples.csv").string();
        Json a = extra;
        a["motor"] = *parse_json(write_motor_compact(motor));
        a["traces"] = Json::parse(write_loaded_traces(traces).dump());
        a["run"] = nullptr;
        a["hardware"] = nullptr;
        return a;
    }
};

TEST_F(FittingCommands, CalibrationRefusals) {
    const LoadedTrace one = firing_at(0.012, lenoir_robillard_model(), {}, "T1");
    // One firing published in two folders: the selection's checks apply to a calibration.
    LoadedTrace twin = one, again = one;
    twin.record_id = again.record_id = "TAM-0001";
    again.id = "T1 copy";
    LoadedTrace slow = one;
    slow.dt = 0.002;
    struct Case {
        const char* method;
        std::vector<LoadedTrace> traces;
        std::string refusal;
    };
    const Case cases[] = {
        {"M-LR", {one},
         "A calibration needs at least two erosive firings at different mass fluxes from the same batch, and this is "
         "one. One firing fixes a point; two fix a slope, which is what a constant needs. Fire REF-EB-50-HI and "
         "REF-EB-50-MID."},
        {"M-LR", {}, "A calibration needs at least two erosive firings at different mass fluxes from the same batch, "
                     "and this is none. One firing fixes a point; two fix a slope, which is what a constant needs. "
                     "Fire REF-EB-50-HI and REF-EB-50-MID."},
        {"M-MP", {one, one},
         "M-MP has no constants to fit: its constants are the paper's own single fit across many propellants. "
         "Validate it against a firing instead, which answers the question that actually matters for it — whether "
         "its prediction is right for this propellant."},
        {"M-XX", {one}, "Ketterly has no method M-XX."},
        {"M-LR", {slow, one},
         "T1 was recorded at 500 samples a second per channel, and an erosive calibration needs at least 1000: the "
         "early erosive part of a small motor's burn lasts a few tenths of a second, which leaves too few samples to "
         "fit. Record erosive firings on a faster logger."},
        {"M-LR", {twin, again},
         "T1 copy is in the selection twice (test id TAM-0001): two folders hold the same firing. Choose it once."},
        {"M-LR", std::vector<LoadedTrace>(51, one),
         "Ketterly calibrates or validates from at most 50 firings at a time, and 51 were chosen. Choose fewer: a few "
         "firings at different mass fluxes say as much as many of the same motor."},
    };
    for (const Case& c : cases)
        for (const char* command : {"calibrate_erosive", "fit_erosive"}) {
            auto a = call(command, args(c.traces, {{"method", c.method}}));
            ASSERT_FALSE(a.ok());
            EXPECT_EQ(a.error_text(), c.refusal) << command;
        }
    auto missing = call("fit_erosive", args({one}));
    EXPECT_EQ(missing.error_text(),
              "invalid args `method` for command `fit_erosive`: command fit_erosive missing required key method");
}

TEST_F(FittingCommands, CalibrationRecoversTheConstantTheFiringsWereMadeWith) {
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 120.0}}, {}};
    const std::vector<LoadedTrace> traces{firing_at(0.0115, lr, truth, "HI"), firing_at(0.0135, lr, truth, "MID")};
    auto a = call("calibrate_erosive", args(traces, {{"method", "M-LR"}}));
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json fit = *parse_json(a.take_json_text());
    EXPECT_EQ(fit["method"], "M-LR");
    EXPECT_NEAR(fit["params"]["beta"].get<double>(), 120.0, 0.05 * 120.0) << fit.dump();
    EXPECT_LT(fit["rms_rel"].get<double>(), 0.01);
    EXPECT_EQ(fit["tests"], Json::parse(R"(["HI","MID"])"));
    EXPECT_EQ(fit["provenance"], "synthetic");
    EXPECT_EQ(fit["window"], "early_erosive");
    // The design on screen stood in for the fired design, with its measured throats.
    ASSERT_TRUE(fit.contains("notes"));
    EXPECT_EQ(fit["notes"].size(), 2u);
    // The propellant was never published, so there is nothing to send it against.
    EXPECT_TRUE(fit.contains("basis_missing"));
    EXPECT_FALSE(fit.contains("basis"));
}

TEST_F(FittingCommands, ACalibrationFromFiringsWithoutErosionSaysTheyDetermineNoConstant) {
    // Fired as the propellant's own law predicts, with no erosion at all.
    const ErosiveModel& none = base_law_model();
    const std::vector<LoadedTrace> traces{firing_at(0.0115, none, {}, "HI"), firing_at(0.0135, none, {}, "MID")};
    auto a = call("calibrate_erosive", args(traces, {{"method", "M-TL"}, {"units", "imperial"}}));
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json answer = *parse_json(a.take_json_text());
    // The answer that comes back to be sent reads as the fit, whatever it carries beside it.
    auto fit = read_fit(answer);
    ASSERT_TRUE(fit.ok()) << fit.error();
    ASSERT_TRUE(fit->peak_eps.has_value()) << write_fit(*fit).dump();
    EXPECT_TRUE(shows_no_erosion(*fit)) << write_fit(*fit).dump();
    const auto refusal = undetermined_calibration_refusal(*fit, method_fitted_constants("M-TL"));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->starts_with("These firings show no erosion up to their highest mass flux, ")) << *refusal;
    EXPECT_TRUE(refusal->ends_with("so they determine neither G_th nor k_G. A constant the firings do not determine is "
                                   "no calibration for Ombrant to keep; fit again with firings that reach a higher "
                                   "mass flux."))
        << *refusal;
    // The page is told the same, with the flux in the units it chose.
    const Json& told = answer["determinacy"];
    EXPECT_EQ(told["units"], "imperial");
    EXPECT_EQ(told["constants"], Json::parse(R"({"G_th":"no_erosion","k_G":"no_erosion"})"));
    EXPECT_EQ(told["no_erosion"], true);
    const std::string said = told["no_erosion_text"].get<std::string>();
    EXPECT_TRUE(said.starts_with("These firings show no erosion up to their highest mass flux, ")) << said;
    EXPECT_NE(said.find(" lb/in²·s: at the constants fitted to them M-TL"), std::string::npos) << said;
    EXPECT_EQ(told["refusal"], said + " A constant the firings do not determine is no calibration for Ombrant to keep; "
                                      "fit again with firings that reach a higher mass flux.");
}

// A fit the page holds, as the calibration answered it, with what it says of
// itself: a label that beta ended on an edge, where it ended inside its range.
Json held_fit() {
    Fit fit;
    fit.method = "M-LR";
    fit.method_version = "1";
    fit.params = {{"beta", 118.7}};
    fit.units = {{"beta", "-"}};
    fit.rms_rel = 0.004;
    fit.valid_g = {0.0, 950.0};
    fit.peak_eps = 1.3;
    fit.at_bound = {{"beta", "upper"}};
    return Json::parse(write_fit(fit).dump());
}

TEST_F(FittingCommands, AHeldFitIsWordedAgainInTheUnitsAskedForFromItsValues) {
    Json inside = held_fit();
    auto a = call("fit_determinacy", Json{{"fit", inside}, {"units", "imperial"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    EXPECT_EQ(*parse_json(a.take_json_text()),
              Json::parse(R"({"units":"imperial","constants":{"beta":"determined"},"no_erosion":false,)"
                          R"("no_erosion_text":null,"bound_text":null,"above_flux_text":null,"prediction_text":null,)"
                          R"("refusal":null})"));

    // A threshold above the flux reached, worded in each system; with no units, in SI.
    Json above = inside;
    above["method"] = "M-TL";
    above["params"] = Json{{"G_th", 1057.4166}, {"k_G", 2e-4}};
    above["units"] = Json{{"G_th", "kg/(m2 s)"}, {"k_G", "m2 s/kg"}};
    above["valid_g"] = Json::array({0.0, 625.7319});
    above.erase("at_bound");
    above["determinacy"] = Json{{"units", "si"}, {"constants", Json::object()}};  // what it said before counts for nothing
    struct Case {
        Json units;
        std::string said;
    };
    const Case cases[] = {
        {"imperial", "G_th is 1.5040 lb/in²·s, above the 0.89 lb/in²·s the firings reached, so they do not determine it."},
        {"si", "G_th is 1057.4 kg/m²·s, above the 626 kg/m²·s the firings reached, so they do not determine it."},
        {nullptr, "G_th is 1057.4 kg/m²·s, above the 626 kg/m²·s the firings reached, so they do not determine it."},
    };
    for (const Case& c : cases) {
        auto worded = call("fit_determinacy", Json{{"fit", above}, {"units", c.units}});
        ASSERT_TRUE(worded.ok()) << worded.error_text();
        const Json told = *parse_json(worded.take_json_text());
        EXPECT_EQ(told["constants"], Json::parse(R"({"G_th":"above_flux","k_G":"determined"})")) << c.units;
        EXPECT_EQ(told["above_flux_text"], c.said) << c.units;
    }

    EXPECT_EQ(call("fit_determinacy", Json{{"fit", inside}, {"units", "metric"}}).error_text(),
              "invalid args `units` for command `fit_determinacy`: unknown variant `metric`, expected `si` or "
              "`imperial`");
    const std::string fit_refused = call("fit_determinacy", Json{{"fit", Json::object()}}).error_text();
    EXPECT_TRUE(fit_refused.starts_with("invalid args `fit` for command `fit_determinacy`: missing field `"))
        << fit_refused;
}

// Stops every running study at the first "study-progress" event, as the
// page's Stop does, and keeps the events.
struct StoppedFitting : FittingCommands {
    std::vector<Json> progress;
    void SetUp() override {
        FittingCommands::SetUp();
        app.emit = [this](std::string_view event, const Json& payload) -> Status {
            if (event != kEventStudyProgress) return {};
            progress.push_back(payload);
            state.studies.cancel_all();
            return {};
        };
        router = std::make_unique<Router>(app, RouterOptions{1, 2});
    }
};

TEST_F(StoppedFitting, ACalibrationReportsItsProgressAndStops) {
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 120.0}}, {}};
    const std::vector<LoadedTrace> traces{firing_at(0.0115, lr, truth, "HI"), firing_at(0.0135, lr, truth, "MID")};
    auto a = call("calibrate_erosive", args(traces, {{"method", "M-LR"}}));
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error_text(), "The calibration was stopped before it finished, so there is no fit.");
    // One report, after the first few evaluations: the stop reached the search at once.
    ASSERT_EQ(progress.size(), 1u);
    const Json& report = progress[0];
    EXPECT_GT(report["evaluations"].get<uint64_t>(), 0u);
    EXPECT_LE(report["evaluations"].get<uint64_t>(), 16u);
    EXPECT_EQ(report["stage"], 0);
    EXPECT_EQ(report["stages"], 3);
    EXPECT_EQ(report["best"]["values"].size(), 1u);  // beta
    EXPECT_GT(report["best"]["curve_error"].get<double>(), 0.0);
}

TEST_F(StoppedFitting, AValidationReportsEachFiringAndStopsAtTheNext) {
    const ErosiveModel& mp = mukunda_paul_model();
    const std::vector<LoadedTrace> traces{firing_at(0.0115, mp, {}, "HI"), firing_at(0.0135, mp, {}, "MID"),
                                          firing_at(0.0125, mp, {}, "LO")};
    auto a = call("validate_erosive", args(traces));
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error_text(), "The validation was stopped before it finished, so there is no report.");
    ASSERT_EQ(progress.size(), 1u);
    // The first firing of the first of the two methods validated, M-MP and M-MA.
    EXPECT_EQ(progress[0]["evaluations"], 1);
    EXPECT_EQ(progress[0]["stage"], 0);
    EXPECT_EQ(progress[0]["stages"], 2);
}

// The methods each report names, and how many of its cautions begin with `start`.
std::vector<std::string> methods_of(const Json& reports) {
    std::vector<std::string> out;
    for (const Json& r : reports) out.push_back(r["method"].get<std::string>());
    return out;
}

size_t cautions_starting(const Json& report, std::string_view start) {
    size_t n = 0;
    for (const Json& c : report["cautions"]) n += c.get<std::string>().starts_with(start) ? 1 : 0;
    return n;
}

TEST_F(FittingCommands, ValidationLeavesOutWhatNeverRunsAndNamesWhatFailedHere) {
    const ErosiveModel& mp = mukunda_paul_model();
    const std::vector<LoadedTrace> traces{firing_at(0.0115, mp, {}, "HI"), firing_at(0.0135, mp, {}, "MID")};
    // Without the gas's specific heat Ma cannot predict these firings, though a user could expect it to.
    Motor without_cp = on_screen();
    without_cp.propellant.properties.erase("cp_gas");
    struct Case {
        const Motor motor;
        std::vector<std::string> methods;
        size_t ma_failed;
    };
    const Case cases[] = {{on_screen(), {"M-MP", "M-MA"}, 0}, {without_cp, {"M-MP"}, 1}};
    for (const Case& c : cases) {
        auto a = call("validate_erosive", args(traces, {{"tolerancePc", nullptr}}, c.motor));
        ASSERT_TRUE(a.ok()) << a.error_text();
        const Json reports = *parse_json(a.take_json_text());
        EXPECT_EQ(methods_of(reports), c.methods);
        for (const Json& report : reports) {
            // King is provisional and computes nothing: it leaves no word at all.
            for (const Json& caution : report["cautions"])
                EXPECT_EQ(caution.get<std::string>().find("M-KG"), std::string::npos) << caution.dump();
            EXPECT_EQ(cautions_starting(report, "M-MA could not be validated against these firings:"), c.ma_failed);
            // Two firings whose windows end apart, and one window said.
            EXPECT_EQ(cautions_starting(report, "Compared over the early, erosive window only"), 1u)
                << report["cautions"].dump();
        }
    }
}

TEST_F(FittingCommands, ValidationToleranceAndRefusals) {
    const ErosiveModel& mp = mukunda_paul_model();
    const std::vector<LoadedTrace> traces{firing_at(0.0115, mp, {}, "HI"), firing_at(0.0135, mp, {}, "MID")};
    for (const Json& tolerance : {Json(nullptr), Json(0), Json(-5)}) {
        auto a = call("validate_erosive", args(traces, {{"tolerancePc", tolerance}}));
        ASSERT_TRUE(a.ok()) << a.error_text();
        const Json reports = *parse_json(a.take_json_text());
        ASSERT_GE(reports.size(), 1u);
        EXPECT_EQ(reports[0]["method"], "M-MP");
        for (const Json& report : reports) EXPECT_EQ(report["tolerance_pc"], 10.0);
    }
    auto none = call("validate_erosive", args({}));
    EXPECT_EQ(none.error_text(), "A validation needs at least one erosive firing to compare against.");
    // The selection's checks apply to a validation too.
    LoadedTrace twin = traces[0], again = traces[0];
    twin.record_id = again.record_id = "TAM-0001";
    again.id = "HI copy";
    EXPECT_EQ(call("validate_erosive", args({twin, again})).error_text(),
              "HI copy is in the selection twice (test id TAM-0001): two folders hold the same firing. Choose it once.");
    EXPECT_EQ(call("validate_erosive", args(std::vector<LoadedTrace>(51, traces[0]))).error_text(),
              "Ketterly calibrates or validates from at most 50 firings at a time, and 51 were chosen. Choose fewer: a "
              "few firings at different mass fluxes say as much as many of the same motor.");
}

// A trace outside the firing folders, named plainly, through ".." or through
// a linked folder in Firings, is refused before anything beside it is read:
// the record there, which names another propellant and a batch, is neither
// opened nor quoted. A link that stays inside Firings is refused as well: a
// firing is read only where it lies.
TEST_F(FittingCommands, TracesOutsideTheFiringFoldersAreRefusedUnread) {
    const fs::path outside = root / "elsewhere" / "run";
    fs::create_directories(outside);
    std::ofstream(outside / "samples.csv") << test_support::samples_text(60);
    std::ofstream(outside / "samples.evidence.json") << test_support::record_text(
        "SECRET-1", R"("formulation":{"name":"SECRET-MIX","id":"bkp_ffffffffffffffffffffffff"},"batch":"bkb_secret")");
    fs::create_directories(firings() / "a");
    std::ofstream(firings() / "a" / "samples.csv") << test_support::samples_text(60);
    std::ofstream(firings() / "a" / "samples.evidence.json")
        << test_support::record_text("T-A", R"("conditions":{"T_grain_K":300.5})");
    fs::create_directory_symlink(outside, firings() / "run_2");
    fs::create_directory_symlink(firings() / "a", firings() / "again");

    const ErosiveModel& mp = mukunda_paul_model();
    const LoadedTrace hi = firing_at(0.0115, mp, {}, "HI"), mid = firing_at(0.0135, mp, {}, "MID");
    const std::string outside_firings = "Ketterly loads traces only from the firing folders in " +
                                        firings().string() + " and from files you chose, and ";
    struct Case {
        fs::path path;
        std::string starts;
    };
    const Case cases[] = {
        {outside / "samples.csv", outside_firings},
        {firings() / ".." / ".." / ".." / "elsewhere" / "run" / "samples.csv",
         "Ketterly does not follow \"..\" in a path: "},
        {firings() / "run_2" / "samples.csv", outside_firings},
    };
    test_support::FolderOpens opens(outside);
    ASSERT_TRUE(opens.watching());
    for (const Case& c : cases) {
        LoadedTrace there = hi;
        there.path = c.path.string();
        for (const char* command : {"calibrate_erosive", "fit_erosive", "validate_erosive"}) {
            auto a = call(command, args({there, mid}, {{"method", "M-LR"}}));
            ASSERT_FALSE(a.ok()) << command << " " << c.path;
            EXPECT_TRUE(a.error_text().starts_with(c.starts)) << a.error_text();
            EXPECT_EQ(a.error_text().find("SECRET"), std::string::npos) << a.error_text();
            EXPECT_EQ(opens.take(), std::vector<std::string>{}) << command << " " << c.path;
        }
    }

    LoadedTrace linked = hi;
    linked.path = (firings() / "again" / "samples.csv").string();
    EXPECT_EQ(call("validate_erosive", args({linked, mid})).error_text(),
              outside_firings + linked.path +
                  " is neither: its folder again is a symbolic link, which Ketterly does not follow. Use Choose "
                  "files instead… to pick it.");
    LoadedTrace own = hi;
    own.path = (firings() / "a" / "samples.csv").string();
    auto a = call("validate_erosive", args({own, mid}));
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json reports = *parse_json(a.take_json_text());
    ASSERT_GE(reports.size(), 1u);
    EXPECT_EQ(cautions_starting(reports[0], "Grain temperature: the 300.50 K recorded with the firing was used"), 1u)
        << reports[0]["cautions"].dump();
}

}  // namespace
}  // namespace ketterly
