#pragma once
// One static firing made ready for fitting and validation: the head-end
// pressure samples of its trace file and what the files beside the trace say
// about the firing.
#include <optional>
#include <string>
#include <vector>

#include "propellant/propellant.hpp"

namespace ketterly {

struct LoadedTrace {
    std::string id;              // the firing's label in rows and messages
    double dt = 0.0;             // s between samples; sample i lies i*dt after the first
    std::vector<double> p_head;  // Pa, absolute, in row order
    double p_amb = 101325.0;     // Pa
    std::string test_type = "unknown";
    ProvenanceKind provenance = ProvenanceKind::unknown;
    std::string path;                       // the trace file as displayed
    std::optional<double> truth_peak_pa;    // Pa, synthetic firings only
    std::optional<std::string> design_id;   // the design the firing was made on
    std::optional<double> throat_d_m;       // m, before the firing
    std::optional<double> throat_d_post_m;  // m, after the firing
    std::optional<std::string> record_id;   // the test record's test id

    bool operator==(const LoadedTrace&) const = default;
};

}  // namespace ketterly
