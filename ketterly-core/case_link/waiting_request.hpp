#pragma once
// Whether a case request of a design still lies in the case program's inbox,
// not yet taken: the newest one, and how many older ones wait beside it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace ketterly {

struct WaitingCaseRequest {
    std::string id;
    std::string created_utc;
    std::optional<std::uint32_t> revision;  // the design revision it was sent for
    std::optional<double> meop_target;      // Pa gauge
    std::uint32_t older = 0;
};

// The request a file's text holds when it is one for `design_id`: none for
// anything else. `file_name` gives the id of a request without one.
std::optional<WaitingCaseRequest> read_waiting_request(std::string_view text, std::string_view file_name,
                                                       std::string_view design_id);

// The newest request of the design among the "wnq_*.json" regular files of
// the folder; none when there is none or the folder cannot be read. Reads
// only.
std::optional<WaitingCaseRequest> find_waiting_case_request(const std::filesystem::path& inbox,
                                                            std::string_view design_id);

// {"id","created_utc","revision","meop_target","older"}, or null.
std::string write_waiting_request(const std::optional<WaitingCaseRequest>& request);

}  // namespace ketterly
