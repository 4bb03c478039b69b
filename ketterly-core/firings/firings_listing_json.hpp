#pragma once
// Reading and writing the firings listing and its campaigns as the page is
// given them.
#include "firings/firings_listing.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object or array of id, name, purpose, state, planned, fired, usable,
// firings, not_here, not_read, blocking; all required.
Result<CampaignProgress> read_campaign_progress(const Json& v);
// Object or array of root, campaigns, loose, unreadable, warnings; all
// required.
Result<FiringsListing> read_firings_listing(const Json& v);

OrderedJson write_campaign_progress(const CampaignProgress& campaign);
OrderedJson write_firings_listing(const FiringsListing& listing);

}  // namespace ketterly
