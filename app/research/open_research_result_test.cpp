// Opening research results through the scripted dialog, and a result carried
// by a design through a save and an open.
#include "research/open_research_result.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include "design/design_file.hpp"
#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/templates.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "research/research_file.hpp"
#include "router/router.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;


// `producer_note` in the envelope and `extra` in the result are keys the answer must not repeat.
// The thrust time is a bare 0 here, while the answer is expected to write it as 0.0.
const std::string bench_a_file =
    R"({"format":"brennock.research-result","version":1,"producer_note":"x","result":)"
    R"({"label":"Bench A","kind":"measured","propellant":{"revision":3,"name":"P-1"},"thrust":[[0,10.5]],"extra":1}})";

// Adds to the scripted router a folder for saved designs and a way to put files on disk for the
// dialog to answer with.
struct OpenResearchResult : testing_support::ScriptedRouterTest {
    void SetUp() override {
        // The base is set up first, before its `documents` path is used.
        ScriptedRouterTest::SetUp();
        fs::create_directories(documents / "Brennock" / "Motors");
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end
        // of this statement, so the file is complete before its path is handed out.
        std::ofstream(root / name, std::ios::binary) << bytes;
        return root / name;
    }
};

TEST_F(OpenResearchResult, AnswersTheResultAsCompactJson) {
    // Each answer serves one dialog, in the order queued: the two files for the loop, then an
    // empty one standing for a dismissal.
    answer(write("bench.ktyresult", bench_a_file));
    answer(write("bench.json", bench_a_file));
    answer({});
    // The same bytes under either extension must give the same answer.
    for (const char* kind : {"ktyresult", "json"}) {
        auto a = call("open_research_result");
        ASSERT_TRUE(a.ok()) << kind << ": " << a.error_text();
        // Every member in declared order, absent ones as null; the envelope
        // and the producer's own keys stay behind.
        EXPECT_EQ(a.take_json_text(),
                  R"({"label":"Bench A","kind":"measured","model":null,"demonstration":false,)"
                  R"("propellant":{"id":null,"revision":3,"name":"P-1"},"produced_by":"","produced_on":"",)"
                  R"("source":"","assumptions":[],"uncertainty":"","validation":null,"thrust":[[0.0,10.5]],)"
                  R"("pressure":[],"along_core":null})")
            << kind;
    }
    auto dismissed = call("open_research_result");
    ASSERT_TRUE(dismissed.ok()) << dismissed.error_text();
    EXPECT_EQ(dismissed.take_json_text(), "null");

    // Large numbers are written with a bare exponent.
    answer(write("large.ktyresult", R"(["brennock.research-result",1,["a","modeled",null,false,{},"","","",[],"",null,)"
                                    R"([[0,1e16]],[[1e-6,2.5e20]]]])"));
    // This file holds the envelope and the result as arrays in member order instead of objects
    // with keys, and is read all the same. The number 1e16 must come back without a plus sign or
    // added zeros.
    auto large = call("open_research_result");
    ASSERT_TRUE(large.ok()) << large.error_text();
    const std::string large_text = large.take_json_text();
    EXPECT_NE(large_text.find(R"("thrust":[[0.0,1e16]],"pressure":[[1e-6,2.5e20]])"), std::string::npos)
        << large_text;

    // Four calls were made, two for the bench files, one dismissed and one for the large numbers,
    // and each opened exactly one dialog.
    ASSERT_EQ(desktop->asked.size(), 4u);
    EXPECT_EQ(desktop->asked[0].title, "Open a research result");
    ASSERT_EQ(desktop->asked[0].filters.size(), 1u);
    EXPECT_EQ(desktop->asked[0].filters[0].name, "Ketterly research result (*.ktyresult)");
    EXPECT_EQ(desktop->asked[0].filters[0].extensions, (std::vector<std::string>{"ktyresult", "json"}));
    // No starting folder is suggested to the dialog.
    EXPECT_FALSE(desktop->asked[0].folder);
}

TEST_F(OpenResearchResult, RefusesWhatItCannotOrMustNotRead) {
    const fs::path huge = write("huge.ktyresult", bench_a_file);
    // One byte over the limit is enough to be refused. The content at the front is a valid result,
    // so the size is the only thing wrong.
    fs::resize_file(huge, kMaxResearchFileBytes + 1);  // sparse: nothing is written
    const fs::path pipe = root / "pipe.ktyresult";
    // Mode 0600 lets the owner read and write, so the refusal has to come from the kind of file
    // and not from its permissions.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        std::string error;
    };
    // The small files are written while this array is being built, so they exist before the first
    // dialog is answered. The error for other.json points at column 39, the closing brace of its
    // 39 characters, where the missing entry is noticed. The label of blank.ktyresult is a single
    // space and counts as none.
    const Case cases[] = {
        {huge, "Could not read the file: it is over 64 MiB, more than Ketterly reads of one file"},
        // A pipe would hold the worker until someone wrote to it.
        {pipe, "Could not read the file: it is not a regular file"},
        {write("other.json", R"({"format":"brennock.other","version":1})"),
         "This is not a Ketterly research result: it has no \"result\" entry (line 1, column 39)"},
        {write("blank.ktyresult", R"(["brennock.research-result",1,[" ","modeled"]])"), "The result has no label."},
        {write("newer.ktyresult", R"(["brennock.research-result",2,["a","modeled"]])"),
         "This research result is from a newer version; update Ketterly to open it."},
    };
    // The answers are queued up front and used in order, so both loops have to walk the cases the
    // same way.
    for (const auto& c : cases) answer(c.path);
    for (const auto& c : cases) {
        auto a = call("open_research_result");
        EXPECT_EQ(a.error_text(), c.error) << c.path;
    }
}

// The page appends an opened result to the design's research list; with the
// erosive inputs and run it survives a save and an open exactly, and none of
// them changes the content hash.
TEST_F(OpenResearchResult, ResultKeptInADesignSurvivesSaveAndOpen) {
    answer(write("bench.ktyresult", bench_a_file));
    auto opened = call("open_research_result");
    ASSERT_TRUE(opened.ok()) << opened.error_text();

    const Motor plain = template_entries()[1].motor;
    // The motor is edited as JSON, the form in which the page sends it.
    Json motor = *parse_json(write_motor_compact(plain));
    // The first result is exactly what the open command answered. The second is given as an array
    // and fills members the first leaves absent or empty, such as the model, the validation, the
    // pressure curve and the frames along the core, one of which has a null column.
    motor["research"] = Json::array({*parse_json(opened.take_json_text()),
                                     *parse_json(R"(["Model run","modeled","bl-les",true,{"id":"p-1"},"me","today",)"
                                                 R"("src",["a","b"],"10 %",{"evidence":[["firing","log"]],)"
                                                 R"("applicability":{"max_pressure":7e6},"reviewed_by":"JK"},)"
                                                 R"([],[[0.5,2.5e6]],["ratio","",[[0.5,[0,0.1],[1.2,1.1],null,[1.3,1.2]]]]])")});
    motor["erosive_inputs"] = *parse_json(
        R"({"t_initial":293.15,"t_initial_measured":true,"overrides":[{"key":"k","value":1.5,"provenance":"measured"}]})");
    // `kept` is not one of the run's known members; it is here to show that such a key is carried
    // along and not dropped.
    motor["erosive_run"] =
        *parse_json(R"({"method":"M-TL","params":{"a":2.5,"b":"x"},"revision":4,"peak_pressure":5e6,"kept":{"x":[1]}})");
    // Reading the same JSON directly, without a file, gives the value that the reopened design is
    // compared with.
    auto sent = read_motor(motor);
    ASSERT_TRUE(sent.ok()) << sent.error();

    const std::string file = (documents / "Brennock" / "Motors" / "R.kty").string();
    auto saved = call("save_design", {{"motor", motor}, {"path", file}});
    ASSERT_TRUE(saved.ok()) << saved.error_text();
    const Json outcome = *parse_json(saved.take_json_text());
    // The same template is saved without research, erosive inputs or erosive run. Equal hashes
    // show that none of the three counts towards the content hash.
    auto plain_saved = call("save_design", {{"motor", *parse_json(write_motor_compact(plain))},
                                            {"path", (documents / "Brennock" / "Motors" / "P.kty").string()}});
    ASSERT_TRUE(plain_saved.ok()) << plain_saved.error_text();
    EXPECT_EQ(outcome["content_sha256"], (*parse_json(plain_saved.take_json_text()))["content_sha256"]);

    auto reopened = call("open_design", {{"path", file}});
    ASSERT_TRUE(reopened.ok()) << reopened.error_text();
    auto back = read_motor((*parse_json(reopened.take_json_text()))["motor"]);
    ASSERT_TRUE(back.ok()) << back.error();
    // Saving sets the id, the revision and the hash, so these are taken from its answer;
    // everything else must equal what was sent.
    Motor expected = *sent;
    expected.id = outcome["id"].get<std::string>();
    expected.revision = outcome["revision"].get<uint32_t>();
    expected.content_sha256 = outcome["content_sha256"].get<std::string>();
    EXPECT_EQ(*back, expected);
    ASSERT_EQ(back->research.size(), 2u);
    // The frame was sent as [0.5,[0,0.1],[1.2,1.1],null,[1.3,1.2]]. Its last column has to land in
    // `high`, which shows that the null before it did not shift the columns.
    EXPECT_EQ(back->research[1].along_core->frames[0].high, (std::vector<double>{1.3, 1.2}));
    // The unknown key ends up in `extra`, while the known members are not repeated there.
    EXPECT_EQ(back->erosive_run->extra, *parse_json(R"({"kept":{"x":[1]}})"));
}

// A design opened again answers its research results in their own number
// form, as open_research_result does.
TEST_F(OpenResearchResult, OpenedDesignWritesItsResearchNumbersInTheResultForm) {
    // The pairs sit on both sides of the change to exponents: 0.00001 is written out and 0.000001
    // becomes 1e-6; 1e15 is written out with ".0" and 1e16 is not.
    const std::pair<double, const char*> forms[] = {
        {1.0, "1.0"},   {0.00001, "0.00001"}, {0.000001, "1e-6"}, {1e15, "1000000000000000.0"},
        {1e16, "1e16"}, {2.5e20, "2.5e20"},   {-1.5e-7, "-1.5e-7"}, {0.0, "0.0"},
    };
    Motor motor = template_entries()[1].motor;
    ResearchResult result;
    result.label = "Forms";
    std::string expected = R"("thrust":[)";
    for (const auto& [value, text] : forms) {
        // The time of each point is its index, so the expected text begins
        // "thrust":[[0.0,1.0],[1.0,0.00001].
        const double t = static_cast<double>(result.thrust.size());
        result.thrust.push_back({t, value});
        if (result.thrust.size() > 1) expected += ',';
        expected += "[" + std::string(format_json_number(t)) + "," + text + "]";
    }
    expected += "]";
    motor.research = {result};

    const std::string file = (documents / "Brennock" / "Motors" / "Forms.kty").string();
    auto saved = call("save_design", {{"motor", *parse_json(write_motor_compact(motor))}, {"path", file}});
    ASSERT_TRUE(saved.ok()) << saved.error_text();
    auto opened = call("open_design", {{"path", file}});
    ASSERT_TRUE(opened.ok()) << opened.error_text();
    const std::string text = opened.take_json_text();
    // Only the thrust member is searched for, since the rest of the design is not in question
    // here.
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    auto back = read_motor((*parse_json(text))["motor"]);
    ASSERT_TRUE(back.ok()) << back.error();
    // The values must also read back equal as doubles, so the short forms lose no precision.
    EXPECT_EQ(back->research.at(0).thrust, motor.research[0].thrust);
}

// A design's research list reads the same from a design file and from a
// command's `motor` argument, refusals included.
TEST_F(OpenResearchResult, DesignFileAndArgumentReadTheListAlike) {
    const Json plain = *parse_json(write_motor_compact(template_entries()[1].motor));
    // The first list mixes an object with an array and is well formed. The others have a result
    // without a label, a point of three numbers, and null in place of a list.
    const char* lists[] = {
        R"([{"kind":"modeled","label":"a","pressure":[[0,1]]},["b","measured"]])",
        R"([{"label":"a","kind":"modeled"},{"kind":"modeled"}])",
        R"([{"label":"a","kind":"modeled","thrust":[[1,2,3]]}])",
        R"(null)",
    };
    for (const char* list : lists) {
        Json motor = plain;
        motor["research"] = *parse_json(list);
        const Json doc = {{"format", "brennock.ketterly.design"}, {"version", 1}, {"generator", "g"}, {"motor", motor}};
        auto from_file = read_design_file(doc.dump());
        // `simulate` stands in for the commands that take a `motor` argument.
        auto as_argument = call("simulate", {{"motor", motor}});
        // Whatever the file reader accepts must pass as an argument too, and must hold two
        // results. A null taken for an empty list would therefore fail here.
        if (from_file.ok()) {
            EXPECT_TRUE(as_argument.ok()) << list << ": " << as_argument.error_text();
            EXPECT_EQ(from_file->motor.research.size(), 2u) << list;
            continue;
        }
        const std::string prefix = "This design file is damaged or was changed by hand: ";
        ASSERT_TRUE(from_file.error().starts_with(prefix)) << from_file.error();
        // The file's sentence is the prefix, the reason and one closing character. Taking off the
        // prefix and that last character leaves the bare reason, which the argument's error must
        // repeat word for word.
        const std::string reason = from_file.error().substr(prefix.size(), from_file.error().size() - prefix.size() - 1);
        EXPECT_EQ(as_argument.error_text(), "invalid args `motor` for command `simulate`: " + reason) << list;
    }
}

}  // namespace
}  // namespace ketterly
