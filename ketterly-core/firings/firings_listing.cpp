#include "firings/firings_listing.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "support/exchange_folders.hpp"
#include "support/folder_file.hpp"
#include "support/folder_listing.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

std::string display(const fs::path& path) { return well_formed_utf8(path.string()); }

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The names of the entries of `folder` that `keep` takes, sorted; none when
// it cannot be read, and the ones read so far when the listing breaks off.
template <class Keep>
std::vector<FolderEntry> sorted_entries(const fs::path& folder, Keep keep) {
    std::vector<FolderEntry> out;
    auto entries = list_folder(folder);
    if (!entries) return out;
    for (FolderEntry& e : *entries)
        if (keep(e)) out.push_back(std::move(e));
    return out;
}

// The folders among the entries of `folder`, and its links to folders, which
// are never followed: a firing is read only where it lies in Firings, so a
// link neither loops, nor counts a firing twice, nor leads outside.
std::vector<FolderEntry> list_subfolders(const fs::path& folder) {
    return sorted_entries(folder, [](const FolderEntry& e) { return e.kind == EntryKind::folder; });
}

std::vector<FolderEntry> list_json_files(const fs::path& folder) {
    return sorted_entries(folder, [](const FolderEntry& e) { return name_extension(e.name) == "json"; });
}

struct Found {
    FiringRecord firing;
    std::string folder_name;
};

// What Ketterly reads of a campaign status document, each member absent when
// of another type.
struct CampaignTest {
    std::optional<std::string> test_id;  // one only when a text
    std::optional<std::string> state;
    std::optional<std::string> reason_code;
    std::optional<std::string> notes;
};
struct CampaignEntry {
    std::optional<std::string> campaign_id;
    std::optional<std::string> name;
    std::optional<std::string> purpose;
    std::optional<std::string> state;
    std::optional<std::uint32_t> planned;
    std::optional<std::uint32_t> fired;
    std::optional<std::uint32_t> usable;
    std::optional<std::vector<std::string>> blocking;  // its texts
    std::optional<std::vector<CampaignTest>> tests;    // its objects
};
struct CampaignStatus {
    // An element that is no object stands for a campaign that says nothing.
    std::optional<std::vector<std::optional<CampaignEntry>>> campaigns;
};

const RecordShape<CampaignTest>& campaign_test_shape() {
    using T = CampaignTest;
    static const RecordShape<T> shape{"CampaignTest",
                                      {optional("test_id", &T::test_id, text_kind),
                                       optional("state", &T::state, text_kind),
                                       optional("reason_code", &T::reason_code, text_kind),
                                       optional("notes", &T::notes, text_kind)}};
    return shape;
}

const RecordShape<CampaignEntry>& campaign_entry_shape() {
    using C = CampaignEntry;
    static const RecordShape<C> shape{
        "CampaignEntry",
        {
            optional("campaign_id", &C::campaign_id, text_kind),
            optional("name", &C::name, text_kind),
            optional("purpose", &C::purpose, text_kind),
            optional("state", &C::state, text_kind),
            optional("planned", &C::planned, low_revision_kind),
            optional("fired", &C::fired, low_revision_kind),
            optional("usable", &C::usable, low_revision_kind),
            optional("blocking", &C::blocking, list_of(text_kind)),
            optional("tests", &C::tests, list_of(record_of(campaign_test_shape()))),
        }};
    return shape;
}

const RecordShape<CampaignStatus>& campaign_status_shape() {
    static const RecordShape<CampaignStatus> shape{
        "CampaignStatus",
        {optional("campaigns", &CampaignStatus::campaigns, list_of(optional_of(record_of(campaign_entry_shape()))))}};
    return shape;
}

// About what one listed firing takes, held and written: its texts and
// advisories, and a little for the rest.
std::size_t listed_bytes(const FiringRecord& f) {
    std::size_t bytes = 512 + f.test_id.size() + f.test_number.size() + f.folder.size() + f.samples.size() +
                        f.test_type.size() + f.provenance.size() + f.design.size() + f.notes.size();
    for (const Advisory& a : f.advisories) bytes += 64 + a.code.size() + a.detail.size();
    if (f.formulation) bytes += f.formulation->name.size() + f.formulation->id.value_or("").size();
    if (f.batch) bytes += f.batch->id.size();
    return bytes + f.excluded.value_or("").size() + f.reason_code.value_or("").size() + f.design_id.value_or("").size();
}

// `copies` is what the campaigns may still list: a firing is listed again
// for each campaign that names it, so a small campaign file naming one large
// record many times would otherwise grow the listing without end.
// A firing `left_out` of the listing is neither listed nor said to be missing.
CampaignProgress read_campaign(const CampaignEntry& entry, const std::map<std::string, FiringRecord>& used,
                               const std::set<std::string>& left_out, std::set<std::string>& claimed,
                               ByteBudget& copies) {
    CampaignProgress c;
    const auto& id = entry.campaign_id;
    c.id = id.value_or("");
    if (entry.name && !entry.name->empty()) c.name = *entry.name;
    else c.name = id ? *id : std::string("?");
    c.purpose = entry.purpose.value_or("");
    c.state = entry.state.value_or("");
    c.planned = entry.planned.value_or(0);
    c.fired = entry.fired.value_or(0);
    c.usable = entry.usable.value_or(0);
    c.blocking = entry.blocking.value_or(std::vector<std::string>{});
    if (!entry.tests) return c;
    std::set<std::string> listed;
    for (const CampaignTest& test : *entry.tests) {
        if (!test.test_id) continue;
        const std::string& test_id = *test.test_id;
        auto it = used.find(test_id);
        if (it == used.end()) {
            if (!left_out.contains(test_id)) c.not_here.push_back(test_id);
            continue;
        }
        // A test named twice in one campaign is one firing of it.
        if (!listed.insert(test_id).second) continue;
        if (!take_bytes(copies, listed_bytes(it->second))) {
            claimed.insert(test_id);
            continue;
        }
        FiringRecord firing = it->second;
        firing.usable = test.state == std::string("usable");
        firing.reason_code = test.reason_code;
        firing.notes = test.notes.value_or("");
        c.firings.push_back(std::move(firing));
        claimed.insert(test_id);
    }
    return c;
}

// "3 firing folders and 1 campaign file were not read: …", for what the
// budget of reads left out.
std::string not_read_text(size_t folders, size_t campaigns, const ByteBudget& reads) {
    auto counted = [](size_t n, const char* one, const char* several) {
        return std::to_string(n) + " " + (n == 1 ? one : several);
    };
    std::string what;
    if (folders > 0) what = counted(folders, "firing folder", "firing folders");
    if (campaigns > 0) what += (what.empty() ? "" : " and ") + counted(campaigns, "campaign file", "campaign files");
    return what + (folders + campaigns == 1 ? " was" : " were") + " not read: Ketterly reads at most " +
           byte_size_text(reads.total) +
           " of Tamsel's files in one listing, and the files read before them left too little of that. Move firings "
           "and campaigns you no longer need out of the shared folder to list the rest.";
}

}  // namespace

std::optional<std::string> compact_test_id(std::string_view test_id) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < test_id.size() && chars < 8;) {
        char32_t code = 0;
        size_t n = utf8_sequence_at(test_id, i, code);
        if (n == 0) n = 1;
        if (!(n == 1 && test_id[i] == '-')) {
            if (n != 1) return std::nullopt;
            out += ascii_lower(test_id[i]);
            ++chars;
        }
        i += n;
    }
    if (chars < 8) return std::nullopt;
    return out;
}

bool is_canonical_folder_name(std::string_view folder_name, std::string_view test_id) {
    const auto compact = compact_test_id(test_id);
    if (!compact) return false;
    const std::string lowered = ascii_lowercase(folder_name);
    return std::count(lowered.begin(), lowered.end(), '_') == 2 && ends_with(lowered, "_" + *compact);
}

FiringsListing list_firings(const fs::path& root) {
    FiringsListing listing;
    listing.root = display(root);
    // What Tamsel's records and campaign files may take in all: each is
    // counted by its size before it is parsed.
    ByteBudget reads;
    size_t folders_not_read = 0, campaigns_not_read = 0;
    // What the firings found may take as the listing holds them.
    ByteBudget found(kMostListedFiringBytes);
    std::set<std::string> left_out;

    // Firing folders, grouped by test id, each opened from the Firings
    // folder's descriptor.
    std::map<std::string, std::vector<Found>> groups;
    const fs::path firings_path = exchange::subfolder(root, exchange::kFirings);
    auto firings = open_folder(firings_path);
    for (const FolderEntry& subfolder : firings ? list_subfolders(firings_path) : std::vector<FolderEntry>{}) {
        const fs::path& path = subfolder.path;
        const std::string& name = subfolder.name;
        const std::string lowered = ascii_lowercase(name);
        if (ends_with(lowered, ".part") || ends_with(lowered, ".old")) continue;
        auto folder = open_folder_in(*firings, name);
        if (!folder) {
            std::error_code ec;
            const fs::path target = fs::read_symlink(path, ec);
            if (is_link_text(folder.error()) && !ec)
                listing.unreadable.push_back(display(path) + ": it is a link to " + display(target) +
                                             ", and Ketterly loads traces only from the folders in Firings itself, "
                                             "never through a link. Move the firing folder into Firings.");
            continue;
        }
        auto lookup = find_test_record(*folder, kSamplesFile, reads);
        if (lookup.past_budget) {
            ++folders_not_read;
            continue;
        }
        if (!lookup.refusal.empty()) {
            listing.unreadable.push_back(lookup.refusal);
            continue;
        }
        if (!lookup.found) {
            listing.unreadable.push_back(display(path) + ": no Tamsel test record");
            continue;
        }
        if (auto version = newer_record_version(lookup.found->record)) {
            listing.unreadable.push_back(display(path) + ": " + newer_record_clause(*version));
            continue;
        }
        if (!holds_plain_file(*folder, kSamplesFile)) {
            listing.unreadable.push_back(display(path) + ": no samples.csv");
            continue;
        }
        FiringRecord firing = read_firing_folder(path, lookup.found->record);
        if (!take_bytes(found, listed_bytes(firing))) {
            left_out.insert(firing.test_id);
            continue;
        }
        groups[firing.test_id].push_back({std::move(firing), name});
    }

    // One firing per test id: the last canonical folder, else the last.
    std::map<std::string, FiringRecord> used;
    for (auto& [test_id, group] : groups) {
        size_t chosen = group.size() - 1;
        for (size_t i = group.size(); i-- > 0;)
            if (is_canonical_folder_name(group[i].folder_name, test_id)) {
                chosen = i;
                break;
            }
        if (group.size() > 1) {
            std::vector<std::string> others;
            for (size_t i = 0; i < group.size(); ++i)
                if (i != chosen) others.push_back(well_formed_utf8(group[i].folder_name));
            const bool one = others.size() == 1;
            listing.warnings.push_back(group[chosen].firing.test_number + " is in " + std::to_string(group.size()) +
                                       " folders with the same test id (" + test_id + "): " +
                                       well_formed_utf8(group[chosen].folder_name) + " is used, and " +
                                       english_list(others) + (one ? " is" : " are") + " left out. Delete the cop" +
                                       (one ? "y." : "ies."));
        }
        used.emplace(test_id, std::move(group[chosen].firing));
    }

    // Campaign status documents.
    std::set<std::string> claimed;
    ByteBudget copies(kMostCampaignListingBytes);
    const fs::path campaigns_path = exchange::subfolder(root, exchange::kCampaigns);
    auto campaigns = open_folder(campaigns_path);
    for (const FolderEntry& entry : campaigns ? list_json_files(campaigns_path) : std::vector<FolderEntry>{}) {
        const fs::path& file = entry.path;
        // Another kind of document shares the folder: it is passed over, unnamed.
        static constexpr DocumentRules rules{
            .envelope = {.format = kCampaignStatusFormat,
                         .highest = kNewestCampaignStatusVersion,
                         .other_kind = "",
                         .no_version = "it has no format version, so Ketterly cannot tell how to read it.",
                         .newer = "it was written by a newer Tamsel (campaign status version {version}; this "
                                  "Ketterly reads version {highest}). Update Ketterly."},
            .not_json = "not readable",
            // Said only of an envelope given twice: the campaigns are read leniently.
            .unreadable = "it is damaged: {fault}.",
        };
        auto bytes = read_file_in(*campaigns, entry.name, reads, kMaxDocumentBytes);
        if (!bytes && bytes.error() == kPastBudgetText) {
            ++campaigns_not_read;
            continue;
        }
        if (!bytes) {
            listing.unreadable.push_back(display(file) + ": " + std::string(rules.not_json));
            continue;
        }
        const auto status = read_document_leniently(*bytes, rules, campaign_status_shape());
        if (!status.verdict) {
            if (!status.verdict.error().empty())
                listing.unreadable.push_back(display(file) + ": " + status.verdict.error());
            continue;
        }
        if (!status.record.campaigns) continue;
        for (const auto& entry : *status.record.campaigns)
            listing.campaigns.push_back(read_campaign(entry.value_or(CampaignEntry{}), used, left_out, claimed, copies));
    }
    if (copies.refused > 0)
        listing.warnings.push_back(
            "The campaign files name their firings more often than Ketterly lists at once, so some campaigns are "
            "shown without all their firings. Tamsel's campaign files may be damaged; check them there.");
    if (found.refused > 0)
        listing.warnings.push_back(
            std::to_string(found.refused) + (found.refused == 1 ? " firing was left out: its test record holds" :
                                                                 " firings were left out: their test records hold") +
            " more than Ketterly lists at once (" + byte_size_text(found.total) +
            " of firings in all), far more than any firing's record needs. Tamsel's records may be damaged; check "
            "them there.");
    if (folders_not_read + campaigns_not_read > 0)
        listing.warnings.push_back(not_read_text(folders_not_read, campaigns_not_read, reads));

    for (auto& [test_id, firing] : used)
        if (!claimed.contains(test_id)) listing.loose.push_back(firing);
    return listing;
}

}  // namespace ketterly
