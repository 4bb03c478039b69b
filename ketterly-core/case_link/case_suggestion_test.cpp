/*
 * Checks how the text of a case suggestion becomes a suggestion, a refusal sentence or a quiet
 * pass-over. Most tests start from one complete document and change a single spot: document_with
 * edits it as parsed JSON, while document_repeating splices raw text so that a key can stand
 * twice. The result goes through outcome, which flattens it to one comparable line, or
 * suggestion_of, which hands back the record itself. The remaining tests call the JSON parser, the
 * motor reader and the two id checks directly. Expected sentences are compared whole, so rewording
 * one in the reader means changing it here too.
 */
#include "case_link/case_suggestion.hpp"

#include <gtest/gtest.h>

#include "case_link/case_id.hpp"
#include "json/parse.hpp"

namespace ketterly {
namespace {

// The prefix "wcc_" and 24 lowercase hex digits, 28 bytes in all. The raw JSON texts below spell
// the same id out by hand, so a change here has to be made there as well.
constexpr const char* case_id = "wcc_0123456789abcdef01234567";

// The first value carries optional members and the unknown key "margin"; the second has just key,
// value and unit, so both forms are read in one pass. "note", "margin" and "tool" are there as
// keys the reader does not know. Spacing matters: document_repeating searches this text for
// anchors such as `"case": {`, and reformatting it would make those searches miss.
const char* const full_document = R"({
  "format": "brennock.case-suggestion",
  "version": 1,
  "id": "wnd_2026-12-16_a",
  "case": {"id": "wcc_0123456789abcdef01234567", "name": "Tube 98", "revision": 4},
  "motor": {"id": "ktd_abc", "revision": 12, "note": "skipped"},
  "values": [
    {"key": "grain_od", "value": 0.0915, "unit": "m", "provenance": "computed", "basis": "liner 1.5 mm",
     "margin": {"kind": "wall"}},
    {"key": "max_pressure", "value": 6500000, "unit": "Pa"}
  ],
  "reason": "The liner takes 1.5 mm of the bore.",
  "created_utc": "2026-12-16T10:00:00Z",
  "tool": "Wendle 3.2"
})";

// The full document with one top-level member replaced by `json` (JSON text),
// or removed when `json` is null.
std::string document_with(const char* key, const char* json) {
    // The document is parsed afresh on every call, so one row's edit cannot leak into the next.
    Json doc = *parse_json(full_document);
    if (json == nullptr)
        doc.erase(key);
    else
        doc[key] = *parse_json(json);
    // The reader gets the serialised form of the edited document, so number spelling and member
    // order may differ from the text in a test row.
    return doc.dump();
}

// What reading the text gave, as one line: the refusal's sentence, or a tag.
std::string outcome(std::string_view text) {
    auto read = read_case_suggestion_file(text);
    // A refusal sentence cannot be mistaken for one of the two tags below, since none of the
    // reader's sentences equals them.
    if (auto* refusal = std::get_if<SuggestionRefusal>(&read)) return refusal->message;
    if (std::holds_alternative<NotCaseSuggestion>(read)) return "not a case suggestion";
    return "suggestion";
}

// Gives the suggestion read from the text. On any other outcome it records a failure and returns
// an empty Suggestion, so the caller carries on and its own comparisons may fail too. An ASSERT
// macro would not compile here, because it returns without a value.
Suggestion suggestion_of(std::string_view text) {
    auto read = read_case_suggestion_file(text);
    EXPECT_TRUE(std::holds_alternative<Suggestion>(read)) << outcome(text);
    auto* s = std::get_if<Suggestion>(&read);
    return s ? *s : Suggestion{};
}

TEST(CaseSuggestion, FullDocumentReadsEveryMemberAndSkipsTheRest) {
    const Suggestion s = suggestion_of(full_document);
    EXPECT_EQ(s.id, "wnd_2026-12-16_a");
    // CaseRef is filled in the order id, revision, name, which is not the order of the JSON
    // members.
    EXPECT_EQ(s.case_ref, (CaseRef{case_id, 4, "Tube 98"}));
    EXPECT_EQ(s.motor, (MotorRef{"ktd_abc", 12u}));
    // Must stop the test on a mismatch, because the lines below index both elements.
    ASSERT_EQ(s.values.size(), 2u);
    EXPECT_EQ(s.values[0].key, "grain_od");
    EXPECT_EQ(s.values[0].value, 0.0915);
    EXPECT_EQ(s.values[0].provenance, "computed");
    // Unknown keys of a value are kept with it, whereas the unknown "note" and "tool" leave no
    // trace in the record. Known keys such as "basis" must not turn up here.
    EXPECT_EQ(s.values[0].extra, *parse_json(R"({"margin":{"kind":"wall"}})"));
    EXPECT_EQ(s.values[1].key, "max_pressure");
    // Written as an integer in the document, yet read as a floating-point value.
    EXPECT_EQ(s.values[1].value, 6.5e6);
    // An absent basis stays distinguishable from an empty one, unlike an absent reason, which
    // becomes "".
    EXPECT_EQ(s.values[1].basis, std::nullopt);
    EXPECT_EQ(s.reason, "The liner takes 1.5 mm of the bore.");
    EXPECT_EQ(s.created_utc, "2026-12-16T10:00:00Z");
}

// The marks are the three bytes EF BB BF of UTF-8. Two in a row are skipped as well as one, so
// stripping just a single mark would fail the first check.
TEST(CaseSuggestion, LeadingByteOrderMarksAreSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(suggestion_of(bom + bom + full_document), suggestion_of(full_document));
    EXPECT_EQ(suggestion_of(bom + full_document), suggestion_of(full_document));
}

// An absent member and a null one are not interchangeable: "motor" and its "revision" accept both,
// but a null "reason" is refused, as UnreadableRecordsNameTheMemberAtFault shows. The revision
// rows cover both ends of the u32 range, 0 for the case and 4294967295 for the motor.
TEST(CaseSuggestion, AbsentAndNullMembersTakeTheirDefaults) {
    struct Case {
        const char* key;
        const char* json;  // null: the member is left out
        void (*check)(const Suggestion&);
    };
    const Case cases[] = {
        {"reason", nullptr, [](const Suggestion& s) { EXPECT_EQ(s.reason, ""); }},
        {"created_utc", nullptr, [](const Suggestion& s) { EXPECT_EQ(s.created_utc, ""); }},
        {"motor", nullptr, [](const Suggestion& s) { EXPECT_EQ(s.motor, std::nullopt); }},
        {"motor", "null", [](const Suggestion& s) { EXPECT_EQ(s.motor, std::nullopt); }},
        {"motor", R"({"id":"ktd_x","revision":null})",
         [](const Suggestion& s) { EXPECT_EQ(s.motor, (MotorRef{"ktd_x", std::nullopt})); }},
        {"motor", R"({"id":"ktd_x"})",
         [](const Suggestion& s) { EXPECT_EQ(s.motor, (MotorRef{"ktd_x", std::nullopt})); }},
        {"motor", R"({"id":"ktd_x","revision":4294967295})",
         [](const Suggestion& s) { EXPECT_EQ(s.motor, (MotorRef{"ktd_x", 4294967295u})); }},
        {"values", "[]", [](const Suggestion& s) { EXPECT_TRUE(s.values.empty()); }},
        {"case", R"({"id":"wcc_0123456789abcdef01234567","revision":0})",
         [](const Suggestion& s) { EXPECT_EQ(s.case_ref, (CaseRef{case_id, 0, ""})); }},
    };
    for (const auto& c : cases) {
        // Puts the row into any failure message, since the expectations fail inside shared lambdas
        // and suggestion_of, whose lines do not tell which row was running.
        SCOPED_TRACE(std::string(c.key) + " = " + (c.json ? c.json : "(absent)"));
        c.check(suggestion_of(document_with(c.key, c.json)));
    }
}

// The reader turns an empty error into NotCaseSuggestion, so these texts yield no sentence to
// show. The tag must be a string member of an object and match exactly: a different letter case, a
// trailing space or an array around it makes the document something else. Without a matching tag,
// a valid version or id counts for nothing.
TEST(CaseSuggestion, TextThatIsNoCaseSuggestion) {
    const char* const texts[] = {
        "",
        "not json",
        "[1,2]",
        R"("brennock.case-suggestion")",
        R"({"version":1,"id":"wnd_a"})",
        R"({"format":"brennock.propellant","version":1})",
        R"({"format":"Brennock.Case-Suggestion","version":1})",
        R"({"format":"brennock.case-suggestion ","version":1})",
        R"({"format":["brennock.case-suggestion"],"version":1})",
        R"({"format":null,"version":1})",
        // a byte-order mark after white space is no longer a leading one
        " \xEF\xBB\xBF{\"format\":\"brennock.case-suggestion\",\"version\":1}",
    };
    for (const char* text : texts) EXPECT_EQ(outcome(text), "not a case suggestion") << text;
}

// The version has to be a JSON integer: 1.0 and "1" are refused although they look like version 1.
// Integers below 1 count as unknown, and those above 1 as newer. The last row is the largest
// unsigned 64-bit number, which must appear in the sentence with every digit intact.
TEST(CaseSuggestion, VersionsThisProgramDoesNotRead) {
    const std::string unknown = "It is a case suggestion with no version Ketterly knows.";
    struct Case {
        const char* json;  // null: no version
        std::string message;
    };
    const Case cases[] = {
        {nullptr, unknown},
        {"1.0", unknown},
        {"1e0", unknown},
        {R"("1")", unknown},
        {"-1", unknown},
        {"0", unknown},
        {"null", unknown},
        {"true", unknown},
        {"7", "It is a case suggestion from a newer Wendle (version 7). Update Ketterly to read it."},
        {"18446744073709551615",
         "It is a case suggestion from a newer Wendle (version 18446744073709551615). Update Ketterly to read it."},
    };
    for (const auto& c : cases) {
        const std::string text = document_with("version", c.json);
        EXPECT_EQ(outcome(text), c.message) << text;
    }
}

// Both documents lack id, case and values. Were the record read first, the answer would be a
// missing field instead of the advice to update.
TEST(CaseSuggestion, VersionIsCheckedBeforeTheRecord) {
    EXPECT_EQ(outcome(R"({"format":"brennock.case-suggestion","version":2})"),
              "It is a case suggestion from a newer Wendle (version 2). Update Ketterly to read it.");
    EXPECT_EQ(outcome(R"({"format":"brennock.case-suggestion"})"),
              "It is a case suggestion with no version Ketterly knows.");
}

// Each row's fault text lands in the {fault} slot of the reader's sentence. "invalid type" means
// the wrong kind of JSON value, such as 3.5 for a revision; "invalid value" means an integer
// outside u32, such as -1 or 4294967296, one above the maximum.
TEST(CaseSuggestion, UnreadableRecordsNameTheMemberAtFault) {
    struct Case {
        const char* key;
        const char* json;  // null: the member is left out
        const char* error;
    };
    const Case cases[] = {
        {"reason", "null", "invalid type: null, expected a string"},
        {"created_utc", "null", "invalid type: null, expected a string"},
        {"created_utc", "20261216", "invalid type: integer `20261216`, expected a string"},
        {"id", nullptr, "missing field `id`"},
        {"case", nullptr, "missing field `case`"},
        {"values", nullptr, "missing field `values`"},
        {"id", "null", "invalid type: null, expected a string"},
        {"case", "null", "invalid type: null, expected struct CaseRef"},
        {"case", R"({"id":"wcc_0123456789abcdef01234567","name":"T"})", "missing field `revision`"},
        {"case", R"({"id":"wcc_0123456789abcdef01234567","revision":-2})",
         "invalid value: integer `-2`, expected u32"},
        {"motor", R"({"id":"ktd_x","revision":3.5})", "invalid type: floating point `3.5`, expected u32"},
        {"motor", R"({"id":"ktd_x","revision":-1})", "invalid value: integer `-1`, expected u32"},
        {"motor", R"({"id":"ktd_x","revision":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {"motor", R"({"revision":3})", "missing field `id`"},
        {"motor", R"("ktd_x")", "invalid type: string \"ktd_x\", expected struct MotorRef"},
        {"values", "null", "invalid type: null, expected a sequence"},
        {"values", R"({"key":"grain_od","value":0.1,"unit":"m"})", "invalid type: map, expected a sequence"},
        // one faulty value refuses the whole suggestion
        {"values", R"([{"key":"grain_od","value":0.1,"unit":"m"},{"key":"grain_length","value":"1","unit":"m"}])",
         "invalid type: string \"1\", expected f64"},
        {"values", R"([{"key":"grain_od","value":0.1}])", "missing field `unit`"},
    };
    for (const auto& c : cases) {
        const std::string text = document_with(c.key, c.json);
        EXPECT_EQ(outcome(text), "It is a case suggestion Ketterly cannot read (" + std::string(c.error) + ").")
            << text;
    }
}

// The full document with `extra` (JSON members) spliced in right after the
// opening brace of the object at `anchor`, so that a key can be given twice.
std::string document_repeating(const std::string& anchor, const std::string& extra) {
    // Works on text because a parsed object would hold just one value per key.
    std::string text = full_document;
    // The first match counts, so the anchor "{" means the outermost object.
    const size_t at = text.find(anchor);
    EXPECT_NE(at, std::string::npos) << anchor;
    // The added comma relies on a member following the anchor. With `"case": {` and `"revision":3`
    // the object becomes `{"revision":3,"id":...,"revision":4}`, so the document's own member is
    // the repeat.
    return text.insert(at + anchor.size(), extra + ",");
}

// Whether a repeat is refused depends on where it lies. A second unit in the second value has the
// pointer /values/1/unit, which repeated_member resolves to a declared key. /motor/note and
// /values/1/margin name undeclared keys, and /values/0/margin/kind lies deeper than any level it
// looks at, so those documents are still read.
TEST(CaseSuggestion, MemberGivenTwice) {
    struct Case {
        const char* anchor;  // the text that opens the object
        const char* extra;   // members put before its own
        std::string outcome;
    };
    const auto twice = [](const char* key) {
        return "It is a case suggestion Ketterly cannot read (duplicate field `" + std::string(key) + "`).";
    };
    const Case cases[] = {
        {"{", R"("id":"wnd_other")", twice("id")},
        {"{", R"("reason":"first")", twice("reason")},
        {"{", R"("values":[])", twice("values")},
        {R"("case": {)", R"("revision":3)", twice("revision")},
        {R"("motor": {)", R"("id":"ktd_other")", twice("id")},
        {R"({"key": "max_pressure", )", R"("unit":"bar")", twice("unit")},
        // the envelope's version, though the record does not read it
        {"{", R"("version":1)", twice("version")},
        // keys the reader skips or keeps may repeat
        {"{", R"("tool":"Wendle 3.1")", "suggestion"},
        {R"("motor": {)", R"("note":"a")", "suggestion"},
        {R"("margin": {)", R"("kind":"liner")", "suggestion"},
        {R"({"key": "max_pressure", )", R"("margin":1,"margin":2)", "suggestion"},
    };
    for (const auto& c : cases) {
        const std::string text = document_repeating(c.anchor, c.extra);
        EXPECT_EQ(outcome(text), c.outcome) << text;
    }
}

// Pins the pointer form that repeated_member takes apart: list positions are plain digits, and
// within a key "/" becomes ~1 and "~" becomes ~0, turning "x/y~" into x~1y~0. The order is checked
// too: a repeated "a" is noted after the repeats inside its value.
TEST(CaseSuggestion, ParserNotesRepeatedKeysWhereTheyAre) {
    std::vector<std::string> repeated;
    auto v = parse_json(R"({"a":1,"l":[{"k":1},{"k":2,"k":3}],"a":{"x/y~":1,"x/y~":2},"b":[]})", repeated);
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["l"][1]["k"], 3);  // the last value still counts
    EXPECT_EQ(repeated, (std::vector<std::string>{"/l/1/k", "/a/x~1y~0", "/a"}));
}

// These records map without fault, so just the form checks that follow can refuse them. The bare
// prefix "wnd_" passes, while a case id with uppercase hex digits does not.
TEST(CaseSuggestion, IdsOfTheWrongForm) {
    const std::string bad_id = "Its id is not a case suggestion id.";
    const std::string bad_case = "It names no valid case.";
    struct Case {
        const char* key;
        const char* json;
        std::string message;
    };
    const Case cases[] = {
        {"id", R"("wnd_")", "suggestion"},
        {"id", R"("WND_a")", bad_id},
        {"id", R"("wnd a")", bad_id},
        {"id", R"("")", bad_id},
        {"case", R"({"id":"wcc_0123456789ABCDEF01234567","revision":1})", bad_case},
        {"case", R"({"id":"wcc_1","revision":1})", bad_case},
    };
    for (const auto& c : cases) {
        const std::string text = document_with(c.key, c.json);
        EXPECT_EQ(outcome(text), c.message) << text;
    }
    // A record the mapper refuses is reported as such, whatever its ids.
    EXPECT_EQ(outcome(R"({"format":"brennock.case-suggestion","version":1,"id":"x","case":{"id":"y","revision":1}})"),
              "It is a case suggestion Ketterly cannot read (missing field `values`).");
}

TEST(CaseSuggestion, ReadMotorRefGivesNoneForNull) {
    auto none = read_motor_ref(Json(nullptr));
    // Tests that the read succeeded; whether a motor was found is a separate question, answered by
    // the optional inside.
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::nullopt);
    auto some = read_motor_ref(*parse_json(R"({"revision":2,"id":"ktd_q","other":[1]})"));
    ASSERT_TRUE(some);
    EXPECT_EQ(*some, (MotorRef{"ktd_q", 2u}));
}

// A case id is exactly 28 bytes with lowercase hex digits after its prefix. A suggestion id may
// have nothing after "wnd_" and runs to at most 100 bytes, with letters, digits, "-" and "_"
// accepted; a dot or a non-ASCII letter is refused.
TEST(CaseIds, RecognisedByFormAlone) {
    struct Case {
        std::string text;
        // Hides the constant case_id inside this struct only; the first table row below still
        // means the constant.
        bool case_id;
        bool suggestion_id;
    };
    const Case cases[] = {
        {case_id, true, false},
        {"wcc_0123456789abcdef0123456", false, false},    // 27 bytes
        {"wcc_0123456789abcdef012345678", false, false},  // 29 bytes
        {"wcc_0123456789abcdeg01234567", false, false},   // g is no hex digit
        {"wcd_0123456789abcdef01234567", false, false},
        {"wnd_", false, true},
        {"wnd_Az09-_", false, true},
        {std::string("wnd_").append(96, 'a'), false, true},   // 100 bytes
        {std::string("wnd_").append(97, 'a'), false, false},  // 101 bytes
        {"wnd_a.b", false, false},
        {"wnd_\xC3\xA9", false, false},
        {"wnd", false, false},
    };
    // Both checks run on every row, so an id of one kind is also shown to fail as the other.
    for (const auto& c : cases) {
        EXPECT_EQ(is_case_id(c.text), c.case_id) << c.text;
        EXPECT_EQ(is_suggestion_id(c.text), c.suggestion_id) << c.text;
    }
}

}  // namespace
}  // namespace ketterly
