#pragma once
// The case loads a case request goes out with: the runs it reports, the
// standing of its erosive prediction, and the writing of the loads file the
// request names. The send and the preview reach them only through these
// steps, which tests replace.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "case_link/case_request.hpp"
#include "design/erosive_run.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Whether the erosive prediction could be run for the loads.
struct RequestErosiveStatus {
    std::string state;                  // "current", "none", "failed", "stale"
    std::optional<std::string> method;  // with current, failed and stale
    std::optional<std::string> reason;  // with failed and stale
};

struct RequestLoads {
    RequestRuns runs;
    RequestErosiveStatus status;
    std::optional<ErosiveRun> erosive_run;  // the run brought up to date, when one ran
};

struct CaseLoadsSteps {
    // The loads of a design, its liner bonded to the case or not; fails with
    // the design's validation sentence.
    std::function<Result<RequestLoads>(const Motor& motor, bool liner_bonded)> build;
    // Writes CaseLoads/<design id>.json into `folder`.
    std::function<Status(const RequestLoads& loads, const Motor& motor, const std::filesystem::path& folder,
                         const std::string& generator)>
        write;
};

// The program's own steps.
CaseLoadsSteps case_loads_steps();

// The standard run with its liner exposure and, for a remembered erosive
// method other than "M-SRV", the erosive prediction.
Result<RequestLoads> build_request_loads(const Motor& motor);

// {"state","method","reason"} with absent members as null.
OrderedJson write_request_erosive_status(const RequestErosiveStatus& status);

}  // namespace ketterly
