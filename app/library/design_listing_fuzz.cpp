// Feeds arbitrary bytes to the design library's scan as a design file in the
// Motors folder: the file is listed once, as a design or as unreadable with a
// reason; the listing the page is given and the index entry are JSON that
// reads back (a sum too large for a number written as null); a design listed
// with an id kept whole is one the scans by id find as well; and a scan
// within a listing's budget lists the file as the scan without one does.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "design/design_scan.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/design_listing.hpp"
#include "support/fuzz_folder_test_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    static const std::filesystem::path folder = fuzz_folder("design-library") / "Motors";
    put_fuzz_file(folder / "fuzz.kty", std::string_view(reinterpret_cast<const char*>(data), size));

    const DesignListing listing = scan_design_library(folder);
    if (listing.entries.size() + listing.unreadable.size() != 1) std::abort();
    for (const UnreadableDesign& u : listing.unreadable)
        if (u.file != "fuzz.kty" || u.reason.empty()) std::abort();
    if (!parse_json(to_compact(write_design_listing(listing)))) std::abort();
    for (const auto& [file, entry] : listing.index_entries)
        if (!parse_json(to_pretty(entry))) std::abort();
    for (const DesignEntry& e : listing.entries) {
        if (e.file != "fuzz.kty") std::abort();
        // An id longer than the listing keeps is listed shortened, so longer
        // than kListedTextChars bytes.
        if (!e.id || e.id->size() > kListedTextChars) continue;
        if (designs_with_ids(folder, {*e.id}).size() != 1) std::abort();
        if (newest_design_file_with_id(folder, *e.id) != folder / "fuzz.kty") std::abort();
    }
    // Within a listing's budget the file reads as it does without one, and
    // the design named by its id is this one.
    ByteBudget budget;
    const DesignListing budgeted = scan_design_library(folder, budget);
    if (budgeted.entries.size() != listing.entries.size() || budgeted.unreadable.size() != listing.unreadable.size())
        std::abort();
    for (const DesignEntry& e : budgeted.entries) {
        const DesignEntry* found = e.id ? newest_design_with_id(budgeted, *e.id) : nullptr;
        if (e.id && (!found || found->name != listing.entries[0].name)) std::abort();
    }
    return 0;
}
