/*
 * Runs tables of small JSON texts through the envelope readers and compares the outcome word for
 * word with the sentence the rules hold. The first tests parse a text and hand the value to
 * read_document_envelope, or call check_envelope with a hand-built envelope. The later ones start
 * from bytes, through is_document_of, read_document and read_document_leniently, so that parsing,
 * repeated keys and record reading take part too. They share one set of widget rules, which the
 * array-form test copies and alters, and a two-member record for the tests that read on past the
 * envelope.
 */
#include "json/document_envelope.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

// Accepts versions 1 to 3. With `lowest` at 1 instead of its default 0, a stated version 0 is
// refused, which the table below relies on. Fields not named here keep their defaults, so the
// version is required and the array form is off. Returned by value, so a test can change its own
// copy.
constexpr EnvelopeRules rules_for_widgets() {
    return {
        .format = "brennock.widget",
        .highest = 3,
        .lowest = 1,
        .other_kind = "This is not a widget.",
        .no_version = "This widget does not state its version.",
        .newer = "This widget is version {version}{writer}, newer than {highest}.",
    };
}

// Two tests further down declare a local `rules` of type DocumentRules, which hides this one
// inside them.
constexpr EnvelopeRules rules = rules_for_widgets();

// A wrong tag is told before anything about the version, and a version that is missing or of the
// wrong form gets the same sentence as one below the lowest.
TEST(DocumentEnvelope, ChecksKindAndVersionWithTheReadersSentences) {
    struct Case {
        const char* what;
        std::string_view text;
        std::string_view refusal;  // empty when the envelope is accepted
    };
    // 2.0, 2e0 and -0 have whole values but are refused for how they are written, since only a
    // number the parser keeps as unsigned states a version. The 18446744073709551615 row is the
    // largest uint64_t, so it must come through without wrapping. Its generator holds "{version}",
    // which has to stay as it is: the number is filled in first and the writer last, giving
    // "18446744073709551615 (Wendle {version} 2.1)".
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
        // An ASSERT leaves the whole test at once, so the dereference below is never reached
        // without a value; the rows after a failing one are then not run.
        ASSERT_TRUE(doc) << c.what;
        auto read = read_document_envelope(*doc, rules);
        if (c.refusal.empty()) {
            // The message is built only when the assertion fails, so error() is not asked of a
            // successful read.
            ASSERT_TRUE(read) << c.what << ": " << read.error();
            EXPECT_EQ(read->format, "brennock.widget") << c.what;
        } else {
            ASSERT_FALSE(read) << c.what;
            EXPECT_EQ(read.error(), c.refusal) << c.what;
        }
    }
}

// Kinds whose record reads from its array form give the envelope first there.
TEST(DocumentEnvelope, ReadsTheArrayFormWhereTheKindHasOne) {
    // Only the copy takes the array form; the shared rules stay without it and serve for the
    // counter-check in the loop.
    EnvelopeRules listed = rules_for_widgets();
    listed.array_form = true;
    struct Case {
        std::string_view text;
        std::string_view outcome;  // "version N", or the refusal
    };
    // Place decides in an array: the tag must come first and the version second, so [2,
    // "brennock.widget"] is another kind. With one element the version counts as absent, and with
    // none there is no tag to compare. The last row shows that an object is still read by its keys
    // when the array form is on.
    const Case cases[] = {
        {R"(["brennock.widget", 2, {"name": "W"}])", "version 2"},
        {R"(["brennock.widget", 4])", "This widget is version 4, newer than 3."},
        {R"(["brennock.widget", "2"])", "This widget does not state its version."},
        {R"(["brennock.widget"])", "This widget does not state its version."},
        {R"(["brennock.gadget", 2])", "This is not a widget."},
        {R"([2, "brennock.widget"])", "This is not a widget."},
        {"[]", "This is not a widget."},
        {R"({"format": "brennock.widget", "version": 2})", "version 2"},
    };
    for (const auto& c : cases) {
        auto doc = parse_json(c.text);
        ASSERT_TRUE(doc) << c.text;
        auto read = read_document_envelope(*doc, listed);
        EXPECT_EQ(read ? "version " + std::to_string(read->version) : read.error(), c.outcome) << c.text;
        // Without the array form, no array is a widget.
        if (doc->is_array()) EXPECT_EQ(read_document_envelope(*doc, rules).error(), "This is not a widget.") << c.text;
    }
}

// An accepted envelope hands on what the document said: version 2 is answered as 2, not raised to
// the highest version of 3, and the generator is kept though no sentence needs it.
TEST(DocumentEnvelope, AnswersTheVersionAndWriterRead) {
    auto doc = parse_json(R"({"format": "brennock.widget", "version": 2, "generator": "Ketterly 0.35.0"})");
    ASSERT_TRUE(doc);
    auto read = read_document_envelope(*doc, rules);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 2u);
    EXPECT_EQ(read->generator, "Ketterly 0.35.0");
}

// check_envelope takes the three fields as they are, with no JSON involved and no notion of a
// version left unstated. A record without one would arrive here as some number, such as 0, which
// is refused for being below the lowest of 1.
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
    // These rules set the highest version to UINT64_MAX and do not require one, so no number is
    // too new and a missing version reads as 0, the default lowest. Only the tag, the object form
    // and readable JSON are left to decide.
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

// A reader that looks into any JSON text refuses only what is no JSON.
TEST(DocumentEnvelope, AnyJsonTextIsReadWhateverItSaysOfItself) {
    // The byte-order mark and the 7 are separate literals because a hex escape takes in as many
    // hex digits as follow: written together, \xBF7 would be one escape. An opening brace is no
    // hex digit, so the mark in the test above needs no such split.
    const struct {
        std::string_view bytes;
        bool read;
    } cases[] = {
        {R"({"format": "brennock.gadget", "version": 99})", true},
        {R"({"name": "W"})", true},
        {R"(["brennock.widget", 1])", true},
        {"\xEF\xBB\xBF" "7", true},
        {R"({"name": "W")", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_document_of(c.bytes, any_json_text), c.read) << c.bytes;
}

// The record the last two tests read. It holds no envelope members, so the format and version are
// checked from the parsed document alone.
struct Gadget {
    std::string name;
    std::optional<std::string> note;
};

// Built on the first call and kept until the program ends, so the reference handed out stays
// valid.
const RecordShape<Gadget>& gadget_shape() {
    static const RecordShape<Gadget> shape{
        "Gadget", {required("name", &Gadget::name, text_kind), optional("note", &Gadget::note, text_kind)}};
    return shape;
}

// Kinds that skip keys of their own refuse only the repeats of members they read.
TEST(DocumentEnvelope, RepeatsRefusedOnlyWhereTheKindNamesThem) {
    // A non-empty `repeated_key` makes the parser note repeats at any depth, and `repeated_name`
    // then sorts them. The lambda captures nothing, which lets it convert to the plain function
    // pointer the field wants.
    static constexpr DocumentRules rules{
        .envelope = {.format = "brennock.widget", .highest = 3, .other_kind = "This is not a widget."},
        .not_json = "{fault}",
        .repeated_key = "This widget has {key} twice.",
        .repeated_name = [](std::string_view pointer) -> std::optional<std::string> {
            // Pointers start with a slash, so "/note" becomes "note" in the sentence. Answering
            // nullopt lets the repeat pass and the search go on to the next one.
            if (pointer == "/name" || pointer == "/note") return std::string(pointer.substr(1));
            return std::nullopt;
        },
    };
    struct Case {
        const char* text;
        std::string outcome;
    };
    // In the last row "/skipped" is let be and "/note" ends the search before "/name" is looked
    // at. Told in alphabetical order, name would come first, so the row also holds the repeats to
    // their order in the text.
    const Case cases[] = {
        {R"({"format":"brennock.widget","version":1,"name":"W","skipped":1,"skipped":2})", "read: W"},
        {R"({"format":"brennock.widget","version":1,"name":"V","name":"W"})", "This widget has name twice."},
        // The first repeat the kind names, past those it lets be.
        {R"({"format":"brennock.widget","version":1,"skipped":1,"skipped":2,"note":"a","note":"b","name":"W","name":"V"})",
         "This widget has note twice."},
    };
    for (const Case& c : cases) {
        // The repeats are checked before the record is read here, as `record_first` is off, so a
        // refused row never reaches the shape.
        auto read = read_document(c.text, rules, gadget_shape());
        EXPECT_EQ(read ? "read: " + read->name : read.error(), c.outcome) << c.text;
    }
}

// A lenient reading gives the record even of a document it refuses.
TEST(DocumentEnvelope, LenientReadingTellsWhatARefusedDocumentSays) {
    static constexpr DocumentRules rules{
        .envelope = rules_for_widgets(),
        .not_json = "This widget is not JSON: {fault}.",
    };
    struct Case {
        const char* text;
        std::string verdict;  // empty: accepted
        std::string name;
    };
    // The first row is accepted although its note is a number: the verdict covers the envelope and
    // repeats, while a member that does not fit goes into the notes. The array row leaves the name
    // empty. The text cut short is 28 characters long, so the fault is placed at its final comma.
    const Case cases[] = {
        {R"({"format":"brennock.widget","version":2,"name":"W","note":7})", "", "W"},
        {R"({"format":"brennock.widget","version":4,"name":"W"})", "This widget is version 4, newer than 3.", "W"},
        {R"({"format":"brennock.gadget","version":1,"name":"G"})", "This is not a widget.", "G"},
        {R"(["brennock.widget",1,"W"])", "This is not a widget.", ""},
        {R"({"format":"brennock.widget",)", "This widget is not JSON: it ends before its JSON does (line 1, column 28).",
         ""},
    };
    for (const Case& c : cases) {
        const auto read = read_document_leniently(c.text, rules, gadget_shape());
        EXPECT_EQ(read.verdict ? std::string() : read.verdict.error(), c.verdict) << c.text;
        EXPECT_EQ(read.record.name, c.name) << c.text;
        // Ties the notes to the record: a name counts as read exactly in the rows that expect one,
        // so an empty name means none was read.
        EXPECT_EQ(read.notes.was_read("/name"), !c.name.empty()) << c.text;
        // Holds for the whole table, as the only row with a note gives 7, which is not text.
        EXPECT_EQ(read.record.note, std::nullopt) << c.text;
    }
    // Reads the first row again to see where its misfit went: the refused member is listed by its
    // JSON pointer, and the name that did fit is not.
    const auto note = read_document_leniently(cases[0].text, rules, gadget_shape());
    EXPECT_EQ(note.notes.refused, std::vector<std::string>{"/note"});
}

}  // namespace
}  // namespace ketterly
