#pragma once
// The motor design record: everything Ketterly knows about one motor design,
// held as one plain value. Almost every command takes a whole Motor.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/case_limits.hpp"
#include "design/case_ref.hpp"
#include "design/grain.hpp"
#include "design/limits.hpp"
#include "design/nozzle.hpp"
#include "design/erosive_run.hpp"
#include "design/run_in.hpp"
#include "design/flight_export.hpp"
#include "propellant/propellant.hpp"
#include "design/research_result.hpp"

namespace ketterly {

// Members in declaration order: the order of the written forms and of the
// array form a reader accepts.
struct Motor {
    std::string name;
    std::optional<std::string> id;              // "ktd_" + 24 lower-case hex digits once saved
    std::optional<uint32_t> revision;           // saves that changed the content
    std::optional<std::string> content_sha256;  // content hash at the last save
    std::optional<CaseRef> case_ref;            // JSON key "case"
    std::vector<Grain> grains;                  // head end first
    Nozzle nozzle;
    Propellant propellant;
    Limits limits;                              // default limits when the design states none
    std::string notes;
    std::vector<ResearchResult> research;
    std::optional<RunIn> erosive_inputs;
    std::optional<ErosiveRun> erosive_run;
    std::optional<CaseLimits> case_limits;
    std::optional<FlightExport> flight_export;

    friend bool operator==(const Motor&, const Motor&) = default;
};

}  // namespace ketterly
