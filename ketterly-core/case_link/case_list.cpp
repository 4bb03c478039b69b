/*
 * Turns a case design listing into the JSON text the page gets. Each case is built as an ordered
 * JSON value and printed compactly, while the outer object and the plain lists are appended
 * straight to one string. Members keep the order in which they are added.
 */
#include "case_link/case_list.hpp"

#include "design/case_ref_json.hpp"
#include "json/compact_text.hpp"
#include "json/write.hpp"

namespace ketterly {

namespace {

OrderedJson motor_value(const CaseMotor& motor) {
    OrderedJson out = OrderedJson::object();
    out["id"] = motor.id;
    // An absent revision is written as null, while the optional members below are left out
    // altogether.
    out["revision"] = or_null(motor.revision);
    out["name"] = motor.name;
    if (motor.erosive) out["erosive"] = *motor.erosive;
    if (motor.loads_utc) out["loads_utc"] = *motor.loads_utc;
    append_extra(out, motor.extra);
    return out;
}

OrderedJson case_entry(const CaseDesign& design) {
    OrderedJson out = OrderedJson::object();
    out["case"] = write_case_ref(design.case_ref);
    out["interface"] = write_interface(design.interface);
    out["file"] = design.file;
    if (design.motor) out["motor"] = motor_value(*design.motor);
    if (design.saved_utc) out["saved_utc"] = *design.saved_utc;
    // The member appears only when some part of the file could not be read.
    if (!design.unread.empty()) out["unread"] = design.unread;
    return out;
}

}  // namespace

// The caller must have opened the object and closes it afterwards. Commas between list entries are
// placed here, and those between members are left to open_field. An empty list still gives `[]`.
void write_unreadable_field(std::string& out, const std::vector<UnreadableFile>& files) {
    open_field(out, "unreadable");
    out += '[';
    for (size_t i = 0; i < files.size(); ++i) {
        const UnreadableFile& f = files[i];
        if (i > 0) out += ',';
        out += '{';
        open_field(out, "file");
        append_json_string(out, f.file);
        open_field(out, "reason");
        append_json_string(out, f.reason);
        if (f.id) {
            open_field(out, "id");
            append_json_string(out, *f.id);
        }
        if (f.name) {
            open_field(out, "name");
            append_json_string(out, *f.name);
        }
        out += '}';
    }
    out += ']';
}

std::string write_cases_list(const CaseDesignListing& listing) {
    std::string out = "{";
    open_field(out, "folder");
    append_json_string(out, listing.folder);
    open_field(out, "cases");
    out += '[';
    for (size_t i = 0; i < listing.cases.size(); ++i) {
        if (i > 0) out += ',';
        out += to_compact(case_entry(listing.cases[i]));
    }
    out += ']';
    write_unreadable_field(out, listing.unreadable);
    // The last member, so the closing text below ends both this list and the object.
    open_field(out, "shadowed");
    out += '[';
    for (size_t i = 0; i < listing.shadowed.size(); ++i) {
        if (i > 0) out += ',';
        append_json_string(out, listing.shadowed[i]);
    }
    out += "]}";
    return out;
}

}  // namespace ketterly
