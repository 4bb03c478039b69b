// Feeds arbitrary bytes to the firings listing as a campaign status document
// beside two firings: the listing never fails on them, a campaign lists only
// firings the listing found, and each at most once; a firing in a campaign is
// not loose; and the listing the page is given reads back to one that writes
// the same, with no number a reader could not take back.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "firings/firing_texts_test_support.hpp"
#include "firings/firings_listing.hpp"
#include "firings/firings_listing_json.hpp"
#include "json/write.hpp"
#include "support/fuzz_folder_test_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    static const std::filesystem::path root = [] {
        const std::filesystem::path r = fuzz_folder("campaign-status");
        for (const char* id : {"T-1", "T-2"}) {
            const std::filesystem::path folder = r / "Firings" / id;
            put_fuzz_file(folder / "samples.csv", test_support::samples_text(60));
            put_fuzz_file(folder / "samples.evidence.json",
                          test_support::record_text(id, R"("advisories":["clipping"])"));
        }
        return r;
    }();
    put_fuzz_file(root / "Campaigns" / "c.json", std::string_view(reinterpret_cast<const char*>(data), size));

    const FiringsListing listing = list_firings(root);
    std::set<std::string> in_campaigns;
    for (const CampaignProgress& c : listing.campaigns) {
        std::set<std::string> listed;
        for (const FiringRecord& f : c.firings) {
            if (f.test_id != "T-1" && f.test_id != "T-2") std::abort();
            if (!listed.insert(f.test_id).second) std::abort();
            if (!f.usable) std::abort();
            in_campaigns.insert(f.test_id);
        }
    }
    for (const FiringRecord& f : listing.loose)
        if (in_campaigns.contains(f.test_id) || f.usable) std::abort();

    const OrderedJson written = write_firings_listing(listing);
    if (!all_numbers_finite(written)) std::abort();
    auto back = read_firings_listing(to_value(written));
    if (!back || to_compact(write_firings_listing(*back)) != to_compact(written)) std::abort();
    return 0;
}
