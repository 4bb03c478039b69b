/*
 * Checks the document reader, the writer and the light header look against JSON texts built in
 * place. Many cases wrap one small valid record in an envelope by joining strings and change a
 * single part of it. Larger sets of cases stand in tables that a loop walks through. Several tests
 * write a record and read it again, which holds the writer's output to what the reader accepts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/parse.hpp"
#include "propellant/propellant_document.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {
namespace {

// Tests add members by cutting off the last character, appending `,"key":value` and closing the
// object again, so this text must end in its one closing brace with nothing after it.
const std::string record = R"({"name":"KNSB","density":1800,"tabs":[[8.26e-5,0.319]],"gamma":1.13,"molar_mass":39.9,"chamber_t":1600})";

// `envelope` is raw member text without a comma at either end, as the joints supply both. An empty
// envelope would leave two commas in a row, and the result would no longer be JSON.
std::string document(const std::string& envelope, const std::string& propellant = record) {
    return R"({"format":"brennock.propellant",)" + envelope + R"(,"propellant":)" + propellant + "}";
}

// A record read from JSON text; the test fails if it does not read.
Propellant propellant_of(const std::string& text) {
    auto json = parse_json(text);
    // An ASSERT would not compile here, since it returns without a value from a function that must
    // give a Propellant. EXPECT records the failure and goes on, and the fallbacks below keep a
    // failed result from being dereferenced.
    EXPECT_TRUE(json) << text;
    auto p = read_propellant(json ? *json : Json());
    EXPECT_TRUE(p) << (p ? "" : p.error());
    return p ? *p : Propellant{};
}

// Folds success and refusal into one string, so that a table needs a single column for what is
// expected.
std::string outcome(const std::string& bytes) {
    auto doc = parse_propellant_document(bytes);
    return doc ? "(read)" : doc.error();
}

TEST(PropellantDocument, RefusalsInOrder) {
    const std::string newer =
        ", a newer version than this Ketterly reads (up to 3). Update Ketterly to open it.";
    const std::string no_version = "This propellant file does not state its version.";
    struct Case { std::string bytes; std::string message; };
    // The rows follow the order in which the reader gives up: broken JSON, wrong format, no usable
    // version, newer version, unreadable record, failed validation. A version counts only as a
    // plain non-negative integer, so 3.0, 1e0 and -0 are taken as not stated. Version 0 reads,
    // although the writer itself gives only 1 to 3.
    const Case cases[] = {
        {"", "This is not a Brennock propellant file: it ends before its JSON does (line 1, column 0)."},
        {"\xEF\xBB\xBF" + document(R"("version":1)"), "(read)"},
        {document(R"("version":1)") + " x", "This is not a Brennock propellant file: it goes on after its JSON has ended ("},
        {"[]", "This is not a Brennock propellant file."},
        {"{}", "This is not a Brennock propellant file."},
        {R"({"format":"Brennock.Propellant","version":1})", "This is not a Brennock propellant file."},
        {R"({"format":7,"version":1})", "This is not a Brennock propellant file."},
        {document(R"("version":0)"), "(read)"},
        {document(R"("version":3)"), "(read)"},
        {document(R"("version":3.0)"), no_version},
        {document(R"("version":-1)"), no_version},
        {document(R"("version":-0)"), no_version},
        {document(R"("version":1e0)"), no_version},
        {document(R"("version":null)"), no_version},
        {document(R"("version":"3")"), no_version},
        {document(R"("generator":"x")"), no_version},
        // A newer version is reported before the record is looked at.
        {document(R"("version":4,"generator":"Ombrant 2.1")", "[]"), "This propellant file is version 4 (Ombrant 2.1)" + newer},
        {document(R"("version":4,"generator":"  ")"), "This propellant file is version 4" + newer},
        {document(R"("version":12,"generator":5)"), "This propellant file is version 12" + newer},
        {R"({"format":"brennock.propellant","version":1})", "This propellant file could not be read: missing field `propellant`."},
        {document(R"("version":1,"eb_schema":5)"), "This propellant file could not be read: invalid type: integer `5`, expected a string."},
        {document(R"("version":1,"eb_schema":null)"), "This propellant file could not be read: invalid type: null, expected a string."},
        {document(R"("version":1,"generator":null)"), "This propellant file could not be read: invalid type: null, expected a string."},
        {document(R"("version":1)", "[1]"), "This propellant file could not be read: invalid type: sequence, expected struct Propellant."},
        {document(R"("version":1)", R"({"name":"X"})"), "This propellant file could not be read: missing field `density`."},
        // The check's own message, unwrapped, and before any schema warning.
        {document(R"("version":1,"eb_schema":"brennock.eb/9")", R"({"name":"X","density":0,"tabs":[],"gamma":1.2,"molar_mass":25,"chamber_t":800})"),
         "The propellant needs a density above zero."},
    };
    for (const auto& c : cases) {
        auto got = outcome(c.bytes);
        // substr clips a length that runs past the end, so an answer shorter than the expected
        // message fails the comparison and does not throw.
        EXPECT_EQ(got.substr(0, c.message.size()), c.message) << c.bytes;
        // An expected message that ends in an open parenthesis is only a beginning: the position
        // after it is left open. The others must match to the last character.
        if (c.message.back() != '(') {
            EXPECT_EQ(got, c.message) << c.bytes;
        }
    }
    // The not-JSON refusal says where the fault is.
    EXPECT_EQ(outcome("{\"format\": }"), "This is not a Brennock propellant file: it has something other than a value "
                                         "where a value should be (line 1, column 12).");
}

TEST(PropellantDocument, SchemaWarning) {
    struct Case { std::string envelope; bool warns; };
    // An absent schema and an empty one are the same to the reader, so neither warns. The last row
    // differs from the current schema only in its capital letter, and that is enough.
    const Case cases[] = {
        {R"("version":1)", false},
        {R"("version":1,"eb_schema":"")", false},
        {R"("version":1,"eb_schema":"brennock.eb/1")", false},
        {R"("version":1,"eb_schema":"brennock.eb/2")", false},
        {R"("version":1,"eb_schema":"brennock.eb/3")", true},
        {R"("version":1,"eb_schema":"Brennock.eb/2")", true},
    };
    for (const auto& c : cases) {
        auto doc = parse_propellant_document(document(c.envelope));
        ASSERT_TRUE(doc) << doc.error();
        EXPECT_EQ(doc->warning.has_value(), c.warns) << c.envelope;
    }
    // The table used version 1 and this document states 2: the schema is judged apart from the
    // document version.
    auto doc = parse_propellant_document(document(R"("version":2,"eb_schema":"brennock.eb/3")"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(*doc->warning,
              "Its erosive-burning data follows brennock.eb/3, which is newer than this Ketterly knows (brennock.eb/2). "
              "The propellant reads; update Ketterly before trusting its erosive inputs.");
}

TEST(PropellantDocument, EmptySourceFilledFromGenerator) {
    auto filled = parse_propellant(document(R"("version":1,"generator":"Ombrant 2.1")"));
    ASSERT_TRUE(filled) << filled.error();
    EXPECT_EQ(filled->source, "Ombrant 2.1");
    // A source of one space is not empty, so the generator does not replace it.
    auto blank = parse_propellant(document(R"("version":1,"generator":"Ombrant 2.1")",
                                           record.substr(0, record.size() - 1) + R"(,"source":" "})"));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->source, " ");
    // With neither a source nor a generator, the fill copies one empty text over another.
    auto without = parse_propellant(document(R"("version":1)"));
    ASSERT_TRUE(without);
    EXPECT_EQ(without->source, "");

    // The writer leaves the empty source as it is; the generator's name gets into the record only
    // when the text is read again.
    auto text = write_propellant_document(propellant_of(record), "Ketterly 0.34.0");
    ASSERT_TRUE(text) << text.error();
    auto again = parse_propellant(*text);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->source, "Ketterly 0.34.0");
}

TEST(PropellantDocument, VersionAndSchemaWritten) {
    const std::string base = record.substr(0, record.size() - 1);
    struct Case { std::string members; uint32_t version; bool schema; };
    // In the `tests` rows the third number of a point is its mass flux: one point out of two that
    // has it lifts the document to 3, while a point of two numbers leaves it at 1. The composition
    // row also has an id, which alone would give 2. The rows with revision 0 and an empty gas
    // block show that presence is enough.
    const Case cases[] = {
        {"", 1, false},
        {R"(,"erosive_sets":[{"method":"M-TL"}])", 1, true},
        {R"(,"properties":{"T_surface":{"value":800,"unit":"K"}})", 1, true},
        {R"(,"burn_rate_laws":[{"a_mm_s":5,"n":0.3,"p_ref_Pa":1e6}],"notice":"n","zz":1)", 1, false},
        {R"(,"id":"bkp_0123456789abcdef01234567")", 2, false},
        {R"(,"revision":0)", 2, false},
        {R"(,"gas":{})", 2, false},
        {R"(,"tests":[[2e6,0.008],[3e6,0.009,120]])", 3, false},
        {R"(,"tests":[[2e6,0.008]])", 1, false},
        {R"(,"composition":{"basis":"mass_percent","bonding_agent":{"status":"none"}},"id":"x")", 3, false},
        {R"(,"provenance":{})", 3, false},
    };
    for (const auto& c : cases) {
        auto p = propellant_of(base + c.members + "}");
        EXPECT_EQ(propellant_document_version(p), c.version) << c.members;
        auto text = write_propellant_document(p, "Ketterly 0.34.0");
        ASSERT_TRUE(text) << text.error();
        // The comma and line break belong to the search, so the number has to match whole: a 1
        // would not be found in a 12.
        EXPECT_NE(text->find("\"version\": " + std::to_string(c.version) + ",\n"), std::string::npos) << *text;
        // Compares two truth values, so the row fails both when an expected schema is missing and
        // when an unexpected one is written.
        EXPECT_EQ(text->find("\"eb_schema\": \"brennock.eb/2\",\n") != std::string::npos, c.schema) << *text;
        // Reading the written document back changes nothing (the source was already set by then).
        auto back = parse_propellant(*text);
        ASSERT_TRUE(back) << back.error();
        // Reading filled the empty source from the generator. The original gets the same value
        // here, or every row would differ in this one member.
        p.source = "Ketterly 0.34.0";
        EXPECT_EQ(*back, p) << c.members;
    }
}

TEST(PropellantDocument, WrittenText) {
    auto p = propellant_of(
        R"({"name":"N","density":25,"tabs":[{"a":0.00001,"n":0.000001,"min_pressure":0,"max_pressure":1e16}],"gamma":1.2,"molar_mass":25,"chamber_t":800,"source":"s"})");
    auto text = write_propellant_document(p, "");
    ASSERT_TRUE(text) << text.error();
    // Fixes the text to the character. Whole numbers keep a decimal part (25 becomes 25.0),
    // 0.00001 stays plain while 0.000001 turns into 1e-6, and the absent cstar is written as null.
    // An empty generator is still written, unlike the empty schema, and nothing follows the last
    // brace.
    EXPECT_EQ(*text,
              "{\n  \"format\": \"brennock.propellant\",\n  \"version\": 1,\n  \"generator\": \"\",\n"
              "  \"propellant\": {\n    \"name\": \"N\",\n    \"density\": 25.0,\n    \"tabs\": [\n      {\n"
              "        \"a\": 0.00001,\n        \"n\": 1e-6,\n        \"min_pressure\": 0.0,\n"
              "        \"max_pressure\": 1e+16\n      }\n    ],\n    \"gamma\": 1.2,\n    \"molar_mass\": 25.0,\n"
              "    \"chamber_t\": 800.0,\n    \"cstar\": null,\n    \"cstar_efficiency\": 1.0,\n    \"tests\": [],\n"
              "    \"notes\": \"\",\n    \"source\": \"s\"\n  }\n}");
}

// The write gets only the record and a new generator, so nothing else of the old envelope can pass
// through. The version rises from 1 to 3 because of the composition, the schema moves from
// brennock.eb/1 to brennock.eb/2 because of the erosive set, and the unknown `comment` is gone.
TEST(PropellantDocument, EnvelopeRebuiltOnWrite) {
    auto doc = parse_propellant_document(document(
        R"("version":1,"eb_schema":"brennock.eb/1","generator":"Old 1.0","comment":"gone")",
        record.substr(0, record.size() - 1) +
            R"(,"composition":{"basis":"mass_percent","bonding_agent":{"status":"none"}},"erosive_sets":[{"method":"M-TL"}]})"));
    ASSERT_TRUE(doc) << doc.error();
    auto text = write_propellant_document(doc->propellant, "Ketterly 0.34.0");
    ASSERT_TRUE(text) << text.error();
    const std::string head =
              "{\n  \"format\": \"brennock.propellant\",\n  \"version\": 3,\n  \"generator\": \"Ketterly 0.34.0\",\n"
              "  \"eb_schema\": \"brennock.eb/2\",\n  \"propellant\": {\n";
    EXPECT_EQ(text->substr(0, head.size()), head);
    EXPECT_EQ(text->find("comment"), std::string::npos);
}

TEST(PropellantDocument, NonFiniteNumberRefusedAndNothingWritten) {
    auto p = propellant_of(record);
    // JSON has no way to write NaN, so the value is put into the record after it has been read.
    p.tabs[0].n = std::nan("");
    auto text = write_propellant_document(p, "Ketterly 0.34.0");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(),
              "This propellant cannot be saved: its value at `tabs[0].n` is not a finite number, and a propellant "
              "file written with it could not be opened again. Nothing was written; correct the value and save again.");
    // Starts from a fresh record, so that the NaN set above cannot be what causes the second
    // refusal.
    p = propellant_of(record);
    p.cstar = INFINITY;
    EXPECT_FALSE(write_propellant_document(p, "Ketterly 0.34.0"));
}

TEST(PropellantDocument, HeaderRead) {
    struct Case { std::string bytes; std::optional<PropellantHeader> header; };
    const Case cases[] = {
        {"not json", std::nullopt},
        {"[1,2]", PropellantHeader{}},
        {R"({"generator":" ","format":"other","propellant":{"id":"bkp_1","name":"N","revision":7}})",
         PropellantHeader{" ", "bkp_1", "N", 7u}},
        {R"({"generator":5,"propellant":{"id":"  ","name":"\u3000","revision":-1}})", PropellantHeader{}},
        {R"({"propellant":{"revision":2.5}})", PropellantHeader{}},
        {R"({"propellant":{"revision":"3","name":" N "}})", PropellantHeader{"", std::nullopt, " N ", std::nullopt}},
        {R"({"propellant":{"revision":4294967296}})", PropellantHeader{}},
        {R"({"generator":"G","propellant":[]})", PropellantHeader{"G", std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_propellant_header(c.bytes), c.header) << c.bytes;
}

}  // namespace
}  // namespace ketterly
