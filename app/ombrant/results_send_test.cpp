// Sending a calibration to Ombrant: the fit comes back from the page, so its
// constants are judged by their values against the method's own search
// ranges, and nothing is written for a fit its firings did not determine.
#include "ombrant/results_send.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/templates.hpp"
#include "prediction/result_basis.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

struct ResultsSend : ::testing::Test {
    fs::path root;
    exchange::InboxTarget folders;
    Motor design;
    Basis basis;

    void SetUp() override {
        root = fresh_test_folder("ketterly-results-send");
        folders = {root / "Inbox" / "Ombrant", root / "Inbox" / "Ketterly" / "sent"};
        design = template_entries().front().motor;
        design.propellant = wimpy_red();
        auto note = result_revision_note(design.propellant);
        ASSERT_TRUE(note) << note.error();
        basis = *note;
    }
    void TearDown() override { fs::remove_all(root); }

    // An M-TL calibration of two eroding firings, as the fit answers one.
    Fit calibration(double g_th, double k_g) const {
        Fit f;
        f.method = "M-TL";
        f.method_version = "1.0";
        f.params = {{"G_th", g_th}, {"k_G", k_g}};
        f.units = {{"G_th", "kg/(m2 s)"}, {"k_G", "m2 s/kg"}};
        f.rms_rel = 0.004;
        f.tests = {"T1", "T2"};
        f.valid_g = {0.0, 625.73};
        f.peak_eps = 1.0 + k_g * std::max(0.0, 625.73 - g_th);
        f.provenance = ProvenanceKind::measured;
        f.window = "early_erosive";
        f.metric = "log_pressure";
        f.basis = basis;
        return f;
    }
    Fit blowing(double beta) const {
        Fit f = calibration(300.0, 2e-4);
        f.method = "M-LR";
        f.params = {{"beta", beta}};
        f.units = {{"beta", "-"}};
        f.peak_eps = 1.02;
        return f;
    }
    Result<std::string> send(const Fit& fit) const {
        std::vector<LoadedTrace> traces(2);
        traces[0].id = "T1";
        traces[1].id = "T2";
        return send_results_to_ombrant({design, fit.method, fit, {}, traces}, LibraryListing{}, folders, {});
    }
};

const std::string kTail = " A constant the firings do not determine is no calibration for Ombrant to keep; ";

TEST_F(ResultsSend, AConstantIsJudgedByItsValueAgainstItsMethodsRangeNotByTheFitsOwnLabel) {
    // A hair inside the upper end of beta's range, with the label dropped,
    // misspelt, or put on another constant.
    Fit dropped = blowing(499.99999999999983);
    Fit misspelt = dropped;
    misspelt.at_bound = {{"beta", "uper"}};
    Fit elsewhere = dropped;
    elsewhere.at_bound = {{"alpha", "upper"}};
    const std::string beta_upper =
        "beta ended at 500, the upper end of the range it was searched over: the firings show less erosion than "
        "M-LR gives anywhere in that range, so they do not determine it." + kTail +
        "fit again with firings that reach a higher mass flux.";
    for (const Fit& fit : {dropped, misspelt, elsewhere}) {
        auto refused = send(fit);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), beta_upper);
    }
    // Eroding firings that take M-TL's threshold down to the lowest value searched.
    auto lower = send(calibration(10.0, 2e-4));
    ASSERT_FALSE(lower.ok());
    EXPECT_EQ(lower.error(),
              "G_th ended at 10 kg/(m2 s), the lower end of the range it was searched over: the firings erode from "
              "the lowest mass flux they reach, so the threshold lies at or below it and they do not determine it." +
                  kTail + "fit again with firings that include a lower mass flux, below where the erosion begins.");
    EXPECT_FALSE(fs::exists(root / "Inbox"));

    // Fitted inside its range and below the flux reached, it goes, whatever
    // edge the fit says it reached.
    Fit inside = calibration(300.0, 2e-4);
    inside.at_bound = {{"G_th", "lower"}};
    auto sent = send(inside);
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_TRUE(fs::exists(folders.inbox / (*sent + ".json")));
}

TEST_F(ResultsSend, FiringsThatShowNoErosionSendNoCalibration) {
    // M-TL on two firings fired without erosion: inside both ranges, its
    // threshold below the highest flux, 0.015% of erosion there.
    const Fit flat = calibration(533.0, 1.6e-6);
    ASSERT_NEAR(*flat.peak_eps, 1.00015, 1e-5);
    auto refused = send(flat);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "These firings show no erosion up to their highest mass flux, 625.73 kg/(m2 s): at the constants "
              "fitted to them M-TL burns the propellant at most 1.00015 times its own rate, which is 1 within the "
              "fit's tolerance, so they determine neither G_th nor k_G." +
                  kTail + "fit again with firings that reach a higher mass flux.");

    // A fit that does not say how far it erodes is not taken as eroding.
    Fit unsaid = calibration(300.0, 2e-4);
    unsaid.peak_eps.reset();
    auto silent = send(unsaid);
    ASSERT_FALSE(silent.ok());
    EXPECT_EQ(silent.error(),
              "This calibration does not say how much erosion its constants predict in the firings, so it cannot be "
              "sent. Run it again.");
    EXPECT_FALSE(fs::exists(root / "Inbox"));
}

}  // namespace
}  // namespace ketterly
