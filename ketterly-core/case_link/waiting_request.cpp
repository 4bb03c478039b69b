#include "case_link/waiting_request.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <tuple>
#include <vector>

#include "case_link/case_request.hpp"
#include "json/document_envelope.hpp"
#include "json/write.hpp"
#include "support/folder_listing.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

bool is_request_file_name(std::string_view name) {
    if (name.size() < 6 || !name.starts_with("wnq_")) return false;
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && name.size() - dot - 1 == 4 &&
           ascii_lowercase(name.substr(dot + 1)) == "json";
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<WaitingCaseRequest> read_waiting_request(std::string_view text, std::string_view file_name,
                                                       std::string_view design_id) {
    // Any version is looked at: only its motor and pressure are read, and a
    // request still waiting blocks sending another whatever wrote it.
    static constexpr DocumentRules rules = any_version_of(kCaseRequestFormat);
    auto parsed = read_document_value(text, rules);
    if (!parsed) return std::nullopt;
    const Json& doc = *parsed;
    const Json* motor = member(doc, "motor");
    const Json* motor_id = motor ? member(*motor, "id") : nullptr;
    if (!motor_id || !motor_id->is_string() || motor_id->get_ref<const std::string&>() != design_id)
        return std::nullopt;

    WaitingCaseRequest request;
    if (const Json* id = member(doc, "id"); id && id->is_string()) {
        request.id = id->get<std::string>();
    } else {
        std::string_view stem = file_name;
        while (stem.ends_with(".json")) stem.remove_suffix(5);
        request.id = std::string(stem);
    }
    if (const Json* created = member(doc, "created_utc"); created && created->is_string())
        request.created_utc = created->get<std::string>();
    // A revision beyond 32 bits is none this program wrote: it counts as
    // unreadable rather than being wrapped round to a small one.
    if (const Json* revision = member(*motor, "revision"); revision && revision->is_number_unsigned()) {
        const auto r = revision->get<std::uint64_t>();
        if (r <= std::numeric_limits<std::uint32_t>::max()) request.revision = static_cast<std::uint32_t>(r);
    }
    const Json* pressure = member(doc, "pressure");
    if (const Json* target = pressure ? member(*pressure, "meop_target") : nullptr; target && target->is_number())
        request.meop_target = target->get<double>();
    return request;
}

std::optional<WaitingCaseRequest> find_waiting_case_request(const fs::path& inbox, std::string_view design_id) {
    std::vector<WaitingCaseRequest> found;
    auto entries = list_folder(inbox);
    if (!entries) return std::nullopt;
    for (const FolderEntry& entry : *entries) {
        if (!entry.is_plain_file() || !is_request_file_name(entry.name)) continue;
        auto bytes = read_whole_file(entry.path);
        if (!bytes) continue;
        if (auto request = read_waiting_request(*bytes, entry.name, design_id)) found.push_back(std::move(*request));
    }
    if (found.empty()) return std::nullopt;
    std::stable_sort(found.begin(), found.end(), [](const WaitingCaseRequest& a, const WaitingCaseRequest& b) {
        return std::tie(a.created_utc, a.id) < std::tie(b.created_utc, b.id);
    });
    WaitingCaseRequest newest = std::move(found.back());
    newest.older = static_cast<std::uint32_t>(found.size() - 1);
    return newest;
}

std::string write_waiting_request(const std::optional<WaitingCaseRequest>& request) {
    if (!request) return "null";
    OrderedJson out = OrderedJson::object();
    out["id"] = request->id;
    out["created_utc"] = request->created_utc;
    out["revision"] = or_null(request->revision);
    out["meop_target"] = request->meop_target && std::isfinite(*request->meop_target)
                             ? OrderedJson(*request->meop_target)
                             : OrderedJson(nullptr);
    out["older"] = request->older;
    return to_compact(out);
}

}  // namespace ketterly
