/*
 * Converts campaigns and whole listings to JSON and back, with one table of fields per struct
 * serving both directions. The listing's table nests the campaign's, and both use the same pairing
 * of firing reader and writer, so a firing has one form wherever it appears. The public functions
 * only hand the right table to the shared record code.
 */
#include "firings/firings_listing_json.hpp"

#include "firings/firing_record_json.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

// Used for a campaign's firings and for the loose ones alike; the two functions must stay each
// other's inverse, or a listing would not read back as written.
inline constexpr auto firing_kind = kind_of(read_firing_record, write_firing_record);

// Fields are written in the order of these rows, so moving one changes the text. A member added to
// the struct stays out of the JSON until it has a row.
const RecordShape<CampaignProgress>& campaign_shape() {
    static const RecordShape<CampaignProgress> shape{
        "CampaignProgress",
        {
            required("id", &CampaignProgress::id, text_kind),
            required("name", &CampaignProgress::name, text_kind),
            required("purpose", &CampaignProgress::purpose, text_kind),
            required("state", &CampaignProgress::state, text_kind),
            required("planned", &CampaignProgress::planned, u32_kind),
            required("fired", &CampaignProgress::fired, u32_kind),
            required("usable", &CampaignProgress::usable, u32_kind),
            required("firings", &CampaignProgress::firings, list_of(firing_kind)),
            required("not_here", &CampaignProgress::not_here, list_of(text_kind)),
            required("not_read", &CampaignProgress::not_read, list_of(text_kind)),
            required("blocking", &CampaignProgress::blocking, list_of(text_kind)),
        },
    };
    return shape;
}

// Calling campaign_shape() in the initializer builds that table before this one, whichever is
// asked for first.
const RecordShape<FiringsListing>& listing_shape() {
    static const RecordShape<FiringsListing> shape{
        "FiringsListing",
        {
            required("root", &FiringsListing::root, text_kind),
            required("campaigns", &FiringsListing::campaigns, list_of(record_of(campaign_shape()))),
            required("loose", &FiringsListing::loose, list_of(firing_kind)),
            required("unreadable", &FiringsListing::unreadable, list_of(text_kind)),
            required("warnings", &FiringsListing::warnings, list_of(text_kind)),
        },
    };
    return shape;
}

}  // namespace

Result<CampaignProgress> read_campaign_progress(const Json& v) { return read_record(campaign_shape(), v); }

Result<FiringsListing> read_firings_listing(const Json& v) { return read_record(listing_shape(), v); }

OrderedJson write_campaign_progress(const CampaignProgress& campaign) {
    return write_record(campaign_shape(), campaign);
}

OrderedJson write_firings_listing(const FiringsListing& listing) { return write_record(listing_shape(), listing); }

}  // namespace ketterly
