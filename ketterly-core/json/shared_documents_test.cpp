// Every kind of document the family's programs hand to Ketterly is read the
// same way: a leading byte-order mark is skipped, a repeated member keeps its
// last value, and another kind or a newer version is refused in the kind's own
// words (or passed over, for the readers that only look).
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "ballistics/test_motors.hpp"
#include "case_link/case_design.hpp"
#include "case_link/case_loads.hpp"
#include "case_link/case_request.hpp"
#include "case_link/case_suggestion.hpp"
#include "case_link/waiting_request.hpp"
#include "design/design_file.hpp"
#include "firings/firing_fixture_test_support.hpp"
#include "firings/firing_selection.hpp"
#include "firings/firings_listing.hpp"
#include "firings/test_record.hpp"
#include "flight_export/flight_motor_check.hpp"
#include "flight_export/flight_motor_document.hpp"
#include "flight_export/written_flight_motor.hpp"
#include "json/document_envelope.hpp"
#include "json/parse.hpp"
#include "propellant/propellant_document.hpp"
#include "propellant_link/reply.hpp"
#include "propellant_link/reply_listing.hpp"
#include "reference/hardware.hpp"
#include "reference/test_plan.hpp"
#include "research/research_file.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDesign = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";

// What a reader made of a text: "read: <what it read>", or its refusal, or
// "none" for a reader that answers nothing.
using Reader = std::function<std::string(std::string_view)>;

std::string as_test_record(std::string_view t) {
    auto record = read_test_record_text(t);
    return record ? "read: " + record->test_id : std::string("none");
}

std::string as_waiting_request(std::string_view t) {
    auto request = read_waiting_request(t, "wnq_file.json", kDesign);
    return request ? "read: " + request->id : std::string("none");
}

std::string as_sent_flight_motor(std::string_view t) {
    auto sent = read_flight_motor_state(t);
    return sent ? "read: " + sent->generator.value_or("?") : std::string("none");
}

struct Kind {
    const char* name;
    Reader read;
    std::string good;       // a document of the kind; `{KEY}` stands where a member is given twice
    std::string read_good;  // what it reads as, with the repeated member's last value
    std::string other;      // the reading of another kind of document
    std::string newer;      // the reading of version 9
};

std::string with(std::string_view text, std::string_view key, std::string_view value) {
    return filled_in(text, key, value);
}

TEST(SharedDocuments, EveryKindReadsOneWay) {
    const Kind kinds[] = {
        {"test plan",
         [](std::string_view t) {
             auto plan = read_test_plan_file("plan.json", t);
             return plan ? "read: " + plan->campaign_id : plan.error();
         },
         R"({"format":"brennock.eb-test-plan","version":1{KEY}})",
         // The envelope holds: the plan's own members are then asked for.
         "plan.json could not be read (missing field `design_id`)",
         "plan.json is not a Ketterly test plan",
         "plan.json was written by a newer Ketterly (test plan version 9); update Ketterly"},
        {"Tamsel test record", as_test_record,
         R"({"schema":"brennock.erosive","schema_version":1,"test_id":"T-1"{KEY}})", "read: T-2", "none",
         // A newer record is still found; its finder says it is newer.
         "read: T-2"},
        {"Ombrant reply (why it is not listed)", [](std::string_view t) { return unreadable_reply_reason(t); },
         R"({"format":"brennock.inbox-reply","version":1{KEY}})",
         "It does not have the parts a reply needs (the suggestion id and the propellant).",
         "It is not an Ombrant reply.",
         "It is version 9 of the reply format, from a newer Ombrant. Update Ketterly to read it."},
        {"waiting case request", as_waiting_request,
         R"({"format":"brennock.case-request","version":1,"motor":{"id":")" + std::string(kDesign) + R"("}{KEY}})",
         "read: T-2", "none", "read: T-2"},
        {"flight motor, as checked before writing",
         [](std::string_view t) {
             auto doc = parse_json(t);
             if (!doc) return doc.error();
             auto problem = check_flight_motor(*doc);
             return problem ? *problem : std::string("read");
         },
         R"({"format":"brennock.flight-motor","version":1{KEY}})",
         // The header holds: the next rule is the generator's.
         "it has no generator", "it is not a Brennock flight motor", "its format version is one Skarrow does not read"},
        {"flight motor, as sent", as_sent_flight_motor,
         R"({"format":"brennock.flight-motor","version":1{KEY}})", "read: ?", "none", "read: ?"},
    };
    const std::string mark = "\xEF\xBB\xBF";
    for (const Kind& kind : kinds) {
        // A member given twice: `id`, `test_id` or `generator`, whichever the reader shows.
        const std::string twice =
            kind.good.find("test_id") != std::string::npos ? R"(,"test_id":"T-2")"
            : kind.good.find("case-request") != std::string::npos ? R"(,"id":"T-1","id":"T-2")"
                                                                  : "";
        const std::string good = with(kind.good, "{KEY}", twice);
        const std::string read_good = kind.read(good);
        EXPECT_EQ(read_good, kind.read_good) << kind.name;
        EXPECT_EQ(kind.read(mark + good), read_good) << kind.name << " after a byte-order mark";
        EXPECT_EQ(kind.read(mark + mark + good), read_good) << kind.name << " after two byte-order marks";

        std::string other = good;
        for (const char* tag : {"brennock.eb-test-plan", "brennock.erosive", "brennock.inbox-reply",
                                "brennock.case-request", "brennock.flight-motor"})
            if (const size_t at = other.find(tag); at != std::string::npos)
                other.replace(at, std::string_view(tag).size(), "brennock.other");
        EXPECT_EQ(kind.read(other), kind.other) << kind.name << " of another kind";

        std::string newer = good;
        const size_t version = newer.find("version\":1");
        ASSERT_NE(version, std::string::npos) << kind.name;
        newer.replace(version, 10, "version\":9");
        EXPECT_EQ(kind.read(newer), kind.newer) << kind.name << " of a newer version";
    }
}

// The reader's own parts: text that is no JSON, a member its kind refuses to
// see twice, a record that does not read.
struct Widget {
    std::string format;
    uint32_t version = 0;
    std::string name;
};

const RecordShape<Widget>& widget_shape() {
    static const RecordShape<Widget> shape{"Widget",
                                           {required("format", &Widget::format, text_kind),
                                            required("version", &Widget::version, u32_kind),
                                            required("name", &Widget::name, text_kind)}};
    return shape;
}

struct WidgetCase {
    const char* what;
    std::string text;
    std::string outcome;  // "read: <name>" or the refusal
};

void expect_widget_readings(const DocumentRules& rules, std::initializer_list<WidgetCase> cases) {
    for (const WidgetCase& c : cases) {
        auto read = read_document(c.text, rules, widget_shape());
        EXPECT_EQ(read ? "read: " + read->name : read.error(), c.outcome) << c.what;
    }
}

TEST(SharedDocuments, ReadDocumentTellsEachFaultInItsReadersWords) {
    static constexpr DocumentRules rules{
        .envelope = {.format = "brennock.widget",
                     .highest = 2,
                     .lowest = 1,
                     .other_kind = "This is not a widget.",
                     .no_version = "This widget has no version.",
                     .newer = "This widget is version {version}."},
        .not_json = "This widget is not JSON: {fault}.",
        .repeated_key = "This widget has {key} twice.",
        .unreadable = "This widget cannot be read: {fault}.",
    };
    expect_widget_readings(rules, {
        {"a widget", R"({"format":"brennock.widget","version":1,"name":"W"})", "read: W"},
        {"after a byte-order mark", "\xEF\xBB\xBF" R"({"format":"brennock.widget","version":2,"name":"W"})", "read: W"},
        {"no JSON", R"({"format":"brennock.widget",)",
         "This widget is not JSON: it ends before its JSON does (line 1, column 28)."},
        {"another kind", R"({"format":"brennock.gadget","version":1,"name":"W"})", "This is not a widget."},
        {"no version", R"({"format":"brennock.widget","name":"W"})", "This widget has no version."},
        {"newer", R"({"format":"brennock.widget","version":3,"name":"W"})", "This widget is version 3."},
        {"a member twice", R"({"format":"brennock.widget","version":1,"name":"W","name":"V"})",
         "This widget has /name twice."},
        // The kind is told before a repeat, so that a stranger is named as one.
        {"a stranger with a member twice", R"({"format":"brennock.gadget","name":"W","name":"V"})",
         "This is not a widget."},
        {"a record fault", R"({"format":"brennock.widget","version":1})",
         "This widget cannot be read: missing field `name`."},
    });
}

// A kind whose record holds its envelope reads the record first, and a kind
// that points at its faults in the text is handed the record's fault and every
// repeat together.
TEST(SharedDocuments, RecordFirstKindsTellTheRecordsFaultFirst) {
    static constexpr DocumentRules rules{
        .envelope = {.format = "brennock.widget",
                     .highest = 2,
                     .other_kind = "This is not a widget.",
                     .newer = "This widget is version {version}.",
                     .version_required = false,
                     .array_form = true},
        .not_json = "This widget is not JSON: {fault}.",
        .unreadable = "This widget cannot be read: {fault}.",
        .record_first = true,
        // What it is handed, so that the case shows it.
        .placed_fault = [](std::string_view text, const Json& doc, const std::vector<std::string>& repeated,
                           const std::string& record_fault) {
            std::string out = "<" + record_fault + ">";
            for (const std::string& pointer : repeated) out += " " + pointer;
            return out + " in " + std::to_string(text.size()) + " bytes of a " + (doc.is_array() ? "list" : "map");
        },
    };
    expect_widget_readings(rules, {
        {"a widget", R"({"format":"brennock.widget","version":1,"name":"W"})", "read: W"},
        {"in its array form", R"(["brennock.widget",2,"W"])", "read: W"},
        {"another kind", R"({"format":"brennock.gadget","version":1,"name":"W"})", "This is not a widget."},
        {"another kind in the array form", R"(["brennock.gadget",1,"W"])", "This is not a widget."},
        {"newer", R"(["brennock.widget",3,"W"])", "This widget is version 3."},
        {"another kind that does not read", R"({"format":"brennock.gadget","version":1})",
         "This widget cannot be read: <missing field `name`> in 40 bytes of a map."},
        {"a repeat in a record that reads", R"({"format":"brennock.widget","version":1,"name":"W","name":"V"})",
         "This widget cannot be read: <> /name in 62 bytes of a map."},
        {"a repeat in another kind that does not read", R"({"format":"brennock.gadget","version":1,"version":1})",
         "This widget cannot be read: <missing field `name`> /version in 52 bytes of a map."},
    });
}

// A version given twice leaves the document's version unknown, and a format
// given twice its kind: every kind read through the envelope refuses it as
// damaged, whichever value stands last, in the words it has for a damaged
// document, and never as a newer one or as one of its kind. The readers that
// only look pass over it without a word.
struct VersionGivenTwice : test_support::FiringTree {
    // A firing of a round motor, made with batch bkb_0001: what it says of the batch file.
    std::string batch_caution(std::string_view text) {
        write("Batches/bkb_0001.json", std::string(text));
        const fs::path folder = firing(
            "a", test_support::record_text(
                     "a", R"("formulation":{"name":"KNSB","id":"bkp_0123456789abcdef01234567"},"batch":"bkb_0001")"));
        LoadedTrace trace;
        trace.id = "a";
        trace.record_id = "a";
        trace.path = (folder / "samples.csv").string();
        Motor design = test_motors::bates_motor(1);
        design.propellant.name = "KNSB";
        design.propellant.density = 1800.0;
        design.propellant.id = "bkp_0123456789abcdef01234567";
        ModelInputs inputs;
        inputs.rho_p = 1800.0;
        auto selection = select_firings(design, {trace}, inputs, root,
                                        [&](const std::vector<LoadedTrace>& firings, std::vector<std::string>&) {
                                            return Result<std::vector<Motor>>(std::vector<Motor>(firings.size(), design));
                                        });
        if (!selection) return "refused: " + selection.error();
        for (const std::string& caution : selection->cautions)
            if (caution.starts_with("Batch bkb_0001")) return caution;
        return std::string("nothing said of the batch");
    }
    std::string batches() const { return (root / "Batches" / "bkb_0001.json").string(); }

    // What the campaign listing says of one campaign status document.
    std::string campaign_listing(std::string_view text) {
        write("Campaigns/c.json", std::string(text));
        const FiringsListing listing = list_firings(root);
        return listing.unreadable.empty() ? "read: " + std::to_string(listing.campaigns.size())
                                          : listing.unreadable.front();
    }
    std::string campaigns() const { return (root / "Campaigns" / "c.json").string(); }

    // What the firings listing says of a firing whose test record is `text`.
    std::string firing_listing(std::string_view text) {
        firing("r", std::string(text));
        const FiringsListing listing = list_firings(root);
        fs::remove_all(root / "Firings");
        return listing.unreadable.empty() ? "read: " + std::to_string(listing.loose.size()) : listing.unreadable.front();
    }
    std::string record_file() const { return (root / "Firings" / "r" / "samples.evidence.json").string(); }

    // What Ketterly's reply listing says of a file in its inbox.
    std::string reply_listing(std::string_view text) {
        write("Inbox/Ketterly/wendle.json", std::string(text));
        const ReplyListing listing = list_replies(root / "Inbox" / "Ketterly", root / "Inbox" / "Ombrant");
        return listing.unreadable.empty() ? "passed over" : listing.unreadable.front().reason;
    }
};

TEST_F(VersionGivenTwice, IsADamagedDocumentInEitherOrder) {
    const auto outcome = [](const auto& read) { return read ? std::string("read") : read.error(); };
    struct Kind {
        const char* name;
        Reader read;
        std::string text;     // "{V}" stands where the version is given
        std::string twice;    // the reading with the version given twice, in either order
        std::string newer;    // the reading of version 9 alone
        const char* key = "version";
        const char* format_key = "format";
        // The reading with the format given twice, another kind's first: when
        // empty, `twice` with the format's key named for the version's.
        std::string format_twice = {};
    };
    const Kind kinds[] = {
        {"design file", [&](std::string_view t) { return outcome(read_design_file(t)); },
         R"({"format":"brennock.ketterly.design",{V}})",
         "This design file is damaged or was changed by hand: duplicate field `version`.",
         "This design was saved by a newer Ketterly (design format version 9); update Ketterly to open it."},
        {"propellant file", [&](std::string_view t) { return outcome(parse_propellant_document(t)); },
         R"({"format":"brennock.propellant",{V},"generator":"Ombrant 2.0"})",
         "This propellant file could not be read: duplicate field `version`.",
         "This propellant file is version 9 (Ombrant 2.0), a newer version than this Ketterly reads (up to 3). "
         "Update Ketterly to open it."},
        // Its refusals point at the fault: the second of the two, at the same place in either order.
        {"research result", [&](std::string_view t) { return outcome(read_result_file(t)); },
         R"({"format":"brennock.research-result",{V},"result":{"label":"Bench A","kind":"measured",)"
         R"("propellant":{"revision":3,"name":"P-1"},"thrust":[[0,10.5]]}})",
         "This is not a Ketterly research result: it has \"version\" twice (line 1, column 58)",
         "This research result is from a newer version; update Ketterly to open it.", "version", "format",
         "This is not a Ketterly research result: it has \"format\" twice (line 1, column 35)"},
        {"Tamsel test record", as_test_record,
         R"({"schema":"brennock.erosive",{V},"test_id":"T-1"})", "none", "read: T-1", "schema_version", "schema"},
        {"Tamsel test record, in the firings listing", [this](std::string_view t) { return firing_listing(t); },
         R"({"schema":"brennock.erosive",{V},"test_id":"T-1"})",
         record_file() + ": it is damaged: duplicate field `schema_version`. Ketterly cannot tell whether it is this "
                         "firing's test record; put the record itself, as Tamsel wrote it, in the firing folder.",
         (root / "Firings" / "r").string() +
             ": it was written by a newer Tamsel (test record version 9; this Ketterly reads up to 2). Update "
             "Ketterly.",
         "schema_version", "schema"},
        {"campaign status", [this](std::string_view t) { return campaign_listing(t); },
         R"({"format":"brennock.eb-campaign-status",{V},"campaigns":[]})",
         campaigns() + ": it is damaged: duplicate field `version`.",
         campaigns() + ": it was written by a newer Tamsel (campaign status version 9; this Ketterly reads version "
                       "1). Update Ketterly."},
        {"batch", [this](std::string_view t) { return batch_caution(t); },
         R"({"format":"brennock.batch",{V},"id":"bkb_0001","measured":{"rho_p":{"value":1750}}})",
         "Batch bkb_0001 could not be read, so the recipe's density, 1800 kg/m3, was used: " + batches() +
             " is damaged: duplicate field `version`.",
         "Batch bkb_0001 could not be read, so the recipe's density, 1800 kg/m3, was used: " + batches() +
             " was written by a newer Ombrant (batch format version 9; this Ketterly reads version 1). Update "
             "Ketterly."},
        {"test plan", [&](std::string_view t) { return outcome(read_test_plan_file("plan.json", t)); },
         R"({"format":"brennock.eb-test-plan",{V}})", "plan.json could not be read (duplicate field `version`)",
         "plan.json was written by a newer Ketterly (test plan version 9); update Ketterly"},
        {"hardware profile",
         [](std::string_view t) { return hardware_from_document(t).unused_because.value_or("in use"); },
         R"({"format":"brennock.ketterly.reference-hardware",{V}})",
         "its profile could not be read (duplicate field `version`)",
         "it was written by a newer Ketterly (hardware profile version 9); update Ketterly to use it"},
        {"hardware profile, as looked at for its version",
         [](std::string_view t) {
             const auto version = newer_hardware_document_version(t);
             return version ? "newer: " + std::to_string(*version) : std::string("none");
         },
         R"({"format":"brennock.ketterly.reference-hardware",{V}})", "none", "newer: 9"},
        {"Ombrant reply", [&](std::string_view t) { return outcome(read_reply(t)); },
         R"({"format":"brennock.inbox-reply",{V}})",
         "It does not have the parts a reply needs (the suggestion id and the propellant).",
         "It is version 9 of the reply format, from a newer Ombrant. Update Ketterly to read it."},
        {"case loads", [&](std::string_view t) { return outcome(read_case_loads_document(t)); },
         R"({"format":"brennock.case-loads",{V}})",
         "It is a case-loads document that cannot be read: duplicate field `version`.",
         "It is a case-loads document from a newer Ketterly (version 9)."},
        {"case request", [&](std::string_view t) { return outcome(read_case_request_document(t)); },
         R"({"format":"brennock.case-request",{V}})",
         "It is a case request that cannot be read: duplicate field `version`.",
         "It is a case request from a newer Ketterly (version 9)."},
        {"waiting case request", as_waiting_request,
         R"({"format":"brennock.case-request",{V},"id":"T-1","motor":{"id":")" + std::string(kDesign) + R"("}})",
         "none", "read: T-1"},
        {"case suggestion",
         [](std::string_view t) {
             const CaseSuggestionFile file = read_case_suggestion_file(t);
             if (const auto* refusal = std::get_if<SuggestionRefusal>(&file)) return refusal->message;
             return std::string(std::holds_alternative<Suggestion>(file) ? "read" : "not a case suggestion");
         },
         R"({"format":"brennock.case-suggestion",{V}})",
         "It is a case suggestion Ketterly cannot read (duplicate field `version`).",
         "It is a case suggestion from a newer Wendle (version 9). Update Ketterly to read it."},
        // The reply listing passes over the case program's files, damaged or not: they are not its own.
        {"case suggestion, in the replies' inbox", [this](std::string_view t) { return reply_listing(t); },
         R"({"format":"brennock.case-suggestion",{V}})", "passed over", "passed over"},
        {"Wendle design",
         [](std::string_view t) {
             const auto read = read_case_design_text(t, "case.json");
             if (const auto* unreadable = std::get_if<UnreadableFile>(&read)) return unreadable->reason;
             return std::string("read");
         },
         R"({"format":"brennock.wendle.design",{V}})", "It is damaged: duplicate field `version`.",
         "It was saved by a newer Wendle (design format version 9). Update Ketterly to read it."},
        {"flight motor", [&](std::string_view t) { return outcome(read_flight_motor_document(t)); },
         R"({"format":"brennock.flight-motor",{V}})", "it cannot be read: duplicate field `version`",
         "its format version is one Skarrow does not read"},
        {"flight motor, as sent", as_sent_flight_motor,
         R"({"format":"brennock.flight-motor",{V}})", "none", "read: ?"},
        {"flight motor, as one not to replace",
         [](std::string_view t) { return newer_flight_motor_clause(t).value_or("none"); },
         R"({"format":"brennock.flight-motor",{V}})", "none",
         "was written by a newer Ketterly (flight motor version 9), and this one would lose what it holds, so it was "
         "left as it is. Update Ketterly, or remove that file to send this motor again."},
    };
    for (const Kind& kind : kinds) {
        const std::string key = std::string("\"") + kind.key + "\":";
        EXPECT_EQ(kind.read(with(kind.text, "{V}", key + "1," + key + "9")), kind.twice) << kind.name << ", 9 last";
        EXPECT_EQ(kind.read(with(kind.text, "{V}", key + "9," + key + "1")), kind.twice) << kind.name << ", 1 last";
        EXPECT_EQ(kind.read(with(kind.text, "{V}", key + "1," + key + "1")), kind.twice) << kind.name << ", 1 twice";
        EXPECT_EQ(kind.read(with(kind.text, "{V}", key + "9")), kind.newer) << kind.name << ", 9 alone";
        // The kind named last, another first: which one its writer meant cannot be told.
        const std::string format_key = std::string("\"") + kind.format_key + "\":";
        const std::string once = with(kind.text, "{V}", key + "1");
        const std::string format_twice =
            kind.format_twice.empty()
                ? with(kind.twice, std::string("`") + kind.key + "`", std::string("`") + kind.format_key + "`")
                : kind.format_twice;
        EXPECT_EQ(kind.read("{" + format_key + "\"brennock.other\"," + once.substr(1)), format_twice)
            << kind.name << ", format twice";
    }
}

}  // namespace
}  // namespace ketterly
