/*
 * Searches an inbox folder for case requests that name one design, picks the newest and renders it
 * as compact JSON, or as the text null. The finder filters files by their id prefix and hands the
 * bytes to the reader, which answers with nothing for a text it cannot use. The finder then sorts
 * what was accepted, and the writer takes its result as it stands. No state is kept between calls.
 */
#include "case_link/waiting_request.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <tuple>
#include <vector>

#include "case_link/case_request.hpp"
#include "json/document_envelope.hpp"
#include "json/write.hpp"
#include "support/exchange_folders.hpp"
#include "support/inbox_files.hpp"
#include "support/folder_file.hpp"
#include "support/read_file.hpp"

namespace ketterly {

namespace fs = std::filesystem;

std::optional<WaitingCaseRequest> read_waiting_request(std::string_view text, std::string_view file_name,
                                                       std::string_view design_id) {
    // Any version is looked at, and leniently: only its motor and pressure
    // are read, and a request still waiting blocks sending another whatever
    // wrote it.
    static constexpr DocumentRules rules = any_version_of(kCaseRequestFormat);
    const auto read = read_document_leniently(text, rules, case_request_shape());
    if (!read.verdict) return std::nullopt;
    const CaseRequestDocument& doc = read.record;
    // Lenient reading can leave a member unread without giving up the document, so the notes are
    // asked before the id is compared.
    if (!read.notes.was_read("/motor/id") || doc.motor.id != design_id) return std::nullopt;

    WaitingCaseRequest request;
    if (read.notes.was_read("/id")) {
        request.id = doc.id;
    } else {
        // Repeated endings all go, so "wnq_a.json.json" gives "wnq_a". The match is
        // case-sensitive: "wnq_x.JSON" stays whole.
        std::string_view stem = file_name;
        while (stem.ends_with(".json")) stem.remove_suffix(5);
        request.id = std::string(stem);
    }
    request.created_utc = doc.created_utc;
    // A revision beyond 32 bits is none this program wrote: it reads as none
    // rather than being wrapped round to a small one.
    request.revision = doc.motor.revision;
    if (read.notes.was_read("/pressure/meop_target")) request.meop_target = doc.pressure.meop_target;
    return request;
}

std::optional<WaitingCaseRequest> find_waiting_case_request(const fs::path& inbox, std::string_view design_id) {
    std::vector<WaitingCaseRequest> found;
    auto files = exchange::inbox_files(inbox);
    if (!files) return std::nullopt;
    for (const exchange::InboxFile& file : *files) {
        if (!file.id().starts_with(exchange::kCaseRequestIdPrefix)) continue;
        auto bytes = read_file_in(inbox, file.file_name);
        // A file taken away since the folder was listed is skipped, and the rest still count.
        if (!bytes) continue;
        if (auto request = read_waiting_request(*bytes, file.file_name, design_id))
            found.push_back(std::move(*request));
    }
    if (found.empty()) return std::nullopt;
    // Times are compared as text, which follows time only while requests write them in one format.
    // An empty time sorts as the oldest, and on equal times the greater id wins.
    std::stable_sort(found.begin(), found.end(), [](const WaitingCaseRequest& a, const WaitingCaseRequest& b) {
        return std::tie(a.created_utc, a.id) < std::tie(b.created_utc, b.id);
    });
    WaitingCaseRequest newest = std::move(found.back());
    // The list is not empty here, so the subtraction cannot wrap; four requests give 3.
    newest.older = static_cast<std::uint32_t>(found.size() - 1);
    return newest;
}

std::string write_waiting_request(const std::optional<WaitingCaseRequest>& request) {
    if (!request) return "null";
    OrderedJson out = OrderedJson::object();
    out["id"] = request->id;
    out["created_utc"] = request->created_utc;
    out["revision"] = or_null(request->revision);
    // JSON has no infinity or NaN, so such a target is written as null.
    out["meop_target"] = request->meop_target && std::isfinite(*request->meop_target)
                             ? OrderedJson(*request->meop_target)
                             : OrderedJson(nullptr);
    out["older"] = request->older;
    return to_compact(out);
}

}  // namespace ketterly
