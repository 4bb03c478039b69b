/*
 * Runs result texts and files through the reader and compares what comes back whole: each refusal
 * with its full sentence and place, each accepted form with one known result. The helpers build
 * texts around a result and work out from them the column a refusal should name, so an expected
 * place can follow its input when that changes. Two tests hand text straight to read_result_file.
 * The third has a folder of its own, writes files there and goes through open_result_file, which
 * checks size, file kind and encoding before the same decoding.
 */
#include "research/research_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "json/parse.hpp"
#include "design/testdata/research_samples.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// A file around `result`, with the envelope's members as given.
std::string file_text(const std::string& result, const std::string& version = "1",
                      const std::string& format = "\"brennock.research-result\"") {
    // `version` and `format` go in as raw JSON: passing -1 gives a number, and a caller who wants
    // a string brings its quotes, as the default format does. That lets a case put a value of the
    // wrong type into the envelope.
    return R"({"format":)" + format + R"(,"version":)" + version + R"(,"result":)" + result + "}";
}

const std::string bench_a =
    R"({"label":"Bench A","kind":"measured","propellant":{"revision":3,"name":"P-1"},"thrust":[[0,10.5]]})";

// Lists nested `levels` deep inside the envelope, whose own object is the
// first level.
std::string nested_in_envelope(int levels) {
    // For 128 levels this gives 127 lists, the envelope's object being the first level. The
    // envelope drops the key "deep", so the depth matters to the parser alone, and the result that
    // follows still reads when the depth is allowed.
    const int lists = levels - 1;
    return R"({"format":"brennock.research-result","version":1,"deep":)" + std::string(lists, '[') +
           std::string(lists, ']') + R"(,"result":)" + bench_a + "}";
}

// Where a one-line text's fault at `what` is reported.
std::string position_of(const std::string& text, const std::string& what) {
    // find counts from 0 and columns from 1, hence the added one. The first occurrence is taken,
    // so `what` must not stand earlier in the text as well.
    return " (line 1, column " + std::to_string(text.find(what) + 1) + ")";
}

// A one-line text's fault reported at the last byte of `what`.
std::string ending(const std::string& text, const std::string& what) {
    // Needs no added one: with a start s counted from 0 and a length k, the last byte is at offset
    // s + k - 1, which is column s + k. For a version of -1 the member starts at offset 37 and is
    // 12 bytes long, so the refusal names column 49.
    return " (line 1, column " + std::to_string(text.find(what) + what.size()) + ")";
}

// Compares whole sentences, so a change of wording or of the place pointed at, here or in the JSON
// reader, shows up as a failure. Where a text has several faults, the case fixes which one is
// told.
TEST(ResearchFile, RefusalsInTheirOrder) {
    // The same opening serves texts that are not JSON and texts that do not read as a result. A
    // wrong tag gives the sentence without the colon and fault, and a newer version or a failed
    // content test has its own sentence.
    const std::string not_ours = "This is not a Ketterly research result: ";
    // 1e400 is beyond the largest double, about 1.8e308. The text is kept in a variable because it
    // is both the input and what the column is worked out from. This refusal points at the first
    // byte of the number, so position_of is used and not `ending`.
    const std::string huge = file_text(R"({"label":"a","kind":"modeled","pressure":[[0,1e400]]})");
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    };
    // Fixed columns can be counted from the opening member, which fills 36 bytes with the brace.
    // In "key twice" the second "format" starts at offset 37 and its closing quote is at column
    // 45. In "no version, empty result" the result is met before the search for missing members,
    // so its missing label is told first, at the brace in column 48. The array of fifteen is one
    // longer than the 14 members of ResearchResult, and its first 14 elements are all readable, so
    // only the length is at fault.
    const Case cases[] = {
        {"empty", "", not_ours + "it ends before its JSON does (line 1, column 0)"},
        {"white space only", " \n\t", not_ours + "it ends before its JSON does (line 2, column 1)"},
        {"byte-order mark after white space", " \xEF\xBB\xBF" + file_text(bench_a),
         not_ours + "it has something other than a value where a value should be (line 1, column 2)"},
        {"number too large", huge, not_ours + "it has a number too large to hold" + position_of(huge, "1e400")},
        // Refused at the bracket that opens the 128th level.
        {"128 levels", nested_in_envelope(128),
         not_ours + "its lists and objects are nested more than 127 deep (line 1, column " +
             std::to_string(nested_in_envelope(128).find('[') + 127) + ")"},
        {"trailing text", file_text(bench_a) + " x", not_ours + "it goes on after its JSON has ended (line 1, column " +
                                                          std::to_string(file_text(bench_a).size() + 2) + ")"},
        {"version newer", file_text(bench_a, "2"),
         "This research result is from a newer version; update Ketterly to open it."},
        {"version negative", file_text(bench_a, "-1"),
         not_ours + "invalid value: integer `-1`, expected u32" + ending(file_text(bench_a, "-1"), R"("version":-1)")},
        {"version fraction", file_text(bench_a, "1.5"),
         not_ours + "invalid type: floating point `1.5`, expected u32" +
             ending(file_text(bench_a, "1.5"), R"("version":1.5)")},
        {"version as text", file_text(bench_a, "\"1\""),
         not_ours + "invalid type: string \"1\", expected u32" +
             ending(file_text(bench_a, "\"1\""), R"("version":"1")")},
        {"tag in capitals", file_text(bench_a, "1", "\"Brennock.research-result\""),
         "This is not a Ketterly research result."},
        {"tag with a space", file_text(bench_a, "1", "\"brennock.research-result \""),
         "This is not a Ketterly research result."},
        // The tag is judged before the version, the whole structure before both.
        {"wrong tag, newer", file_text(bench_a, "7", "\"brennock.other\""), "This is not a Ketterly research result."},
        // A newer version may have changed the result's members: it is told as newer, whatever it holds.
        {"newer, no label", file_text(R"({"kind":"modeled"})", "7"),
         "This research result is from a newer version; update Ketterly to open it."},
        {"newer, array form, result changed", R"(["brennock.research-result",2,{"curve":[1,2]}])",
         "This research result is from a newer version; update Ketterly to open it."},
        {"newer, no result", R"({"format":"brennock.research-result","version":3})",
         "This research result is from a newer version; update Ketterly to open it."},
        // A missing member is reported where its object closes.
        {"no label", file_text(R"({"kind":"modeled"})"),
         not_ours + "it has no \"label\" entry" + ending(file_text(R"({"kind":"modeled"})"), R"({"kind":"modeled"})")},
        {"no result", R"({"format":"brennock.research-result","version":1})",
         not_ours + "it has no \"result\" entry (line 1, column 49)"},
        {"no version, empty result", R"({"format":"brennock.research-result","result":{}})",
         not_ours + "it has no \"label\" entry (line 1, column 48)"},
        {"not an object", "[]", not_ours + "invalid length 0, expected struct ResultFile with 3 elements (line 1, column 2)"},
        {"a text", "\"x\"", not_ours + "invalid type: string \"x\", expected struct ResultFile (line 1, column 3)"},
        {"key twice", R"({"format":"brennock.research-result","format":"x","version":1,"result":)" + bench_a + "}",
         not_ours + "it has \"format\" twice (line 1, column 45)"},
        // Places count from after a byte-order mark, as the parser's do.
        {"key twice after a byte-order mark",
         "\xEF\xBB\xBF" R"({"format":"brennock.research-result","format":"x","version":1,"result":)" + bench_a + "}",
         not_ours + "it has \"format\" twice (line 1, column 45)"},
        {"first wrong member after a byte-order mark", "\xEF\xBB\xBF" + file_text(R"({"label":5,"kind":"Modeled"})"),
         not_ours + "invalid type: integer `5`, expected a string" +
             ending(file_text(R"({"label":5,"kind":"Modeled"})"), R"("label":5)")},
        {"result key twice", file_text(R"({"label":"a","kind":"modeled","label":"b"})"),
         not_ours + "it has \"label\" twice" +
             ending(file_text(R"({"label":"a","kind":"modeled","label":"b"})"), R"("label":"a","kind":"modeled","label")")},
        {"kind in capitals", file_text(R"({"label":"a","kind":"Modeled"})"),
         not_ours + "unknown variant `Modeled`, expected `modeled` or `measured`" +
             ending(file_text(R"({"label":"a","kind":"Modeled"})"), R"("kind":"Modeled")")},
        // Members are judged in the order the file gives them.
        {"first wrong member in the file", file_text(R"({"label":5,"kind":"Modeled"})"),
         not_ours + "invalid type: integer `5`, expected a string" +
             ending(file_text(R"({"label":5,"kind":"Modeled"})"), R"("label":5)")},
        {"kind neither text nor object", file_text(R"({"label":"a","kind":5})"),
         not_ours + "it has something other than a value where a value should be" + ending(file_text(R"({"label":"a","kind":5})"), R"("kind":5)")},
        {"kind object without members", file_text(R"({"label":"a","kind":{}})"),
         not_ours + "it has something other than a value where a value should be" + ending(file_text(R"({"label":"a","kind":{}})"), R"("kind":{)")},
        {"four-element envelope", R"(["brennock.research-result",1,)" + bench_a + ",5]",
         not_ours + "a list has more elements than it takes (line 1, column " +
             std::to_string((R"(["brennock.research-result",1,)" + bench_a + ",5]").size() - 1) + ")"},
        {"result array of fifteen", file_text(R"(["a","modeled",null,false,{},"","","",[],"",null,[],[],null,0])"),
         not_ours + "a list has more elements than it takes" +
             ending(file_text(R"(["a","modeled",null,false,{},"","","",[],"",null,[],[],null,0])"), ",null,0")},
        {"three numbers in a thrust point", file_text(R"({"label":"a","kind":"modeled","thrust":[[0,1,2]]})"),
         not_ours + "a list has more elements than it takes" +
             ending(file_text(R"({"label":"a","kind":"modeled","thrust":[[0,1,2]]})"), R"("thrust":[)")},
        {"over several lines",
         "{\n  \"format\": \"brennock.research-result\",\n  \"version\": 1,\n  \"result\": {\"kind\": \"modeled\"}\n}",
         not_ours + "it has no \"label\" entry (line 4, column 31)"},
        {"blank label", file_text(R"({"label":" \t","kind":"modeled"})"), "The result has no label."},
        {"empty first frame",
         file_text(R"({"label":"a","kind":"modeled","along_core":{"quantity":"q","frames":[{"t":0,"z":[],"values":[]}]}})"),
         "Along-the-core frame 1 needs as many values as positions."},
        {"short low band",
         file_text(R"({"label":"a","kind":"modeled","along_core":{"quantity":"q","frames":[)"
                   R"({"t":0,"z":[0,1],"values":[1,1]},{"t":1,"z":[0,1],"values":[1,1],"low":[0]}]}})"),
         "Along-the-core frame 2 needs as many values as positions."},
    };
    // The case name goes into each message, since all cases share these two checks.
    for (const auto& c : cases) {
        auto r = read_result_file(c.text);
        // Stops the test if a text is accepted, because the comparison after it needs an error to
        // read.
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
}

// Every case must decode to the same result, so the envelope's form, member order, extra keys and
// surrounding white space leave no trace in it.
TEST(ResearchFile, AcceptedForms) {
    const ResearchResult bench = testing::bench_a_result();
    struct Case {
        std::string name;
        std::string text;
    };
    // "127 levels" is the deepest text accepted and pairs with the refused "128 levels" above, so
    // together they fix the limit from both sides. Versions 0 and 1 do the same for the version,
    // with 2 refused.
    const Case cases[] = {
        {"version 1", file_text(bench_a)},
        {"version 0", file_text(bench_a, "0")},
        {"members in another order", R"({"result":)" + bench_a + R"(,"version":1,"format":"brennock.research-result"})"},
        {"an envelope key of its own", R"({"producer":{"tool":"x","v":[1,2]},"format":"brennock.research-result",)"
                                       R"("version":1,"result":)" + bench_a + "}"},
        {"array envelope", R"(["brennock.research-result",1,)" + bench_a + "]"},
        {"surrounding white space", " \r\n" + file_text(bench_a) + "\n\t "},
        {"byte-order mark", "\xEF\xBB\xBF" + file_text(bench_a)},
        {"127 levels", nested_in_envelope(127)},
    };
    for (const auto& c : cases) {
        auto r = read_result_file(c.text);
        // The error is put in the message so that a refusal of a good text tells its reason and
        // place.
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        EXPECT_EQ(*r, bench) << c.name;
    }

    // The label reaches the page with its spaces; frames without bands pass.
    auto spaced = read_result_file(file_text(
        R"({"label":" a ","kind":"modeled","along_core":{"quantity":"q","frames":[{"t":0,"z":[0,1],"values":[2,3]}]}})"));
    // Must stop the test on failure, as the lines below reach into the result.
    ASSERT_TRUE(spaced) << spaced.error();
    // A blank label is refused, but spaces around other text are kept and not trimmed.
    EXPECT_EQ(spaced->label, " a ");
    // The frame has two positions and two values, which meets the count test; `low` and `high` are
    // counted only when present.
    EXPECT_EQ(spaced->along_core->frames.size(), 1u);
}

// GoogleTest makes a new fixture object for each test and calls TearDown even when an ASSERT has
// ended the body early, so the folder is removed either way.
struct ResearchFileOnDisk : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = fresh_test_folder("ketterly-research-file");
    }
    // Takes the pipe and the enlarged files along with the rest.
    void TearDown() override { fs::remove_all(dir); }

    // Writes the bytes as given, replacing a file of the same name, and returns its full path for
    // the reader.
    fs::path write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

// Each refused file except the missing one, the pipe and the folder starts from a readable result,
// so the refusal comes from the one property changed.
TEST_F(ResearchFileOnDisk, ReadsOnlyRegularUtf8FilesWithinTheCap) {
    // The extension plays no part.
    for (const char* name : {"bench.ktyresult", "bench.json", "bench.txt"}) {
        auto r = open_result_file(write(name, file_text(bench_a)));
        ASSERT_TRUE(r) << name << ": " << r.error();
        EXPECT_EQ(r->label, "Bench A");
    }

    // One byte over the cap of 67108864 is refused, while the file of exactly that size below is
    // read, which shows that the cap itself is allowed.
    const fs::path oversized = write("huge.ktyresult", file_text(bench_a));
    fs::resize_file(oversized, kMaxResearchFileBytes + 1);  // sparse: nothing is written
    const fs::path at_cap = write("at-cap.ktyresult", file_text(bench_a));
    fs::resize_file(at_cap, kMaxResearchFileBytes);
    const fs::path pipe = dir / "pipe.ktyresult";
    // Opening a pipe for reading normally waits until something opens it for writing. Nothing does
    // here, so the reader has to look at the file kind first or the test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The byte 0xFF occurs nowhere in valid UTF-8, so the byte-order mark alone is enough for the
    // refusal.
    std::string utf16 = "\xFF\xFE";
    // The braces make a string of two characters, the letter and a zero byte, which is UTF-16 with
    // the low byte first. Parentheses would instead mean a count and a fill character.
    for (char c : file_text(bench_a)) utf16 += std::string{c, '\0'};

    struct Case {
        fs::path path;
        std::string error;
    };
    // The message for the missing file is taken from the system, since its wording differs between
    // platforms. For the padded file, the first zero byte stands right after the JSON, at offset
    // size and so at column size + 1.
    const Case cases[] = {
        {oversized, "Could not read the file: it is over 64 MiB, more than Ketterly reads of one file"},
        {pipe, "Could not read the file: it is not a regular file"},
        {dir, "Could not read the file: it is not a regular file"},
        {dir / "gone.ktyresult",
         "Could not read the file: " + std::make_error_code(std::errc::no_such_file_or_directory).message()},
        {write("utf16.ktyresult", utf16), "Could not read the file: stream did not contain valid UTF-8"},
        // Within the cap the file is read whole; the zero bytes that pad it
        // are then no JSON.
        {at_cap, "This is not a Ketterly research result: it goes on after its JSON has ended (line 1, column " +
                     std::to_string(file_text(bench_a).size() + 1) + ")"},
    };
    for (const auto& c : cases) {
        auto r = open_result_file(c.path);
        ASSERT_FALSE(r) << c.path;
        EXPECT_EQ(r.error(), c.error) << c.path;
    }
}

}  // namespace
}  // namespace ketterly
