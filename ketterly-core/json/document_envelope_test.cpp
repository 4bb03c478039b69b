#include "json/document_envelope.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace ketterly {
namespace {

constexpr EnvelopeRules rules{
    .format = "brennock.widget",
    .highest = 3,
    .lowest = 1,
    .other_kind = "This is not a widget.",
    .no_version = "This widget does not state its version.",
    .newer = "This widget is version {version}{writer}, newer than {highest}.",
};

TEST(DocumentEnvelope, ChecksKindAndVersionWithTheReadersSentences) {
    struct Case {
        const char* what;
        std::string_view text;
        std::string_view refusal;  // empty when the envelope is accepted
    };
    const Case cases[] = {
        {"not an object", R"(["brennock.widget", 1])", "This is not a widget."},
        {"missing format", R"({"version": 1})", "This is not a widget."},
        {"format not text", R"({"format": 7, "version": 1})", "This is not a widget."},
        {"other kind", R"({"format": "brennock.gadget", "version": 1})", "This is not a widget."},
        {"kind differing in case", R"({"format": "Brennock.Widget", "version": 1})", "This is not a widget."},
        {"missing version", R"({"format": "brennock.widget"})", "This widget does not state its version."},
        {"null version", R"({"format": "brennock.widget", "version": null})", "This widget does not state its version."},
        {"version as text", R"({"format": "brennock.widget", "version": "2"})", "This widget does not state its version."},
        {"version as float", R"({"format": "brennock.widget", "version": 2.0})", "This widget does not state its version."},
        {"version with exponent", R"({"format": "brennock.widget", "version": 2e0})", "This widget does not state its version."},
        {"negative version", R"({"format": "brennock.widget", "version": -1})", "This widget does not state its version."},
        {"minus zero", R"({"format": "brennock.widget", "version": -0})", "This widget does not state its version."},
        {"below the lowest", R"({"format": "brennock.widget", "version": 0})", "This widget does not state its version."},
        {"newer, no generator", R"({"format": "brennock.widget", "version": 4})", "This widget is version 4, newer than 3."},
        {"newer, blank generator", R"({"format": "brennock.widget", "version": 4, "generator": " \t"})",
         "This widget is version 4, newer than 3."},
        {"newer, generator not text", R"({"format": "brennock.widget", "version": 4, "generator": 5})",
         "This widget is version 4, newer than 3."},
        {"newer, named writer", R"({"format": "brennock.widget", "version": 18446744073709551615, "generator": "Wendle {version} 2.1"})",
         "This widget is version 18446744073709551615 (Wendle {version} 2.1), newer than 3."},
        {"older version", R"({"format": "brennock.widget", "version": 1})", ""},
        {"highest version", R"({"format": "brennock.widget", "version": 3, "generator": "Ombrant 0.66.0"})", ""},
    };
    for (const auto& c : cases) {
        auto doc = parse_json(c.text);
        ASSERT_TRUE(doc) << c.what;
        auto read = read_document_envelope(*doc, rules);
        if (c.refusal.empty()) {
            ASSERT_TRUE(read) << c.what << ": " << read.error();
            EXPECT_EQ(read->format, "brennock.widget") << c.what;
        } else {
            ASSERT_FALSE(read) << c.what;
            EXPECT_EQ(read.error(), c.refusal) << c.what;
        }
    }
}

TEST(DocumentEnvelope, AnswersTheVersionAndWriterRead) {
    auto doc = parse_json(R"({"format": "brennock.widget", "version": 2, "generator": "Ketterly 0.35.0"})");
    ASSERT_TRUE(doc);
    auto read = read_document_envelope(*doc, rules);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 2u);
    EXPECT_EQ(read->generator, "Ketterly 0.35.0");
}

TEST(DocumentEnvelope, ChecksAnEnvelopeReadFromARecord) {
    EXPECT_TRUE(check_envelope({"brennock.widget", 3, ""}, rules));
    auto other = check_envelope({"brennock.gadget", 1, ""}, rules);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), "This is not a widget.");
    auto newer = check_envelope({"brennock.widget", 9, "Wendle"}, rules);
    ASSERT_FALSE(newer);
    EXPECT_EQ(newer.error(), "This widget is version 9 (Wendle), newer than 3.");
    auto old = check_envelope({"brennock.widget", 0, ""}, rules);
    ASSERT_FALSE(old);
    EXPECT_EQ(old.error(), "This widget does not state its version.");
}

TEST(DocumentEnvelope, TellsAnotherKindsFileApartWhateverItsVersion) {
    constexpr DocumentRules any = any_version_of("brennock.widget");
    const struct {
        std::string_view bytes;
        bool is_widget;
    } cases[] = {
        {R"({"format": "brennock.widget", "version": 7})", true},
        {"\xEF\xBB\xBF{\"format\": \"brennock.widget\"}", true},  // no version, behind a byte-order mark
        {R"({"format": "brennock.gadget", "version": 1})", false},
        {R"(["brennock.widget", 1])", false},
        {R"({"format": "brennock.widget", "version": 1)", false},  // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(is_document_of(c.bytes, any), c.is_widget) << c.bytes;
}

}  // namespace
}  // namespace ketterly
