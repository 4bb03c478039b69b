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
#include "support/exchange_folders.hpp"
#include "support/inbox_files.hpp"
#include "support/read_file.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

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
    auto files = exchange::inbox_files(inbox);
    if (!files) return std::nullopt;
    for (const exchange::InboxFile& file : *files) {
        if (!file.id.starts_with(exchange::kCaseRequestIdPrefix)) continue;
        auto bytes = read_whole_file(inbox / file.file_name);
        if (!bytes) continue;
        if (auto request = read_waiting_request(*bytes, file.file_name, design_id))
            found.push_back(std::move(*request));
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
