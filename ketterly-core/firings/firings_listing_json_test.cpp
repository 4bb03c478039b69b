/*
 * Pins the exact compact JSON of campaigns and listings, and checks that the text survives a round
 * trip. Two builders make filled-in values, each test sets a full value beside a
 * default-constructed one, and one shared helper writes, compares, reads back and writes again.
 * The expected texts also spell out every firing inside them, so a change to how a firing is
 * written shows up here as well.
 */
#include "firings/firings_listing_json.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"

namespace ketterly {
namespace {

// Sets only some members; the others are written with their defaults, such as test_type as
// "unknown", fired_on as null and advisories as []. A changed default in FiringRecord therefore
// changes the expected texts below. The id runs through the derived members: A1 gives T-A1, /f/A1
// and bkb_A1.
FiringRecord firing(const std::string& id, double rate) {
    FiringRecord f;
    f.test_id = id;
    f.test_number = "T-" + id;
    f.folder = "/f/" + id;
    f.samples = "/f/" + id + "/samples.csv";
    f.sample_rate_hz = rate;
    f.batch = BatchRef{"bkb_" + id, 1u};
    f.usable = true;
    return f;
}

// Gives every member a value other than its default, so a field dropped in writing or reading
// cannot pass for an empty one.
CampaignProgress full_campaign() {
    CampaignProgress c;
    c.id = "camp-1";
    c.name = "Erosive series";
    c.purpose = "Fit Lenoir-Robillard";
    c.state = "firing";
    // The three counts differ from one another, so two swapped fields would show. They are also
    // independent of the lists: usable is 1 although both firings below are marked usable, and the
    // text keeps the 1, since the writer copies counts and does not work them out.
    c.planned = 6;
    c.fired = 2;
    c.usable = 1;
    // The rates cover a whole number, which must keep its fraction as 2000.0, and a plain
    // fraction, 0.25.
    c.firings = {firing("A1", 2000.0), firing("B2", 0.25)};
    c.not_here = {"C3", "D4"};
    c.not_read = {"E6 is on this computer but could not be read: /f/E6: no samples.csv."};
    c.blocking = {"Load cell drifts."};
    return c;
}

// `value` is written as `text`, and what is written reads back to a value
// that writes the same.
template <class T, class Write, class Read>
void expect_written_as(const T& value, Write write, Read read, const std::string& text) {
    EXPECT_EQ(to_compact(write(value)), text);
    // The writer gives ordered JSON while the reader takes a Json value, hence the conversion
    // between them.
    auto back = read(to_value(write(value)));
    // Must be the fatal form, because the next line dereferences the result. It leaves only this
    // helper, so the caller's loop goes on to its next case.
    ASSERT_TRUE(back) << back.error();
    // Comparing texts spares the structs an equality operator. A field lost in reading would come
    // back as its default and differ here, provided the value had set it to something else, which
    // is what the full cases are for.
    EXPECT_EQ(to_compact(write(*back)), text);
}

// The texts are those the hand-written writers gave, kept byte for byte.
TEST(FiringsListingJson, WritesCampaignsAsBefore) {
    // Adjacent raw strings join with nothing between them, so the breaks in the expected text may
    // fall anywhere, even inside a quoted sentence, without adding a character.
    const struct {
        const char* label;
        CampaignProgress campaign;
        const char* text;
    } cases[] = {
        {"full", full_campaign(),
             R"({"id":"camp-1","name":"Erosive series","purpose":"Fit Lenoir-Robillard","state":"firing",)"
             R"("planned":6,"fired":2,"usable":1,"firings":[{"test_id":"A1","test_number":"T-A1","folder":"/f/A1",)"
             R"("samples":"/f/A1/samples.csv","test_type":"unknown","sample_rate_hz":2000.0,"too_slow_for":null,)"
             R"("fired_on":null,"provenance":"unknown","design":"not recorded","design_id":null,)"
             R"("design_revision":null,"batch":{"id":"bkb_A1","revision":1},"usable":true,"reason_code":null,)"
             R"("notes":"","formulation":null,"t_grain_k":null,"advisories":[],"excluded":null},{"test_id":"B2",)"
             R"("test_number":"T-B2","folder":"/f/B2","samples":"/f/B2/samples.csv","test_type":"unknown",)"
             R"("sample_rate_hz":0.25,"too_slow_for":null,"fired_on":null,"provenance":"unknown",)"
             R"("design":"not recorded","design_id":null,"design_revision":null,"batch":{"id":"bkb_B2",)"
             R"("revision":1},"usable":true,"reason_code":null,"notes":"","formulation":null,"t_grain_k":null,)"
             R"("advisories":[],"excluded":null}],"not_here":["C3","D4"],"not_read":["E6 is on this computer but )"
             R"(could not be read: /f/E6: no samples.csv."],"blocking":["Load cell drifts."]})"},
        {"minimal", CampaignProgress{},
             R"({"id":"","name":"","purpose":"","state":"","planned":0,"fired":0,"usable":0,"firings":[],)"
             R"("not_here":[],"not_read":[],"blocking":[]})"},
    };
    for (const auto& c : cases) {
        // Both cases fail inside the same helper, so the label is what tells them apart in a
        // failure message.
        SCOPED_TRACE(c.label);
        expect_written_as(c.campaign, write_campaign_progress, read_campaign_progress, c.text);
    }
}

// Covers the outer fields and the nesting: campaigns must look inside a listing just as they do
// when written alone, and a loose firing just as one inside a campaign.
TEST(FiringsListingJson, WritesListingsAsBefore) {
    FiringsListing full;
    full.root = "/home/u/Documents/Brennock";
    // An empty campaign after a full one checks that each element is written from its own values,
    // with zeros and empty lists kept and not left out.
    full.campaigns = {full_campaign(), CampaignProgress{}};
    // A rate this small is written with an exponent, and the text expects the short form 1e-7,
    // without a padded 1e-07.
    full.loose = {firing("E5", 1e-7)};
    full.unreadable = {"/x/Firings/bad: no samples.csv"};
    full.warnings = {"T-1 is in 2 folders", "second"};
    const struct {
        const char* label;
        FiringsListing listing;
        const char* text;
    } cases[] = {
        {"full", full,
             R"({"root":"/home/u/Documents/Brennock","campaigns":[{"id":"camp-1","name":"Erosive series",)"
             R"("purpose":"Fit Lenoir-Robillard","state":"firing","planned":6,"fired":2,"usable":1,)"
             R"("firings":[{"test_id":"A1","test_number":"T-A1","folder":"/f/A1","samples":"/f/A1/samples.csv",)"
             R"("test_type":"unknown","sample_rate_hz":2000.0,"too_slow_for":null,"fired_on":null,)"
             R"("provenance":"unknown","design":"not recorded","design_id":null,"design_revision":null,)"
             R"("batch":{"id":"bkb_A1","revision":1},"usable":true,"reason_code":null,"notes":"","formulation":null,)"
             R"("t_grain_k":null,"advisories":[],"excluded":null},{"test_id":"B2","test_number":"T-B2",)"
             R"("folder":"/f/B2","samples":"/f/B2/samples.csv","test_type":"unknown","sample_rate_hz":0.25,)"
             R"("too_slow_for":null,"fired_on":null,"provenance":"unknown","design":"not recorded","design_id":null,)"
             R"("design_revision":null,"batch":{"id":"bkb_B2","revision":1},"usable":true,"reason_code":null,)"
             R"("notes":"","formulation":null,"t_grain_k":null,"advisories":[],"excluded":null}],"not_here":["C3",)"
             R"("D4"],"not_read":["E6 is on this computer but could not be read: /f/E6: no samples.csv."],)"
             R"("blocking":["Load cell drifts."]},{"id":"","name":"","purpose":"","state":"","planned":0,)"
             R"("fired":0,"usable":0,"firings":[],"not_here":[],"not_read":[],"blocking":[]}],"loose":[{"test_id":"E5",)"
             R"("test_number":"T-E5","folder":"/f/E5","samples":"/f/E5/samples.csv","test_type":"unknown",)"
             R"("sample_rate_hz":1e-7,"too_slow_for":null,"fired_on":null,"provenance":"unknown",)"
             R"("design":"not recorded","design_id":null,"design_revision":null,"batch":{"id":"bkb_E5",)"
             R"("revision":1},"usable":true,"reason_code":null,"notes":"","formulation":null,"t_grain_k":null,)"
             R"("advisories":[],"excluded":null}],"unreadable":["/x/Firings/bad: no samples.csv"],)"
             R"("warnings":["T-1 is in 2 folders","second"]})"},
        {"minimal", FiringsListing{},
             R"({"root":"","campaigns":[],"loose":[],"unreadable":[],"warnings":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_written_as(c.listing, write_firings_listing, read_firings_listing, c.text);
    }
}

}  // namespace
}  // namespace ketterly
