/*
 * Pins the text a design file is written as and the sentence given for a refusal. Fixture motors
 * go through the writer and back through the reader and must come out equal, while tables of
 * hand-built documents exercise the reader alone. Whole messages are compared, so a change of
 * wording has to be made here as well.
 */
#include "design/design_file.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "design/motor_json.hpp"
#include "design/testdata/reader_cases.hpp"

namespace ketterly {
namespace {

using testing::fixture;

// Both arguments are spliced in raw, so a version can be a quoted text or null and a motor can be
// incomplete. The generator differs from the one the writer puts in, and such documents still
// open: the reader needs the member but does not hold it to one value.
std::string document(const std::string& version, const std::string& motor_json) {
    return R"({"format":"brennock.ketterly.design","version":)" + version +
           R"(,"generator":"Ketterly 0.1.0","motor":)" + motor_json + "}";
}

const std::string& motor_json() {
    // Made from the same fixture that the accepted documents are compared with further down; the
    // two must be changed together.
    static const std::string text = write_motor_compact(fixture("bates_two_grain"));
    return text;
}

TEST(DesignFile, WritesTheDocumentAndReadsItBack) {
    Motor m = fixture("finocyl");
    // The fifth value, the peak pressure, is left absent on purpose, so that the null written for
    // it and its return as absent are both covered.
    Saved summary{"H128", 250.5, 1.9, 131.0, std::nullopt, 400.0, 0.0175};
    auto text = write_design_file(m, summary);
    ASSERT_TRUE(text.ok()) << text.error();
    // Compares member order, the two-space indent and the generator literally. The generator holds
    // the program's version, so raising that means changing this line and the check after reading
    // back.
    EXPECT_TRUE(text->starts_with("{\n  \"format\": \"brennock.ketterly.design\",\n  \"version\": 1,\n"
                                  "  \"generator\": \"Ketterly 0.34.0\",\n  \"motor\": {\n    \"name\": "))
        << *text;
    EXPECT_NE(text->find("\n  \"summary\": {\n    \"designation\": \"H128\","), std::string::npos);
    EXPECT_NE(text->find("\"peak_pressure\": null"), std::string::npos);
    EXPECT_TRUE(text->ends_with("\n  }\n}"));

    // White space after the closing brace is allowed, as an editor might add it; other text there
    // is refused, as the last row of the NotJson table shows.
    auto back = read_design_file(*text + "\r\n \t");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->format, "brennock.ketterly.design");
    EXPECT_EQ(back->version, 1u);
    EXPECT_EQ(back->generator, "Ketterly 0.34.0");
    EXPECT_EQ(back->motor, m);
    EXPECT_EQ(back->summary, summary);

    auto none = write_design_file(m, std::nullopt);
    ASSERT_TRUE(none.ok());
    // Without a summary the key stays, holding null, and the text ends at the brace with no line
    // break.
    EXPECT_TRUE(none->ends_with("\n  },\n  \"summary\": null\n}"));
    auto read_none = read_design_file(*none);
    ASSERT_TRUE(read_none.ok());
    EXPECT_FALSE(read_none->summary);
}

TEST(DesignFile, RefusesToWriteANonFiniteDesign) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Motor m = fixture("star");
        // The bad number sits deep in the motor, in a section of a grain, so the check has to
        // reach nested lists and not just the top members.
        m.grains[0].sections[0].start.tip_d = bad;
        auto text = write_design_file(m, std::nullopt);
        ASSERT_FALSE(text.ok());
        EXPECT_EQ(text.error(),
                  "This design holds a number that is not finite (not a number or infinite), so it cannot be saved: "
                  "correct the figure in the design and save again.");
    }
    // A summary figure that is not finite is kept readable: the optional ones
    // come back absent.
    Saved s{"X", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1.0, {}, {}, {}};
    // The infinite total impulse is not optional and becomes 0.0, the NaN burn time becomes
    // absent, and the thrust of 1.0 passes unchanged. Saving succeeds, unlike with a bad number in
    // the motor.
    auto text = write_design_file(fixture("star"), s);
    ASSERT_TRUE(text.ok()) << text.error();
    auto back = read_design_file(*text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->summary, (Saved{"X", 0.0, std::nullopt, 1.0, {}, {}, {}}));
}

TEST(DesignFile, VersionAndFormatChecks) {
    const std::string no_version = "This design file has no format version, so Ketterly cannot tell how to read it.";
    const std::string not_design = "This is not a Ketterly design file.";
    // The rows also fix the order of the checks. A wrong format is reported even where motor and
    // generator are missing too, and the version is judged before the record. A version has to be
    // a whole number written as one: 1.0 is refused just as a missing version is, and with the
    // same sentence.
    const struct {
        const char* what;
        std::string text;
        std::string message;  // empty: reads
    } cases[] = {
        {"version 0 reads like 1", document("0", motor_json()), ""},
        {"version 1", document("1", motor_json()), ""},
        {"version 1.0", document("1.0", motor_json()), no_version},
        {"version -1", document("-1", motor_json()), no_version},
        {"version text", document("\"1\"", motor_json()), no_version},
        {"version null", document("null", motor_json()), no_version},
        {"version missing",
         R"({"format":"brennock.ketterly.design","generator":"g","motor":)" + motor_json() + "}", no_version},
        {"version 2", document("2", motor_json()),
         "This design was saved by a newer Ketterly (design format version 2); update Ketterly to open it."},
        {"top-level array", std::string("[").append(document("1", motor_json())).append("]"), not_design},
        {"format in capitals", R"({"format":"Brennock.ketterly.design","version":1})", not_design},
        {"format missing", R"({"version":1})", not_design},
        {"format number", R"({"format":1,"version":1})", not_design},
        {"no generator", R"({"format":"brennock.ketterly.design","version":1,"motor":)" + motor_json() + "}",
         "This design file is damaged or was changed by hand: missing field `generator`."},
        {"no motor", R"({"format":"brennock.ketterly.design","version":1,"generator":"g"})",
         "This design file is damaged or was changed by hand: missing field `motor`."},
        {"motor fault", document("1", R"({"grains":[]})"),
         "This design file is damaged or was changed by hand: missing field `nozzle`."},
        {"summary text",
         R"({"format":"brennock.ketterly.design","version":1,"generator":"g","motor":)" + motor_json() +
             R"(,"summary":"x"})",
         "This design file is damaged or was changed by hand: invalid type: string \"x\", expected struct Saved."},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + document("1", motor_json()), ""},
        {"unknown top-level member and null summary",
         R"({"format":"brennock.ketterly.design","later":[1],"version":1,"generator":"Other 9","summary":null,"motor":)" +
             motor_json() + "}",
         ""},
    };
    for (const auto& c : cases) {
        auto r = read_design_file(c.text);
        // Accepted rows must all give the same motor, so version 0, doubled byte-order marks or an
        // unknown member may not alter what is read.
        if (c.message.empty()) {
            ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
            EXPECT_EQ(r->motor, fixture("bates_two_grain")) << c.what;
        } else {
            ASSERT_FALSE(r.ok()) << c.what;
            EXPECT_EQ(r.error(), c.message) << c.what;
        }
    }
}

// A file that is not JSON is refused with what is wrong in a reader's words,
// the place after it.
TEST(DesignFile, NotJson) {
    const std::string prefix = "This is not a Ketterly design file: ";
    // Columns count from 1. Where the text ends early the place is its last character, so the ten
    // characters of the second row give column 10 and an empty text gives column 0. In the fourth
    // row a space comes before the byte-order mark, so the mark is no longer at the start and is a
    // fault at column 2.
    const std::pair<std::string, std::string> cases[] = {
        {"", "it ends before its JSON does (line 1, column 0)."},
        {R"({"format":)", "it ends before its JSON does (line 1, column 10)."},
        {R"({"format" "x"})", "an object has a name without a colon after it (line 1, column 11)."},
        {" \xEF\xBB\xBF{}", "it has something other than a value where a value should be (line 1, column 2)."},
        {"{}\n x", "it goes on after its JSON has ended (line 2, column 2)."},
    };
    for (const auto& [text, error] : cases) {
        auto r = read_design_file(text);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), prefix + error) << text;
    }
}

}  // namespace
}  // namespace ketterly
