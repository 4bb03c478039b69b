/*
 * Tells the page whether Wendle can take a motor, previews and sends a request for a case, and
 * reports on a request still waiting. Preview and sending share their first steps: the linked case
 * is looked up and the loads are built for its liner. The preview stops there and turns the
 * pressures into figures and a note. Sending checks Wendle's presence and the choices first, then
 * writes the loads and after them the request into Wendle's inbox. The command functions supply
 * the app's folder, runs, clock and desktop to the body functions.
 */
#include "case_requests/case_request_commands.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "case_link/case_design.hpp"
#include "case_link/case_id.hpp"
#include "case_link/waiting_request.hpp"
#include "design/erosive_run_json.hpp"
#include "files/shared_folders.hpp"
#include "json/compact_text.hpp"
#include "json/write.hpp"
#include "platform/deep_link.hpp"
#include "platform/platform.hpp"
#include "support/exchange_folders.hpp"
#include "support/text.hpp"
#include "support/utc_time.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// Looked for in what Wendle's presence record accepts. A change here alone would make an installed
// Wendle count as too old for requests.
constexpr std::string_view kRequestTag = "brennock.case-request/1";

// The linked case among the case designs of the shared Cases folder; a
// linked case whose file cannot be read is refused, with `unread_then` saying
// what was not done, rather than taken for no case.
Result<std::optional<CaseDesign>> linked_case_design(const Motor& motor, const fs::path& shared,
                                                     std::string_view unread_then) {
    LinkedCase linked = find_linked_case(motor.case_ref, exchange::subfolder(shared, exchange::kCases));
    if (!linked.unread.empty()) return fail(linked.unread + " " + std::string(unread_then));
    // No design and nothing unread means there is no linked case, which is an answer and not a
    // failure.
    return std::move(linked.design);
}

// Takes pascals: 5e6 gives "5.00 MPa". Callers subtract the ambient pressure first when the text
// says gauge.
std::string mpa_text(double pa) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f MPa", pa / 1e6);
    return text;
}

// JSON has no infinity or NaN, so such a figure is sent as null.
OrderedJson number_or_null(double x) { return std::isfinite(x) ? OrderedJson(x) : OrderedJson(nullptr); }

// Each member of `members` into an object being written.
void append_members(std::string& out, const OrderedJson& members) {
    // The caller writes the outer braces. That way several groups of members, and the status
    // between them, end up in one object in a chosen order.
    for (auto it = members.begin(); it != members.end(); ++it) {
        open_field(out, it.key());
        out += to_compact(it.value());
    }
}

// What the state and a refused request say of a Wendle newer than this
// program, or none.
std::optional<std::string> newer_wendle_text(const platform::SiblingPresence& presence) {
    if (!presence.newer_version) return std::nullopt;
    return "Wendle on this computer is newer than this Ketterly: its presence record is of version " +
           std::to_string(*presence.newer_version) +
           ", and Ketterly reads version 1. Update Ketterly to send Wendle a motor.";
}

// Why the case program cannot take a request, or none: newer than this
// program, never run here, or too old for requests.
std::optional<std::string> wendle_refusal(const platform::SiblingPresence& presence) {
    // Asked first, because a newer Wendle may come without a record that can be read here; the
    // next test would then claim that it was never run.
    if (auto newer = newer_wendle_text(presence)) return newer;
    if (!presence.record) return std::string("Wendle has not been run on this computer. Install it and open it once.");
    // Uses the record, so it has to follow the test for a missing one.
    if (!platform::presence_accepts(presence.record, kRequestTag))
        return "Wendle " + presence.record->app_version +
               " cannot take a motor from Ketterly yet. Update Wendle, or in Wendle use Fit to a Ketterly motor "
               "and choose this design.";
    return std::nullopt;
}

}  // namespace

std::optional<platform::Presence> read_wendle_presence(const fs::path& shared) {
    return platform::read_sibling_presence(shared, exchange::kCaseProgram).record;
}

std::string wendle_state_body(const std::optional<fs::path>& shared) {
    // Without a shared folder the presence stays empty, and the state reads as not installed
    // instead of failing.
    platform::SiblingPresence presence;
    if (shared) presence = platform::read_sibling_presence(*shared, exchange::kCaseProgram);
    const std::optional<platform::Presence>& record = presence.record;
    OrderedJson out = OrderedJson::object();
    // A Wendle too new for its record to be read is still installed. Its version is then taken
    // from newer_app_version.
    out["installed"] = record.has_value() || presence.newer_version.has_value();
    out["version"] = record ? record->app_version : presence.newer_app_version;
    out["takes_requests"] = platform::presence_accepts(record, kRequestTag);
    out["newer"] = or_null(newer_wendle_text(presence));
    return to_compact(out);
}

CommandAnswer wendle_state_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    // A failed folder lookup is turned into "no folder" here, so this command answers a state even
    // then.
    return CommandAnswer::written(wendle_state_body(shared ? std::optional<fs::path>(*shared) : std::nullopt));
}

Result<std::string> case_request_preview_body(const Motor& motor, const fs::path& shared,
                                              const CaseLoadsSteps& steps) {
    auto found = linked_case_design(motor, shared, "The request depends on its rating and liner, so it is not shown.");
    if (!found) return std::move(found).take_error();
    const std::optional<CaseDesign>& linked = *found;
    // The liner counts as bonded only when a linked case was found and says so.
    auto loads = steps.build(motor, linked && linked->interface.liner_case_bonded);
    if (!loads) return std::move(loads).take_error();

    const SimSummary& standard = loads->simulation.summary;
    std::optional<PredictionSummary> erosive;
    if (loads->prediction) erosive = loads->prediction->summary;
    const RequestPressures p = request_pressures(motor, standard, erosive);
    const double ambient = motor.limits.ambient_pressure;
    // The limits in the motor include the ambient pressure, while the case's meop is a gauge
    // pressure. They are brought together by adding or subtracting ambient below.
    const double in_force = motor.limits.max_pressure;
    const bool own_recorded = motor.case_limits && motor.case_limits->own_max_pressure.has_value();
    bool rating_in_force = false;
    // An assumed interface is no rating, so it cannot explain the limit in force.
    if (linked && !is_assumed(linked->interface) && linked->interface.meop) {
        const double meop = *linked->interface.meop;
        // One pascal of slack absorbs rounding. With a meop of 5000000 and an ambient of 101325, a
        // limit of 5101325 is taken for the case's rating, and one of 5101327 is not.
        rating_in_force = meop > 0.0 && std::isfinite(meop) && std::fabs(meop + ambient - in_force) <= 1.0;
    }
    // The limit matches the case's rating and no limit of the user's own was recorded, so what the
    // user would have chosen cannot be told.
    const bool own_unknown = rating_in_force && !own_recorded;

    OrderedJson runs = OrderedJson::object();
    runs["ambient_pa"] = number_or_null(ambient);
    runs["peak_standard"] = number_or_null(standard.peak_pressure);
    runs["peak_erosive"] = erosive ? number_or_null(erosive->peak_pressure) : OrderedJson(nullptr);
    OrderedJson rating = OrderedJson::object();
    rating["limit_own"] = number_or_null(p.own_limit);
    rating["limit_in_force"] = number_or_null(in_force);
    rating["limit_is_case_rating"] = own_recorded || rating_in_force;
    rating["own_limit_unknown"] = own_unknown;
    rating["target_limit"] = number_or_null(p.target_limit);
    rating["target_limit_basis"] = p.target_limit_basis;
    rating["target_peak"] = number_or_null(p.target_peak);
    rating["target_peak_basis"] = p.target_peak_basis;
    // Rating a new case for a limit that came from the last case would only repeat that case, so
    // the predicted peak is used when the own limit is unknown.
    rating["rate_for"] = own_unknown ? "peak" : "limit";
    if (own_unknown) {
        rating["rate_note"] = "The pressure limit on this design (" + mpa_text(in_force - ambient) +
                              " gauge) is the linked case's rating, not a limit of your own, so the new case is "
                              "rated for the predicted peak unless you choose otherwise.";
    } else if (own_recorded && std::fabs(p.own_limit - in_force) > 1.0) {
        // Reached when an own limit is recorded and differs from the one in force by more than a
        // pascal. With an ambient of 101325, limits of 5101325 and 7101325 read as 5.00 and 7.00
        // MPa gauge.
        rating["rate_note"] = "The limit in force (" + mpa_text(in_force - ambient) +
                              " gauge) is the linked case's rating; Wendle is asked for your own limit (" +
                              mpa_text(p.own_limit - ambient) + " gauge), so each new case is not simply rated "
                              "to the last one.";
    } else {
        // The key is kept with null, so the page need not tell a missing note from a missing
        // field.
        rating["rate_note"] = nullptr;
    }
    std::string out = "{";
    append_members(out, runs);
    write_case_state(out, "erosive_status", loads->erosive_status);
    append_members(out, rating);
    out += '}';
    return out;
}

CommandAnswer case_request_preview_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    return CommandAnswer::compact(case_request_preview_body(call.args.motor(), *shared, case_loads_steps(runs_of(call.app))));
}

std::optional<std::string> design_file_name(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    // Only the last part of the path goes into the request, not the user's folders:
    // "/a/Motors/Bates.kty" gives "Bates.kty". A path ending in a slash has an empty last part and
    // gives none.
    const fs::path name = fs::path(*path).filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // A file name may hold bytes that are not UTF-8, which JSON text cannot carry.
    return well_formed_utf8(name.string());
}

std::uint32_t clock_request_seed() {
    using namespace std::chrono;
    // Counts steps of 100 nanoseconds, 10,000,000 to the second. The process id is passed along so
    // that two programs started in the same step do not share a seed.
    const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                           system_clock::now().time_since_epoch())
                           .count();
    return case_request_seed(ticks, static_cast<std::uint32_t>(::getpid()));
}

Result<SentCaseRequest> send_case_request_body(const Motor& motor, const fs::path& shared,
                                               const std::optional<std::string>& design_file, const Wants& wants,
                                               const CaseLoadsSteps& steps, const exchange::IdSource& ids) {
    // Read once and kept, since the link at the end depends on the same record that the refusal
    // was judged by.
    const platform::SiblingPresence presence = platform::read_sibling_presence(shared, exchange::kCaseProgram);
    if (auto refused = wendle_refusal(presence)) return fail(*refused);
    if (auto refused = check_case_choices(wants)) return fail(*refused);

    auto linked = linked_case_design(motor, shared, "The request depends on its rating and liner, so nothing was sent.");
    if (!linked) return std::move(linked).take_error();
    // The first star opens the result, the second the optional case inside it.
    auto loads = steps.build(motor, *linked && (*linked)->interface.liner_case_bonded);
    if (!loads) return std::move(loads).take_error();
    // The loads go out before the request, so a request that Wendle finds has its loads beside it.
    // If they cannot be written, no request is sent; if the request fails afterwards, the loads
    // stay.
    KETTERLY_TRY(steps.write(*loads, motor, exchange::subfolder(shared, exchange::kCaseLoads),
                             std::string(kGeneratorText)));

    // The request is a new file: a name already taken is never replaced.
    SentCaseRequest sent;
    const exchange::InboxTarget target{exchange::inbox_folder(shared, exchange::kCaseProgram), {}};
    auto id = exchange::send_inbox_item(
        target, exchange::kCaseRequestIdPrefix,
        [&](const std::string& new_id) -> Result<std::string> {
            // The document carries its own id, so it can only be built once send_inbox_item has
            // chosen one. The copy kept in sent is the one whose text is returned.
            RequestStamp stamp{new_id, ids.utc_now() + "Z", std::string(kAppVersion)};
            auto doc = build_case_request_doc(motor, design_file, *loads, wants, stamp);
            if (!doc) return std::move(doc).take_error();
            sent.document = std::move(*doc);
            return case_request_text(sent.document);
        },
        ids);
    if (!id) return std::move(id).take_error();
    sent.id = std::move(*id);
    sent.status = loads->erosive_status;
    sent.erosive_run = loads->erosive_run;
    // The record exists here, because wendle_refusal has already turned away a presence without
    // one. If Wendle has not announced the scheme, the link stays empty and nothing is opened.
    if (platform::peer_scheme_announced(platform::Peer::wendle, presence.record->deep_link_scheme))
        sent.deep_link = platform::peer_link(platform::Peer::wendle, "case-request", sent.id);
    return sent;
}

std::string write_sent_case_request(const SentCaseRequest& sent, bool opened) {
    OrderedJson head = OrderedJson::object();
    head["id"] = sent.id;
    head["opened"] = opened;
    OrderedJson tail = OrderedJson::object();
    tail["erosive_run"] = sent.erosive_run ? write_erosive_run(*sent.erosive_run) : OrderedJson(nullptr);
    OrderedJson target = nullptr;
    // Each level is tested before it is read, since reading a missing member would throw. A
    // document without a numeric target gives null.
    if (sent.document.is_object() && sent.document.contains("pressure")) {
        const Json& pressure = sent.document.at("pressure");
        if (pressure.is_object() && pressure.contains("meop_target") && pressure.at("meop_target").is_number())
            target = number_or_null(pressure.at("meop_target").get<double>());
    }
    tail["meop_target"] = std::move(target);
    std::string out = "{";
    append_members(out, head);
    write_case_state(out, "erosive_status", sent.status);
    append_members(out, tail);
    out += '}';
    return out;
}

CommandAnswer send_case_request_command(const CommandCall& call) {
    // Read before the folder is looked up, so a faulty argument is named even when the shared
    // folder is missing.
    auto wants = read_wants(call.args.json("wants"));
    if (!wants) return CommandAnswer::error(invalid_args_text(call.name, "wants", wants.error()));
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    exchange::IdSource ids{utc_now_text, clock_request_seed};
    auto sent = send_case_request_body(call.args.motor(), *shared, design_file_name(call.args.text_or_null("path")),
                                       *wants, case_loads_steps(runs_of(call.app)), ids);
    if (!sent) return CommandAnswer::error(sent.error());
    // Opened by its argument vector through the desktop, never a shell; a
    // refusal only means the user opens Wendle by hand.
    bool opened = false;
    // The request is already in the inbox at this point. Without a link or a platform, opened
    // stays false and the answer is still a success.
    if (sent->deep_link && call.app.platform)
        opened = static_cast<bool>(
            call.app.platform->open_with_system(*sent->deep_link, std::string(exchange::kCaseProgram)));
    return CommandAnswer::written(write_sent_case_request(*sent, opened));
}

CommandAnswer case_request_waiting_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    const fs::path inbox = exchange::inbox_folder(*shared, exchange::kCaseProgram);
    // Asks about one request by its id, in the same inbox folder that sending writes to.
    return CommandAnswer::written(write_waiting_request(find_waiting_case_request(inbox, call.args.text("id"))));
}

}  // namespace ketterly
