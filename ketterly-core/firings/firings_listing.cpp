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

// The names of the JSON files of `folder`, by name: names, not paths, so that
// a folder of a million files is listed in the memory of their names.
std::vector<std::string> list_json_files(const fs::path& folder) {
    std::vector<std::string> names;
    auto entries = list_folder(folder);
    if (!entries) return names;
    for (FolderEntry& e : *entries)
        if (name_extension(e.name) == "json") names.push_back(std::move(e.name));
    return names;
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

// About what one listed firing takes, held and written, besides what every
// entry costs: its texts and advisories.
std::size_t listed_bytes(const FiringRecord& f) {
    std::size_t bytes = f.test_id.size() + f.test_number.size() + f.folder.size() + f.samples.size() +
                        f.test_type.size() + f.provenance.size() + f.design.size() + f.notes.size();
    for (const Advisory& a : f.advisories) bytes += 64 + a.code.size() + a.detail.size();
    if (f.formulation) bytes += f.formulation->name.size() + f.formulation->id.value_or("").size();
    if (f.batch) bytes += f.batch->id.size();
    return bytes + f.excluded.value_or("").size() + f.reason_code.value_or("").size() + f.design_id.value_or("").size();
}

// What the listing knows of the firings it did not list, for the campaigns
// that name them: a firing of a campaign that is on this computer is never
// said to be missing.
struct NotListed {
    // By test id: the sentence saying why the firing was not listed.
    std::map<std::string, std::string, std::less<>> known;
    // By the compact test id its canonical folder name ends with: the
    // sentence for a folder whose record could not be read.
    std::map<std::string, std::string, std::less<>> by_folder_name;
    ByteBudget room{1u << 20};  // what these may hold
    bool folders_unread = false;  // some folders were not read at all

    bool remember(std::map<std::string, std::string, std::less<>>& into, std::string key, std::string sentence) {
        if (!take_entry(room, key.size() + sentence.size())) return false;
        into.emplace(std::move(key), std::move(sentence));
        return true;
    }
    // The sentence for a campaign's test not among the firings listed; none
    // when nothing says it is on this computer.
    std::optional<std::string> sentence(const std::string& test_id) const {
        if (auto it = known.find(test_id); it != known.end()) return it->second;
        if (const auto compact = compact_test_id(test_id))
            if (auto it = by_folder_name.find(*compact); it != by_folder_name.end()) return test_id + it->second;
        return std::nullopt;
    }
};

// The compact test id a canonical folder name ends with ("run_7_AB12CD34"
// gives "ab12cd34"), or none.
std::optional<std::string> canonical_suffix(std::string_view folder_name) {
    const std::string lowered = ascii_lowercase(folder_name);
    if (std::count(lowered.begin(), lowered.end(), '_') != 2) return std::nullopt;
    const std::string suffix = lowered.substr(lowered.rfind('_') + 1);
    if (suffix.size() != 8) return std::nullopt;
    return suffix;
}

// `copies` is what the campaigns may still list: a firing is listed again
// for each campaign that names it, so a small campaign file naming one large
// record many times would otherwise grow the listing without end.
CampaignProgress read_campaign(const CampaignEntry& entry, const std::map<std::string, FiringRecord>& used,
                               const NotListed& not_listed, std::set<std::string>& claimed, ByteBudget& copies) {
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
    UnreadFiles unseen;  // tests that may be among the folders not read
    for (const CampaignTest& test : *entry.tests) {
        if (!test.test_id) continue;
        const std::string& test_id = *test.test_id;
        auto it = used.find(test_id);
        if (it == used.end()) {
            if (auto why = not_listed.sentence(test_id)) c.not_read.push_back(std::move(*why));
            else if (not_listed.folders_unread) note_unread(unseen, test_id);
            else c.not_here.push_back(test_id);
            continue;
        }
        // A test named twice in one campaign is one firing of it.
        if (!listed.insert(test_id).second) continue;
        if (!take_bytes(copies, listed_bytes(it->second) + kEntryBytes)) {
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
    if (unseen.count > 0)
        c.not_read.push_back(unread_files_text(unseen) + (unseen.count == 1 ? " may be" : " may each be") +
                             " on this computer: Ketterly did not read every firing folder this time (see the note "
                             "below).");
    return c;
}

// What a campaign holds besides its firings, which are charged as copies.
std::uint64_t campaign_bytes(const CampaignProgress& c) {
    std::uint64_t bytes = c.id.size() + c.name.size() + c.purpose.size() + c.state.size();
    for (const auto* texts : {&c.not_here, &c.not_read, &c.blocking})
        for (const std::string& t : *texts) bytes += t.size() + sizeof t;
    return bytes;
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
    // Tamsel's records and campaign files are read one at a time within what
    // one listing reads; what it keeps of them, each firing, campaign and
    // sentence, within what it keeps.
    ListingBudget budget;
    NotListed not_listed;
    const fs::path firings = exchange::subfolder(root, exchange::kFirings);
    // A sentence naming a file the listing cannot use costs its entry; one
    // that does not fit leaves the file unread instead.
    const auto name_unreadable = [&](std::string sentence, const std::string& unread_name) {
        if (!take_entry(budget.kept, sentence.size())) {
            note_unread(budget.unread, unread_name);
            return false;
        }
        listing.unreadable.push_back(std::move(sentence));
        return true;
    };
    const auto left_unread = [&](const std::string& unread_name) {
        note_unread(budget.unread, unread_name);
        not_listed.folders_unread = true;
    };

    // Firing folders, grouped by test id, each opened from the Firings
    // folder's descriptor.
    std::map<std::string, std::vector<Found>> groups;
    auto opened_firings = open_folder(firings);
    for (const FolderEntry& subfolder : opened_firings ? list_subfolders(firings) : std::vector<FolderEntry>{}) {
        const std::string& name = subfolder.name;
        const fs::path path = firings / name;
        const std::string lowered = ascii_lowercase(name);
        if (ends_with(lowered, ".part") || ends_with(lowered, ".old")) continue;
        const std::string shown = well_formed_utf8(std::string(exchange::kFirings) + "/" + name);
        if (!has_room_for_entry(budget.kept)) {
            left_unread(shown);
            continue;
        }
        // A folder whose record could not be read, for a campaign naming the
        // test its canonical name ends with.
        const auto unreadable_folder = [&](const std::string& sentence) {
            if (!name_unreadable(sentence, shown)) {
                not_listed.folders_unread = true;
                return;
            }
            if (auto suffix = canonical_suffix(name))
                if (!not_listed.remember(not_listed.by_folder_name, *suffix,
                                         " is on this computer but could not be read: " + with_full_stop(sentence)))
                    not_listed.folders_unread = true;
        };
        auto folder = open_folder_in(*opened_firings, name);
        if (!folder) {
            std::error_code ec;
            const fs::path target = fs::read_symlink(path, ec);
            if (is_link_text(folder.error()) && !ec)
                unreadable_folder(display(path) + ": it is a link to " + display(target) +
                                  ", and Ketterly loads traces only from the folders in Firings itself, never "
                                  "through a link. Move the firing folder into Firings.");
            continue;
        }
        std::vector<RecordFile> files = record_files(*folder);
        const RecordChoice choice = choose_test_record(*folder, files, kSamplesFile, budget.reads);
        if (choice.past_budget) {
            std::uint64_t bytes = 0;
            for (const RecordFile& f : files) bytes += f.size;
            // A folder that holds more than a listing reads is named alone.
            if (bytes > budget.reads.total)
                unreadable_folder(display(path) + ": its JSON files hold more than the " +
                                  byte_size_text(budget.reads.total) +
                                  " Ketterly reads in one listing, so it cannot tell which is the test record. Keep "
                                  "only Tamsel's own files in the firing folder.");
            else
                left_unread(shown);
            continue;
        }
        if (!choice.refusal.empty()) {
            unreadable_folder(choice.refusal);
            continue;
        }
        if (!choice.found) {
            unreadable_folder(display(path) + ": no Tamsel test record");
            continue;
        }
        const TestRecord& record = *choice.found->record;
        // A folder whose record was read, for a campaign naming its test.
        const auto unusable = [&](const std::string& sentence) {
            if (!name_unreadable(sentence, shown)) {
                not_listed.folders_unread = true;
                return;
            }
            if (!not_listed.remember(not_listed.known, record.test_id,
                                     record.test_id + " is on this computer but could not be read: " +
                                         with_full_stop(sentence)))
                not_listed.folders_unread = true;
        };
        if (auto version = newer_record_version(record)) {
            unusable(display(path) + ": " + newer_record_clause(*version));
            continue;
        }
        if (!holds_plain_file(*folder, kSamplesFile)) {
            unusable(display(path) + ": no samples.csv");
            continue;
        }
        FiringRecord firing = read_firing_folder(path, record);
        if (!take_entry(budget.kept, listed_bytes(firing))) {
            note_unread(budget.unread, shown);
            // Its test is known: only one that cannot be remembered leaves the
            // campaigns unsure of what is here.
            if (!not_listed.remember(not_listed.known, firing.test_id,
                                     firing.test_id + " is on this computer, in " + shown +
                                         ", but was not listed this time (see the note below)."))
                not_listed.folders_unread = true;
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

    // Campaign status documents, kept within a budget of their own, so that
    // no flood of firing folders leaves the campaigns unread.
    std::set<std::string> claimed;
    ByteBudget copies(kMostCampaignListingBytes);
    ByteBudget campaigns_kept;
    const auto name_unreadable_file = [&](std::string sentence, const std::string& unread_name) {
        if (!take_entry(campaigns_kept, sentence.size())) return note_unread(budget.unread, unread_name);
        listing.unreadable.push_back(std::move(sentence));
    };
    const fs::path campaigns = exchange::subfolder(root, exchange::kCampaigns);
    auto opened_campaigns = open_folder(campaigns);
    for (const std::string& name : opened_campaigns ? list_json_files(campaigns) : std::vector<std::string>{}) {
        const fs::path file = campaigns / name;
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
        const std::string shown = well_formed_utf8(std::string(exchange::kCampaigns) + "/" + name);
        if (!has_room_for_entry(campaigns_kept)) {
            note_unread(budget.unread, shown);
            continue;
        }
        auto bytes = read_file_in(*opened_campaigns, name, budget.reads, kMaxDocumentBytes);
        if (!bytes && bytes.error() == kPastBudgetText) {
            note_unread(budget.unread, shown);
            continue;
        }
        if (!bytes) {
            name_unreadable_file(display(file) + ": " + std::string(rules.not_json), shown);
            continue;
        }
        const auto status = read_document_leniently(*bytes, rules, campaign_status_shape());
        if (!status.verdict) {
            if (!status.verdict.error().empty())
                name_unreadable_file(display(file) + ": " + status.verdict.error(), shown);
            continue;
        }
        if (!status.record.campaigns) continue;
        for (const auto& entry : *status.record.campaigns) {
            std::set<std::string> taken;
            CampaignProgress campaign = read_campaign(entry.value_or(CampaignEntry{}), used, not_listed, taken, copies);
            // The rest of a file's campaigns are left with it once one does
            // not fit; their firings are listed on their own.
            if (!take_entry(campaigns_kept, campaign_bytes(campaign))) {
                note_unread(budget.unread, shown);
                break;
            }
            claimed.merge(taken);
            listing.campaigns.push_back(std::move(campaign));
        }
    }
    if (copies.refused > 0)
        listing.warnings.push_back(
            "The campaign files name their firings more often than Ketterly lists at once, so some campaigns are "
            "shown without all their firings. Tamsel's campaign files may be damaged; check them there.");
    if (budget.unread.count > 0)
        listing.warnings.push_back(unread_sentence(
            budget.unread, budget, "Move firings and campaigns you no longer need out of the shared folder"));

    for (auto& [test_id, firing] : used)
        if (!claimed.contains(test_id)) listing.loose.push_back(firing);
    return listing;
}

}  // namespace ketterly
