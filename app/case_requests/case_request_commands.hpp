#pragma once
// Asking the case program for a case: its state, the preview of a request,
// the sending, and whether a request still waits in its inbox.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "case_link/case_request.hpp"
#include "case_requests/request_loads.hpp"
#include "command/command_row.hpp"
#include "exchange/inbox.hpp"
#include "family/presence.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> case_requests_command_rows();

CommandAnswer wendle_state_command(const CommandCall& call);
CommandAnswer case_request_preview_command(const CommandCall& call);
CommandAnswer send_case_request_command(const CommandCall& call);
CommandAnswer case_request_waiting_command(const CommandCall& call);

// {"installed","version","takes_requests","newer"} from Apps/Wendle.json,
// "newer" being the sentence a request is refused with when Wendle is newer
// than this program, else null; none for the shared folder answers as not
// installed.
std::string wendle_state_body(const std::optional<std::filesystem::path>& shared);

// The case program's presence record of version 1, or nothing.
std::optional<platform::Presence> read_wendle_presence(const std::filesystem::path& shared);

// The preview answer as compact JSON.
Result<std::string> case_request_preview_body(const Motor& motor, const std::filesystem::path& shared,
                                              const CaseLoadsSteps& steps);

struct SentCaseRequest {
    std::string id;
    ErosiveStatus status;
    std::optional<ErosiveRun> erosive_run;
    std::optional<std::string> deep_link;  // made with the case program's fixed scheme
    Json document;
};

// The file name of a design path: its last component when that is a plain
// name, else none.
std::optional<std::string> design_file_name(const std::optional<std::string>& path);

// The seed of a request id from the clock now and the process id.
std::uint32_t clock_request_seed();

// Checks the case program's presence and the choices, writes the loads, then
// the request as a new file in the case program's inbox, never replacing one:
// an id already taken is drawn afresh.
Result<SentCaseRequest> send_case_request_body(const Motor& motor, const std::filesystem::path& shared,
                                               const std::optional<std::string>& design_file, const Wants& wants,
                                               const CaseLoadsSteps& steps, const exchange::IdSource& ids);

// {"id","opened","erosive_status","erosive_run","meop_target"}
std::string write_sent_case_request(const SentCaseRequest& sent, bool opened);

}  // namespace ketterly
