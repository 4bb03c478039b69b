#pragma once
// The erosive-burning inputs of a design.
#include <optional>
#include <string>
#include <vector>

namespace ketterly {

// The user's override of one erosive-model input.
struct OverrideIn {
    std::string key;
    double value = 0.0;
    std::string provenance;
    std::optional<std::string> note;

    friend bool operator==(const OverrideIn&, const OverrideIn&) = default;
};

struct RunIn {
    std::optional<double> t_initial;  // grain temperature at firing, K
    bool t_initial_measured = false;  // measured for this firing, not a conditioning temperature
    std::vector<OverrideIn> overrides;

    friend bool operator==(const RunIn&, const RunIn&) = default;
};

}  // namespace ketterly
