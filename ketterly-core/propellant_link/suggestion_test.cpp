/*
 * Covers the id check, the exact text of a written suggestion and the reading of the page's
 * records. The document test compares the complete text, so spacing, member order and number style
 * are all fixed by it.
 */
#include "propellant_link/suggestion.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace ketterly {
namespace {

TEST(SuggestionId, TheFormIsTheLowerCasePrefixThenAsciiLettersDigitsAndUnderscores) {
    struct Case {
        const char* text;
        bool form;
    };
    // The bare prefix is the shortest accepted text. The refusals cover a hyphen, a dot, an
    // upper-case prefix, a prefix without its underscore, a two-byte UTF-8 letter and the empty
    // text.
    const Case cases[] = {
        {"kts_20250307T090502_2b3c4d", true}, {"kts_", true},     {"kts_x", true},      {"kts_a-b", false},
        {"KTS_a", false},                     {"kts", false},     {"kts_\xC3\xA9", false}, {"kts_a.json", false},
        {"wnq_20250307T090502_000000", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(has_suggestion_id_form(c.text), c.form) << c.text;
}

TEST(ValueSuggestion, TheDocumentKeepsItsMembersInByteOrderAndLeavesAbsentRemarksOut) {
    const SuggestionFor target{"bkp_0123456789abcdef01234567", 7, "Blue 7"};
    // The first value has neither remark and the second has both. "rho_p" is given before
    // "T_flame" and must stay first: only the members within an object are sorted, not the list of
    // values.
    const std::vector<OfferedValue> values = {
        {"rho_p", 1700.0, "kg/m3", "measured", std::nullopt, std::nullopt},
        {"T_flame", 2900.0, "K", "literature", "Kubota 1984", "at 7 MPa"},
    };
    const std::string text = write_pretty_json_value(
        value_suggestion_document("kts_20250307T090502_2b3c4d", target, values, "", "2025-03-07T09:05:02"));
    // The doubles keep a decimal part (1700.0) while the revision is a bare 7. The app's version
    // is part of this text, so raising kAppVersion means changing it here as well.
    EXPECT_EQ(text,
              "{\n"
              "  \"created_utc\": \"2025-03-07T09:05:02Z\",\n"
              "  \"format\": \"brennock.inbox-suggestion\",\n"
              "  \"from\": {\n    \"app\": \"Ketterly\",\n    \"version\": \"0.34.0\"\n  },\n"
              "  \"id\": \"kts_20250307T090502_2b3c4d\",\n"
              "  \"propellant\": {\n    \"id\": \"bkp_0123456789abcdef01234567\",\n    \"name\": \"Blue 7\",\n"
              "    \"revision\": 7\n  },\n"
              "  \"reason\": \"\",\n"
              "  \"values\": [\n"
              "    {\n      \"key\": \"rho_p\",\n      \"provenance\": \"measured\",\n      \"unit\": \"kg/m3\",\n"
              "      \"value\": 1700.0\n    },\n"
              "    {\n      \"citation\": \"Kubota 1984\",\n      \"key\": \"T_flame\",\n      \"note\": \"at 7 MPa\",\n"
              "      \"provenance\": \"literature\",\n      \"unit\": \"K\",\n      \"value\": 2900.0\n    }\n"
              "  ],\n"
              "  \"version\": 1\n"
              "}\n");
}

TEST(ValueSuggestion, ThePagesRecordsReadAsObjectsOrArraysAndRefuseWrongKinds) {
    auto target = read_suggestion_for(*parse_json(R"(["bkp_x", 7, "Blue"])"));
    ASSERT_TRUE(target) << target.error();
    EXPECT_EQ(target->revision, 7u);
    // A revision must be written as a whole number: 7.0 is refused although its value is whole.
    // 4294967296 is one past the largest 32-bit value. The last two each lack a required member,
    // by position and by name.
    for (const char* bad : {R"({"id":"b","revision":7.0,"name":"n"})", R"({"id":"b","revision":-1,"name":"n"})",
                            R"({"id":"b","revision":4294967296,"name":"n"})", R"(["b",7])", R"({"id":"b","name":"n"})"})
        EXPECT_FALSE(read_suggestion_for(*parse_json(bad))) << bad;
    // The value is written as an integer and still reads as the double 1700.0. A null citation
    // counts as absent, but a null in the required value, tried next, is refused.
    auto value = read_offered_value(*parse_json(R"({"key":"rho_p","value":1700,"unit":"","provenance":"measured","citation":null})"));
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(value->value, 1700.0);
    EXPECT_FALSE(value->citation);
    EXPECT_FALSE(read_offered_value(*parse_json(R"({"key":"rho_p","value":null,"unit":"","provenance":"measured"})")));
    // Four places are the fewest that read. Three leave out the provenance, and seven are one more
    // than the record has, even with nulls in both optional places.
    auto short_form = read_offered_value(*parse_json(R"(["rho_p", 1700, "kg/m3", "measured"])"));
    EXPECT_TRUE(short_form);
    EXPECT_FALSE(read_offered_value(*parse_json(R"(["rho_p", 1700, "kg/m3"])")));
    EXPECT_FALSE(read_offered_value(*parse_json(R"(["rho_p", 1700, "kg/m3", "measured", null, null, "x"])")));
}

}  // namespace
}  // namespace ketterly
