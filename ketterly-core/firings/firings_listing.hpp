#pragma once
// What the test program has published in the family's shared folder: the
// firing folders under Firings, the campaigns of the status documents under
// Campaigns with the firings each names, and a sentence for everything that
// cannot be used. Only reads; never fails.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firings/test_record.hpp"

namespace ketterly {

inline constexpr std::string_view kCampaignStatusFormat = "brennock.eb-campaign-status";
inline constexpr std::uint64_t kNewestCampaignStatusVersion = 1;
// About the most the campaigns' firings take together in one listing.
inline constexpr std::size_t kMostCampaignListingBytes = 8u << 20;

// The status of one test campaign as its status document gives it, with the
// campaign's firings found on this computer.
struct CampaignProgress {
    std::string id;
    std::string name;
    std::string purpose;
    std::string state;
    std::uint32_t planned = 0;
    std::uint32_t fired = 0;
    std::uint32_t usable = 0;
    std::vector<FiringRecord> firings;  // with usable, reason_code and notes from the campaign
    std::vector<std::string> not_here;  // test ids of firings whose folders are not here
    // Sentences for firings that are, or may be, on this computer but were
    // not listed: a damaged record, or a folder the listing did not read.
    std::vector<std::string> not_read;
    std::vector<std::string> blocking;  // the test program's sentences
};

struct FiringsListing {
    std::string root;
    std::vector<CampaignProgress> campaigns;
    std::vector<FiringRecord> loose;      // in no campaign, by test id
    std::vector<std::string> unreadable;  // "<path>: <reason>"
    std::vector<std::string> warnings;
};

FiringsListing list_firings(const std::filesystem::path& root);

// The eight-character form of a test id that canonical folder names end with:
// its first eight characters that are not hyphens, ASCII lower-cased; none
// when there are fewer or they are not eight single bytes.
std::optional<std::string> compact_test_id(std::string_view test_id);
// "run_7_AB12CD34" is canonical for "AB12-CD34-EF56": two underscores, the
// second followed by the compact id, letter case aside.
bool is_canonical_folder_name(std::string_view folder_name, std::string_view test_id);

}  // namespace ketterly
