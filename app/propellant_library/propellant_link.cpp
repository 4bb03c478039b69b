/*
 * Compares a design's propellant with the library listing and puts the result into words, JSON and
 * a refusal. check_propellant_link tries its cases in a fixed order and returns at the first that
 * holds: no identity, edited here, no readable entry, then a library revision above, below or
 * equal to the design's. The helpers pick the entry to compare and gather the change lines.
 * write_propellant_link and check_result_revision work from the finished PropellantLink, and the
 * latter matches the state by its exact text, so a renamed state has to change in both places.
 */
#include "propellant_library/propellant_link.hpp"

#include "eb/fields.hpp"
#include "propellant/propellant_identity.hpp"
#include "propellant/propellant_json.hpp"
#include "propellant/revision_diff.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// Given to the diff as its way of naming a field. A key without a spec yields nullopt, which
// leaves the naming to the diff.
std::optional<std::string> registry_label(std::string_view key) {
    if (const FieldSpec* spec = field_spec(key)) return std::string(spec->label);
    return std::nullopt;
}

// Both callers pass the design first and the library's copy second, so a given difference reads
// the same whichever state reports it.
std::vector<ChangeLine> changes_between(const Propellant& design, const Propellant& library) {
    return diff_propellants(design, library, registry_label);
}

// Every change line; a revision that changed nothing still says so.
std::vector<std::string> all_lines(const Propellant& design, const Propellant& library) {
    std::vector<std::string> lines;
    // The returned vector is a temporary that lives until the loop ends, so the texts can be moved
    // out of it instead of copied.
    for (auto& c : changes_between(design, library)) lines.push_back(std::move(c.text));
    if (lines.empty()) lines.push_back("Nothing Ketterly reads changed: only the revision number.");
    return lines;
}

// Among the entries of that id, the highest revision (none counting 0); of
// equal revisions, the last in the listing's order.
const LibraryEntry* library_entry(const LibraryListing& listing, const std::string& id) {
    const LibraryEntry* found = nullptr;
    for (const auto& e : listing.entries) {
        // An entry without an id compares unequal to every string, so it is skipped here.
        if (e.propellant.id != id) continue;
        // The >= lets a later entry replace an equal one: revisions 3, 5, 5 give the second 5, and
        // an entry without a revision ties with one at 0. The pointer leads into the listing,
        // which must outlive it.
        if (!found || e.propellant.revision.value_or(0) >= found->propellant.revision.value_or(0)) found = &e;
    }
    return found;
}

// The unreadable file that stands for this propellant: by header id first,
// then, among files without one, by header name or by library file name.
const UnreadableLibraryFile* unreadable_copy(const LibraryListing& listing, const std::string& id,
                                             const Propellant& design) {
    // This pass finishes before names are tried, so an id match late in the list still beats a
    // name match early in it.
    for (const auto& u : listing.unreadable)
        if (u.id == id) return &u;
    // Uses the design's name as it stands, not the "This propellant" wording the messages fall
    // back to.
    const std::string file = library_file_name(design.name);
    for (const auto& u : listing.unreadable)
        if (!u.id && (u.name == design.name || u.file == file)) return &u;
    return nullptr;
}

// Leaves changes, library and action empty. A caller that offers the library's copy fills in all
// three.
PropellantLink link(std::string state, std::string message, bool quiet) {
    PropellantLink l;
    l.state = std::move(state);
    l.message = std::move(message);
    l.quiet = quiet;
    return l;
}

}  // namespace

PropellantLink check_propellant_link(const Propellant& design, const LibraryListing& listing) {
    const std::optional<EditedFrom> edited = read_edited_from(design);
    // With neither an id nor an edit mark there is nothing to look up, even if the library holds a
    // propellant of the same name.
    if (!design.id && !edited) return link("local", "", true);

    // The design's own id wins over the one in the edit mark. The mark can be read here because
    // the return above rules out both being absent.
    const std::string key_id = design.id ? *design.id : edited->id;
    // 0 stands for no revision: such a design is behind a library revision 2, but level with an
    // entry that has none either.
    const std::uint32_t design_rev = design.revision ? *design.revision : edited ? edited->revision.value_or(0) : 0;
    const std::string name = is_blank(design.name) ? std::string("This propellant") : design.name;
    const LibraryEntry* entry = library_entry(listing, key_id);
    const std::uint32_t lib_rev = entry ? entry->propellant.revision.value_or(0) : 0;
    const std::string lib_rev_text = std::to_string(lib_rev);

    // Decided before revisions are compared, so an edited copy is reported as edited even when the
    // library holds the very revision it came from.
    if (edited) {
        std::string from = edited->name;
        if (edited->revision) from += " revision " + std::to_string(*edited->revision);
        PropellantLink l = link("edited",
                                "This design uses an edited copy of " + from +
                                    ": its numbers were changed here after it came from Ombrant. It is no longer that "
                                    "revision, so a calibration or validation made with it cannot be sent to Ombrant.",
                                false);
        // Without an entry there is nothing to take over, so the message goes out with no offer.
        if (entry) {
            l.changes = all_lines(design, entry->propellant);
            l.library = entry->propellant;
            l.action = "Use Ombrant's revision " + lib_rev_text;
        }
        return l;
    }

    // From here on the answers run from the most definite to the least: a file known to be
    // unreadable, a listing known to be incomplete, and last a propellant that is absent.
    if (!entry) {
        if (const UnreadableLibraryFile* u = unreadable_copy(listing, key_id, design))
            return link("unreadable",
                        name + " is in Ombrant's library as " + u->file + ", but Ketterly could not read that file: " +
                            u->reason + " This design keeps its own copy, unchanged.",
                        false);
        // Never "not in the library" for a library not listed whole.
        if (listing.not_listed > 0)
            return link("unreadable",
                        name + " may be in Ombrant's library: Ketterly did not list every file of it this time. This "
                               "design keeps its own copy, unchanged.",
                        false);
        if (key_id == kShippedPropellantId)
            return link("missing",
                        name + " came with Ketterly. To change it, open it in Ombrant (it ships there too) and "
                               "publish it; this design then offers the new revision.",
                        true);
        return link("missing",
                    name + " is not in Ombrant's library on this computer under this id: it was never published "
                           "here, or it was replaced there by a new propellant. This design keeps its own copy, "
                           "unchanged.",
                    true);
    }

    const std::string& lib_name = entry->propellant.name;
    if (lib_rev > design_rev) {
        PropellantLink l = link("newer",
                                "Ombrant has revision " + lib_rev_text + " of " + lib_name +
                                    ". This design was made with revision " +
                                    (design_rev == 0 ? std::string("(none)") : std::to_string(design_rev)) + ".",
                                false);
        // Carries every change line, marked or not, because a new revision is offered even if just
        // its name changed.
        l.changes = all_lines(design, entry->propellant);
        l.library = entry->propellant;
        l.action = "Update to revision " + lib_rev_text;
        return l;
    }
    // No offer is made here: taking the library's copy would put the design back to an earlier
    // revision.
    if (lib_rev < design_rev)
        return link("older",
                    "The library holds revision " + lib_rev_text + " of " + lib_name +
                        ", which is older than revision " + std::to_string(design_rev) +
                        " this design was made with. The library file was put back to an earlier copy (another "
                        "computer, or a restored backup). This design keeps its own, newer copy. Publish " +
                        lib_name + " again from Ombrant to bring the library up to date.",
                    false);

    // The revisions are equal here, so the values decide. Lines not marked as mattering are
    // dropped: a design that differs by name alone ends up with an empty list and counts as
    // current.
    std::vector<std::string> marked;
    for (auto& c : changes_between(design, entry->propellant))
        if (c.matters) marked.push_back(std::move(c.text));
    if (marked.empty()) return link("current", "", true);
    PropellantLink l = link("differs",
                            "This design's copy of " + name + " is not what Ombrant published as revision " +
                                std::to_string(design_rev) +
                                ": it was changed in Ketterly. Results from it cannot be sent to Ombrant until it "
                                "matches.",
                            false);
    l.changes = std::move(marked);
    l.library = entry->propellant;
    l.action = "Use Ombrant's revision " + lib_rev_text;
    return l;
}

// The keys come out in the order they are set here. An absent library or action is written as null
// rather than left out, so a reader finds the same six keys in every state.
OrderedJson write_propellant_link(const PropellantLink& link) {
    OrderedJson out = OrderedJson::object();
    out["state"] = link.state;
    out["message"] = link.message;
    out["changes"] = link.changes;
    out["library"] = link.library ? write_propellant(*link.library) : OrderedJson(nullptr);
    out["action"] = link.action ? OrderedJson(*link.action) : OrderedJson(nullptr);
    out["quiet"] = link.quiet;
    return out;
}

// Stops a result for "differs" alone; every other state, "edited" and "older" included, gives
// nullopt. Two change lines A and B are joined as "It differs in: A; B."
std::optional<std::string> check_result_revision(const Propellant& propellant, const LibraryListing& listing) {
    const PropellantLink link = check_propellant_link(propellant, listing);
    if (link.state != "differs") return std::nullopt;
    std::string groups;
    for (const auto& change : link.changes) groups += (groups.empty() ? "" : "; ") + change;
    return link.message + " It differs in: " + groups + ". Press " + link.action.value_or("Use Ombrant's revision") +
           " on the Propellant page, then run this again.";
}

}  // namespace ketterly
