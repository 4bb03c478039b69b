/*
 * Turns the case design files of a folder into designs and picks the one a case link names. Tables
 * of record shapes tie the JSON keys to struct members. read_case_design_text takes the bytes of
 * one file to a design or to a file set aside with a sentence; read_case_design does so for a
 * folder within one budget, then keeps a single design per case id. find_linked_case reads the
 * file named after the id first and weighs it against that listing, using the same order of
 * preference. Nothing read is kept between calls; only the shapes are built once and stay.
 */
#include "case_link/case_design.hpp"

#include <algorithm>
#include <system_error>
#include <tuple>
#include <variant>

#include "case_link/case_id.hpp"
#include "design/case_ref_json.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "support/folder_file.hpp"
#include "support/folder_listing.hpp"
#include "support/name_order.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCaseDesignFormat = "brennock.wendle.design";
constexpr std::string_view kCaseDesignExtension = "wndl";

// The one table behind both read_interface_value and write_interface, so a member added here is
// read and written together. The rows stand in the order the members are written. Keys without a
// row go to extra.
const RecordShape<Interface>& interface_shape() {
    using I = Interface;
    // Rows given this are written as null when empty. grain_aft_from_exit has no such mark and is
    // left out instead.
    constexpr auto null = WhenAbsent::written_null;
    static const RecordShape<Interface> shape{
        "Interface",
        {
            defaulted("pressure_basis", &I::pressure_basis, text_kind),
            optional("case_od", &I::case_od, f64_kind, null),
            optional("case_id", &I::case_id, f64_kind, null),
            optional("liner_thickness", &I::liner_thickness, f64_kind, null),
            optional("liner_material", &I::liner_material, text_kind, null),
            optional("bore_d", &I::bore_d, f64_kind, null),
            optional("grain_length", &I::grain_length, f64_kind, null),
            optional("meop", &I::meop, f64_kind, null),
            optional("meop_basis", &I::meop_basis, text_kind, null),
            optional("meop_provenance", &I::meop_provenance, text_kind, null),
            optional("design_pressure", &I::design_pressure, f64_kind, null),
            optional("proof_pressure", &I::proof_pressure, f64_kind, null),
            optional("burst_pressure", &I::burst_pressure, f64_kind, null),
            optional("df_ultimate", &I::df_ultimate, f64_kind, null),
            optional("df_yield", &I::df_yield, f64_kind, null),
            optional("nozzle_throat_max_d", &I::nozzle_throat_max_d, f64_kind, null),
            optional("construction", &I::construction, text_kind, null),
            optional("material", &I::material, text_kind, null),
            optional("retention", &I::retention, text_kind, null),
            defaulted("proof_tested", &I::proof_tested, bool_kind),
            optional("proof_provenance", &I::proof_provenance, text_kind, null),
            defaulted("liner_case_bonded", &I::liner_case_bonded, bool_kind),
            optional("hardware_mass", &I::hardware_mass, f64_kind, null),
            optional("overall_length", &I::overall_length, f64_kind, null),
            optional("aft_overhang", &I::aft_overhang, f64_kind, null),
            optional("hardware_cg_from_aft", &I::hardware_cg_from_aft, f64_kind, null),
            optional("grain_aft_from_exit", &I::grain_aft_from_exit, f64_kind),
            optional("nozzle_exit_d", &I::nozzle_exit_d, f64_kind, null),
        },
        &I::extra};
    return shape;
}

// Only the id is required. A motor block without one does not read, and a design file then simply
// has no motor.
const RecordShape<CaseMotor>& case_motor_shape() {
    static const RecordShape<CaseMotor> shape{"CaseMotor",
                                              {
                                                  required("id", &CaseMotor::id, text_kind),
                                                  optional("revision", &CaseMotor::revision, u32_kind),
                                                  defaulted("name", &CaseMotor::name, text_kind),
                                                  optional("erosive", &CaseMotor::erosive, text_kind),
                                                  optional("loads_utc", &CaseMotor::loads_utc, text_kind),
                                              },
                                              &CaseMotor::extra};
    return shape;
}

// A case design file as this program looks at it: the case block, the
// interface and the motor each read by their own rules, and when it was saved.
struct CaseDesignFile {
    // Holds defaults where the file could not be read, so its values count only after the notes of
    // the lenient reading confirm them.
    CaseRef case_ref;
    Json interface;                  // read by read_case_design_value
    std::optional<CaseMotor> motor;  // kept only when it reads whole
    std::optional<std::string> saved_utc;
};

const RecordShape<CaseDesignFile>& case_design_file_shape() {
    using F = CaseDesignFile;
    // Reads the motor block as one unit by its own strict reader. A wrong kind in one of its known
    // members costs the block, not the file.
    static const auto whole_motor = kind_of(read_case_motor, [](const CaseMotor& motor) {
        return write_record(case_motor_shape(), motor);
    });
    static const RecordShape<CaseDesignFile> shape{"CaseDesign",
                                                   {
                                                       required("case", &F::case_ref, record_of(case_ref_shape())),
                                                       defaulted("interface", &F::interface, json_kind),
                                                       optional("motor", &F::motor, whole_motor),
                                                       optional("saved_utc", &F::saved_utc, text_kind),
                                                   }};
    return shape;
}

// The last dot decides: "a.b.WNDL" is a case design file, "a.wndl.bak" is not, and neither is a
// file called just ".wndl".
bool is_case_design_file_name(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return equals_ignoring_ascii_case(name.substr(dot + 1), kCaseDesignExtension);
}

// About what the listing holds of a design read from a file of `bytes`:
// no more than the file holds.
std::uint64_t entry_bytes(const UnreadableFile& u) {
    return u.file.size() + u.reason.size() + u.id.value_or("").size() + u.name.value_or("").size();
}

// True when `a` is preferred to `b`, two designs of the same case id.
bool preferred(const CaseDesign& a, const CaseDesign& b) {
    // The later revision wins whatever its file is called; among equal revisions the file named
    // after the id comes first, then the greater saved_utc compared as text, a missing one ranking
    // lowest. Revision 3 in copy.wndl beats revision 2 in the case's own file. The last step
    // compares names with a strict greater-than, so a design is never preferred to itself, which
    // both the sort and find_linked_case need.
    if (a.case_ref.revision != b.case_ref.revision) return a.case_ref.revision > b.case_ref.revision;
    const std::string canonical = a.case_ref.id + "." + std::string(kCaseDesignExtension);
    const bool a_canonical = equals_ignoring_ascii_case(a.file, canonical);
    const bool b_canonical = equals_ignoring_ascii_case(b.file, canonical);
    if (a_canonical != b_canonical) return a_canonical;
    const std::string a_saved = a.saved_utc.value_or(""), b_saved = b.saved_utc.value_or("");
    if (a_saved != b_saved) return a_saved > b_saved;
    return a.file > b.file;
}

}  // namespace

Result<Interface> read_interface_value(const Json& value) { return read_record(interface_shape(), value); }

OrderedJson write_interface(const Interface& interface) { return write_record(interface_shape(), interface); }

std::pair<Interface, std::vector<std::string>> read_case_design_value(const Json& value) {
    if (!value.is_object()) return {Interface{}, {"interface"}};
    // The usual case: the whole object reads and nothing is listed as unread.
    if (auto whole = read_interface_value(value)) return {std::move(*whole), {}};
    std::vector<std::string> unread;
    Json kept = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {  // keys in byte order
        // Each member is tried in an object of its own, which works because no row of the shape is
        // required. With {"bore_d":0.05,"meop":"x"} the bore is kept and "meop" is listed.
        Json alone = Json::object();
        alone[it.key()] = it.value();
        if (read_interface_value(alone)) kept[it.key()] = it.value();
        else unread.push_back(it.key());
    }
    // The kept members are read together once more to fill a single interface; should that fail,
    // the default one is returned with the same list.
    auto rest = read_interface_value(kept);
    return {rest ? std::move(*rest) : Interface{}, std::move(unread)};
}

std::variant<CaseDesign, UnreadableFile> read_case_design_text(std::string_view bytes, std::string file) {
    static constexpr DocumentRules rules{
        .envelope = {.format = kCaseDesignFormat,
                     .highest = 1,
                     .lowest = 1,
                     .other_kind = "It is not a Wendle design.",
                     .no_version = "It has no format version Ketterly knows.",
                     .newer = "It was saved by a newer Wendle (design format version {version}). Update Ketterly to "
                              "read it."},
        .not_json = "It is not valid JSON: {fault}.",
        // Said only of an envelope given twice: the file is read leniently.
        .unreadable = "It is damaged: {fault}.",
    };
    // Read leniently, so that a file set aside still tells the case it names.
    const auto read = read_document_leniently(bytes, rules, case_design_file_shape());
    const CaseDesignFile& doc = read.record;
    // Filled before the first refusal, so that every return below carries what the case block
    // said. find_linked_case uses the id to tell that a file set aside is the linked case.
    UnreadableFile unreadable{file, {}, {}, {}};
    // A value that was not read leaves a default in the record, so the notes are asked as well as
    // the id's form.
    if (read.notes.was_read("/case/id") && is_case_id(doc.case_ref.id)) unreadable.id = doc.case_ref.id;
    if (!doc.case_ref.name.empty()) unreadable.name = doc.case_ref.name;
    // Asked only after the id and name are taken, since a file with the wrong format or version
    // may still name its case.
    if (!read.verdict) {
        unreadable.reason = read.verdict.error();
        return unreadable;
    }
    if (!unreadable.id) {
        unreadable.reason = "It has no valid case id.";
        return unreadable;
    }
    // A revision beyond 32 bits does not read: cut to its low bits it would
    // name another revision.
    if (!read.notes.was_read("/case/revision")) {
        unreadable.reason = "It has no revision.";
        return unreadable;
    }

    CaseDesign design;
    // The id is present here because the check above returned without one. A missing name is no
    // reason to set a file aside and becomes empty text.
    design.case_ref = CaseRef{*unreadable.id, doc.case_ref.revision, unreadable.name.value_or("")};
    // Faults in the interface do not set the file aside; they are carried along in design.unread.
    std::tie(design.interface, design.unread) = read_case_design_value(doc.interface);
    design.file = std::move(file);
    // A motor block whose id is not a design id is dropped, and the case is still listed.
    if (doc.motor && is_design_id(doc.motor->id)) design.motor = *doc.motor;
    design.saved_utc = doc.saved_utc;
    return design;
}

Result<CaseMotor> read_case_motor(const Json& value) { return read_record(case_motor_shape(), value); }

// A missing provenance is not assumed, and the word must match whole.
bool is_assumed(const Interface& interface) {
    return interface.meop_provenance && equals_ignoring_ascii_case(*interface.meop_provenance, "assumed");
}

// Reads file by file, then sorts and sifts. The steps after the loop depend on their order:
// designs are grouped by id before duplicates are taken out, and only then sorted by name for
// display.
CaseDesignListing read_case_design(const fs::path& folder) {
    CaseDesignListing listing;
    listing.folder = folder.string();
    auto open = open_folder(folder);
    auto entries = list_folder(folder);
    // A folder that cannot be opened or listed gives the same answer as an empty one, with its
    // path filled in.
    if (!open || !entries) return listing;
    std::vector<CaseDesign> designs;
    // Shared by the whole loop. Its reads part is handed to each file read, its kept part is
    // charged with what the listing holds, and unread notes the files passed over.
    ListingBudget budget;
    for (const FolderEntry& entry : *entries) {
        // The cleaned name is for matching and for messages. The file itself is opened by
        // entry.name, since a repaired name might not exist in the folder.
        const std::string file = well_formed_utf8(entry.name);
        if (!is_case_design_file_name(file)) continue;
        // Folders are passed over; anything else that is not a regular file
        // goes to the reader, which refuses it without waiting on it.
        if (entry.kind == EntryKind::folder) continue;
        // A file is read only while the listing has room for what it keeps.
        if (!has_room_for_entry(budget.kept)) {
            note_unread(budget.unread, file);
            continue;
        }
        auto bytes = read_file_in(*open, entry.name, budget.reads);
        // Running out of budget says nothing about the file, so it is noted as unread; other
        // failures to open become an entry of their own with the reason.
        if (!bytes && bytes.error() == kPastBudgetText) {
            note_unread(budget.unread, file);
            continue;
        }
        auto read = bytes ? read_case_design_text(*bytes, file)
                          : UnreadableFile{file, "It could not be opened (" + bytes.error() + ").", {}, {}};
        // A design costs what its file holds; a file set aside, its sentence.
        const std::uint64_t kept =
            std::holds_alternative<CaseDesign>(read) ? bytes->size() : entry_bytes(std::get<UnreadableFile>(read));
        // Charged only once the file is read, as the cost depends on the outcome. A file that no
        // longer fits is noted and its result dropped, and the loop goes on, since a smaller one
        // may still fit.
        if (!take_entry(budget.kept, kept)) {
            note_unread(budget.unread, file);
            continue;
        }
        if (auto* design = std::get_if<CaseDesign>(&read)) designs.push_back(std::move(*design));
        else listing.unreadable.push_back(std::move(std::get<UnreadableFile>(read)));
    }

    // Puts designs of one id side by side with the preferred one in front, which the next loop
    // relies on.
    std::stable_sort(designs.begin(), designs.end(), [](const CaseDesign& a, const CaseDesign& b) {
        if (a.case_ref.id != b.case_ref.id) return a.case_ref.id < b.case_ref.id;
        return preferred(a, b);
    });
    for (auto& d : designs) {
        // Comparing with the last case kept is enough after that sort. Three files of one id give
        // one case and two names in shadowed.
        if (!listing.cases.empty() && listing.cases.back().case_ref.id == d.case_ref.id) {
            listing.shadowed.push_back(std::move(d.file));
        } else {
            listing.cases.push_back(std::move(d));
        }
    }
    // Names compared in full Unicode lower case, so "Éclat" sorts among the E's.
    std::stable_sort(listing.cases.begin(), listing.cases.end(), [](const CaseDesign& a, const CaseDesign& b) {
        const std::string an = lower_case_text(a.case_ref.name), bn = lower_case_text(b.case_ref.name);
        if (an != bn) return an < bn;
        // Cases of the same name keep a fixed order by id, whatever order the folder was listed
        // in.
        return a.case_ref.id < b.case_ref.id;
    });
    // Sorted before the budget's entry is appended, so that entry stays last whatever file it
    // names.
    std::stable_sort(listing.unreadable.begin(), listing.unreadable.end(),
                     [](const UnreadableFile& a, const UnreadableFile& b) { return a.file < b.file; });
    std::stable_sort(listing.shadowed.begin(), listing.shadowed.end());
    // The files left unread, named last, by the first of them.
    if (budget.unread.count > 0) {
        const UnreadFiles& unread = budget.unread;
        listing.unreadable.push_back(
            {unread.named.front(),
             unread_sentence(unread, budget, "Move the case files you no longer need out of the Cases folder"),
             {},
             {}});
    }
    return listing;
}

LinkedCase find_linked_case(const std::optional<CaseRef>& link, const fs::path& folder) {
    // The id is checked before a file name is built from it.
    if (!link || !is_case_id(link->id)) return {};
    const auto not_read = [&](const std::string& file, const std::string& reason) {
        return "Ketterly could not read the linked case's file " + well_formed_utf8((folder / file).string()) + ". " +
               reason;
    };
    std::optional<CaseDesign> found;
    std::string unread;
    // The case's own file, whatever the rest of the folder holds.
    const std::string own = link->id + "." + std::string(kCaseDesignExtension);
    if (auto bytes = read_file_in(folder, own)) {
        auto read = read_case_design_text(*bytes, own);
        if (auto* design = std::get_if<CaseDesign>(&read)) {
            // A file may be named after one case and hold another. It is then passed over without
            // a message, and the folder is searched as usual.
            if (design->case_ref.id == link->id) found = std::move(*design);
        } else {
            // Kept aside, not returned: another file of the folder may still hold the case.
            unread = not_read(own, std::get<UnreadableFile>(read).reason);
        }
    } else if (!is_missing_file_text(bytes.error())) {
        unread = not_read(own, "It could not be opened (" + bytes.error() + ").");
    }

    // Another file of the folder may hold a later revision of the case.
    CaseDesignListing listing = read_case_design(folder);
    // The listing has at most one design per id. If it is the very file read above, preferred
    // finds no difference and the first reading stays; revision 3 in another file replaces
    // revision 2 from the case's own.
    for (CaseDesign& design : listing.cases)
        if (design.case_ref.id == link->id && (!found || preferred(design, *found))) found = std::move(design);
    // From here the answers go from the surest to the vaguest: a design, the fault of the case's
    // own file, a file set aside that names this id, and last the files that told no id.
    if (found) return {std::move(found), {}};
    if (!unread.empty()) return {std::nullopt, std::move(unread)};
    for (const UnreadableFile& file : listing.unreadable)
        if (file.id == link->id) return {std::nullopt, not_read(file.file, file.reason)};
    // A file left unread tells no case id: the linked case may be one.
    std::vector<std::string> unknown;
    // The entry for files left out by the budget has no id either, so it is counted here and the
    // answer does not claim that the case is absent.
    for (const UnreadableFile& file : listing.unreadable)
        if (!file.id) unknown.push_back(file.file);
    if (!unknown.empty())
        return {std::nullopt, "The linked case is not among the case files Ketterly could read in " +
                                  well_formed_utf8(folder.string()) + ", and it may be in " + english_list(unknown) +
                                  ", which could not be read."};
    // Neither a design nor a sentence: each file that was set aside named some other case, so the
    // folder holds none for this link.
    return {};
}

}  // namespace ketterly
