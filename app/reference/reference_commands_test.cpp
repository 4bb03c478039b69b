/*
 * Runs the hardware profile commands through a real Router and checks both their answers and the
 * document left on disk. The fixture points XDG_DATA_HOME at a fresh folder before each test and
 * puts the variable back afterwards, so hardware_profile_path leads into that folder. Profiles get
 * there through the save command, or are written by hand where a newer, foreign or broken document
 * is needed. The variable belongs to the whole process, so these tests cannot run side by side
 * within one.
 */
#include "reference/reference_commands.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "files/read_file.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "router/router.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// The program's data folder in a folder of the test's own.
struct HardwareTest : ::testing::Test {
    fs::path data;
    // Empty when the variable was not set at all, which TearDown must tell apart from one set to
    // an empty text.
    std::optional<std::string> saved_variable;
    // The router's handle points to this, so it is declared first and outlives the router.
    AppState state;
    std::unique_ptr<Router> router;

    void SetUp() override {
        data = fresh_test_folder("ketterly-hardware");
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // that follows.
        if (const char* v = std::getenv("XDG_DATA_HOME")) saved_variable = v;
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        AppHandle app;
        app.state = &state;
        router = std::make_unique<Router>(app, RouterOptions{1, 1});
    }
    void TearDown() override {
        // The router goes first, while the folder and the variable it works with are still in
        // place.
        router.reset();
        if (saved_variable) setenv("XDG_DATA_HOME", saved_variable->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        fs::remove_all(data);
    }
    // Turns the router's callback into a plain return value by waiting for the answer. The
    // callback has to come exactly once: without it get() would wait forever, and a second
    // set_value would throw.
    CommandAnswer call(std::string name, Json payload = Json::object()) {
        std::promise<CommandAnswer> answered;
        router->invoke({std::move(name), std::move(payload)}, [&](CommandAnswer a) { answered.set_value(std::move(a)); });
        return answered.get_future().get();
    }
    // Worked out anew at each call from the variable SetUp has set. It is dereferenced unchecked,
    // so it needs a data folder that can be told.
    fs::path file() const { return *hardware_profile_path(); }
    // Checks a value besides the flag: the placeholder's grain diameter is 0.05, while profile()
    // uses 0.038, so a stored profile cannot pass for it.
    bool answers_placeholder() {
        auto a = call("reference_hardware");
        EXPECT_TRUE(a.ok());
        return a.ok() && (*a.json())["placeholder"] == true && (*a.json())["grain_od_m"] == 0.05;
    }
};

Json profile(double safety_factor, double case_rating_pa = 8e6) {
    return Json{{"grain_od_m", 0.038},   {"max_grain_len_m", 0.3},          {"case_rating_pa", case_rating_pa},
                {"safety_factor", safety_factor}, {"segment_gap_m", 0.002}, {"drill_increment_m", 0.0005}};
}

TEST_F(HardwareTest, ASavedUsableProfileIsAnsweredBack) {
    // The document lies in a folder directly under the data root, which also proves that the test
    // does not touch the user's own profile.
    EXPECT_EQ(file().parent_path().parent_path(), data);
    EXPECT_TRUE(answers_placeholder());  // nothing saved yet
    auto saved = call("reference_hardware_save", {{"hardware", profile(2)}});
    ASSERT_TRUE(saved.ok()) << saved.error_text();
    EXPECT_TRUE(saved.json()->is_null());
    auto a = call("reference_hardware");
    // Shows what reading added: two empty lists and placeholder false. The integer 2 that was sent
    // comes back as 2.0.
    EXPECT_EQ(to_compact(*a.json()),
              R"({"grain_od_m":0.038,"max_grain_len_m":0.3,"case_rating_pa":8000000.0,"safety_factor":2.0,)"
              R"("segment_gap_m":0.002,"drill_increment_m":0.0005,"mandrels_m":[],"transducer_ranges_pa":[],)"
              R"("placeholder":false})");
}

TEST_F(HardwareTest, AProfileThatWouldNotBeReadBackIsRefusedWithItsBlockers) {
    // Saved, it would be answered as the placeholder at the next start
    // without a word; refused, the user learns why and the last good profile stays.
    ASSERT_TRUE(call("reference_hardware_save", {{"hardware", profile(2)}}).ok());
    // The bytes of the last good profile, against which the file is compared after each refusal.
    const std::string kept = *read_whole_file(file());
    struct Case {
        Json hardware;
        std::string refusal;
    };
    const Case cases[] = {
        {profile(0.8), "This hardware profile was not kept, because Ketterly could not use it next time: The safety "
                       "factor must be at least 1."},
        {profile(2, 0), "This hardware profile was not kept, because Ketterly could not use it next time: The "
                        "hardware profile needs a case pressure rating, or the hardware check cannot run."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call("reference_hardware_save", {{"hardware", c.hardware}}).error_text(), c.refusal);
        // The blockers are checked before anything is written, so a refused save leaves the file
        // as it was, byte for byte.
        EXPECT_EQ(*read_whole_file(file()), kept);
    }
    // The profile saved at the start is still the one in use.
    EXPECT_FALSE(answers_placeholder());
}

TEST_F(HardwareTest, ANewerProfileIsNeitherReplacedNorRemoved) {
    // The save command creates this folder itself; a document written by hand needs it made
    // beforehand.
    fs::create_directories(file().parent_path());
    const std::string newer =
        R"({"format": "brennock.ketterly.reference-hardware", "version": 2, "hardware": {"grain_od_m": 0.05}})";
    std::ofstream(file()) << newer;
    const Json placeholder = to_value(write_hardware(placeholder_hardware()));
    // One payload for each way the file could be lost: a usable profile would overwrite it, and
    // the placeholder would remove it. The version check comes before both in
    // save_reference_hardware, so both get the same refusal.
    for (const Json& p : {profile(2), placeholder}) {
        auto a = call("reference_hardware_save", {{"hardware", p}});
        EXPECT_EQ(a.error_text(), "The saved hardware profile " + file().string() +
                                      " was written by a newer Ketterly (hardware profile version 2), and this one "
                                      "would lose what it holds, so it was left as it is. Update Ketterly, or remove "
                                      "that file to keep this profile.");
        EXPECT_EQ(*read_whole_file(file()), newer);
    }
}

TEST_F(HardwareTest, AProfileThatIsThereButNotUsedSaysWhy) {
    EXPECT_FALSE(call("reference_hardware").json()->contains("fallback"));  // none saved: nothing to explain
    fs::create_directories(file().parent_path());
    struct Case {
        std::string text;
        std::string because;
    };
    // Each reason is given without its last full stop, since the expected text below adds one
    // before the next sentence.
    const Case cases[] = {
        {R"({"format": "brennock.ketterly.reference-hardware", "version": 2, "hardware": {}})",
         "it was written by a newer Ketterly (hardware profile version 2); update Ketterly to use it"},
        {R"({"format": "brennock.other", "version": 1})", "it is not a Ketterly hardware profile"},
        {R"({"format": "brennock.ketterly.reference-hardware", "version": 1, "hardware": {"grain_od_m": 1}})",
         "its profile could not be read (missing field `max_grain_len_m`)"},
        // The reason ends in a blocker's own full stop, which the next sentence does not double.
        {R"({"format": "brennock.ketterly.reference-hardware", "version": 1, "hardware": {"grain_od_m": 0.038,
            "max_grain_len_m": 0.3, "case_rating_pa": 8e6, "safety_factor": 0.8, "segment_gap_m": 0.002,
            "drill_increment_m": 0.0005}})",
         "it does not describe usable hardware: The safety factor must be at least 1"},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the command reads it. Opening it also drops the text of the case before.
        std::ofstream(file()) << c.text;
        auto a = call("reference_hardware");
        ASSERT_TRUE(a.ok());
        EXPECT_EQ((*a.json())["placeholder"], true);
        EXPECT_EQ((*a.json())["fallback"], "The saved hardware profile " + file().string() + " is not used: " +
                                               c.because +
                                               ". Ketterly's placeholder profile stands in until you enter your own "
                                               "hardware.");
    }
    // A text that is no JSON gives the parser's own reason, with its position: column 2 is the
    // "o", where the word stops matching null.
    std::ofstream(file()) << "not json";
    EXPECT_EQ((*call("reference_hardware").json())["fallback"],
              "The saved hardware profile " + file().string() +
                  " is not used: it has a word other than true, false or null (line 1, column 2). "
                  "Ketterly's placeholder profile stands in until you enter your own hardware.");
}

TEST_F(HardwareTest, SavingThePlaceholderRemovesTheDocument) {
    ASSERT_TRUE(call("reference_hardware_save", {{"hardware", profile(2)}}).ok());
    ASSERT_TRUE(fs::exists(file()));
    // Brought into the plain Json type that call() takes as a payload. Its placeholder flag is
    // true, and that is what makes saving it a removal.
    const Json placeholder = to_value(write_hardware(placeholder_hardware()));
    for (int i = 0; i < 2; ++i) {  // again, with nothing left to remove
        auto a = call("reference_hardware_save", {{"hardware", placeholder}});
        // fs::remove reports no error for a file that is not there, so the second round succeeds
        // as well.
        ASSERT_TRUE(a.ok()) << a.error_text();
        EXPECT_FALSE(fs::exists(file()));
    }
}

TEST_F(HardwareTest, BadProfilesAreRefusedAndWriteNothing) {
    // Otherwise usable, so the missing field is the one reason to refuse it.
    Json without_od = profile(2);
    without_od.erase("grain_od_m");
    struct Case {
        Json payload;
        std::string error;
    };
    // A key that is absent and a key set to null are refused with different words, though both
    // start with the same prefix naming the argument and the command.
    const Case cases[] = {
        {Json::object(), "command reference_hardware_save missing required key hardware"},
        {Json{{"hardware", nullptr}}, "invalid type: null, expected struct Hardware"},
        {Json{{"hardware", without_od}}, "missing field `grain_od_m`"},
    };
    for (const auto& c : cases) {
        auto a = call("reference_hardware_save", c.payload);
        EXPECT_EQ(a.error_text(), "invalid args `hardware` for command `reference_hardware_save`: " + c.error);
    }
    // Reading the argument fails before the path is even worked out, so no document appears.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(HardwareTest, AForeignOrNewerDocumentIsIgnored) {
    fs::create_directories(file().parent_path());
    // A newer version, a foreign format and a text that is no JSON. The test for the "fallback"
    // text covers the reasons; this one checks that the placeholder's values are what is answered.
    for (const char* text : {R"({"format": "brennock.ketterly.reference-hardware", "version": 2, "hardware": {}})",
                             R"({"format": "brennock.other", "version": 1})", "not json"}) {
        std::ofstream(file()) << text;
        EXPECT_TRUE(answers_placeholder()) << text;
    }
}

}  // namespace
}  // namespace ketterly
