/*
 * Runs one sample of each document kind through its reader four times: bare, behind one mark,
 * behind two, and with a blank before the mark. The first three must read and the last must be
 * refused. The design sample comes from write_design_file and the others are written out as
 * literals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ballistics/test_motors.hpp"
#include "design/design_file.hpp"
#include "firings/test_record.hpp"
#include "propellant/propellant_document.hpp"
#include "propellant_link/reply.hpp"
#include "research/research_file.hpp"

namespace ketterly {
namespace {

// Editors and spreadsheets of the family's programs save UTF-8 with a leading
// byte-order mark; every kind of document reads the same with one or two.
TEST(ByteOrderMark, EveryDocumentKindReadsWithLeadingMarks) {
    // The readers return different types, so each lambda reduces its answer to a plain yes or no.
    struct Kind {
        const char* name;
        std::string text;
        std::function<bool(std::string_view)> reads;
    };
    auto written = write_design_file(test_motors::bates_motor(), std::nullopt);
    // The text is taken from the result below, which needs a successful write.
    ASSERT_TRUE(written.ok()) << written.error();
    const std::string design = *written;
    const Kind kinds[] = {
        {"propellant",
         R"({"format":"brennock.propellant","version":1,"propellant":{"name":"KNSB","density":1800,)"
         R"("tabs":[[8.26e-5,0.319]],"gamma":1.13,"molar_mass":39.9,"chamber_t":1600}})",
         [](std::string_view t) { return bool(parse_propellant_document(t)); }},
        {"design", design, [](std::string_view t) { return bool(read_design_file(t)); }},
        {"research result",
         R"({"format":"brennock.research-result","version":1,"result":{"label":"Bench A","kind":"measured",)"
         R"("propellant":{"revision":3,"name":"P-1"},"thrust":[[0,10.5]]}})",
         [](std::string_view t) { return bool(read_result_file(t)); }},
        {"Ombrant reply",
         R"({"format":"brennock.inbox-reply","id":"kts_a","version":1,"propellant":{"id":"bkp_x","revision_seen":3}})",
         [](std::string_view t) { return bool(read_reply(t)); }},
        {"Tamsel test record", R"({"schema":"brennock.erosive","test_id":"T-1"})",
         [](std::string_view t) { return read_test_record_text(t).has_value(); }},
    };
    // The three bytes of U+FEFF in UTF-8.
    const std::string mark = "\xEF\xBB\xBF";
    for (const Kind& kind : kinds) {
        // An ASSERT, because a sample that cannot be read even when bare would make the refusal
        // check at the end pass for the wrong reason.
        ASSERT_TRUE(kind.reads(kind.text)) << kind.name << " without a mark";
        EXPECT_TRUE(kind.reads(mark + kind.text)) << kind.name << " with one mark";
        EXPECT_TRUE(kind.reads(mark + mark + kind.text)) << kind.name << " with two marks";
        // Only at the very start: after white space it is no JSON.
        EXPECT_FALSE(kind.reads(" " + mark + kind.text)) << kind.name << " with a mark after a blank";
    }
}

}  // namespace
}  // namespace ketterly
