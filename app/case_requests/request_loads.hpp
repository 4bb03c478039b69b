#pragma once
// The case loads a case request goes out with: built and written by the same
// steps as the loads shared on save, so that a request, its preview and a
// save never disagree. The send and the preview reach them only through these
// steps, which tests replace.
#include <filesystem>
#include <functional>
#include <string>

#include "case_link/case_loads.hpp"
#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

struct CaseLoadsSteps {
    // The loads of a design, its liner bonded to the case or not; fails with
    // the design's validation sentence.
    std::function<Result<CaseLoadsInputs>(const Motor& motor, bool liner_bonded)> build;
    // Writes CaseLoads/<design id>.json into `folder`.
    std::function<Status(const CaseLoadsInputs& loads, const Motor& motor, const std::filesystem::path& folder,
                         const std::string& generator)>
        write;
};

// The program's own steps: build_case_loads, its standard run through
// `memo`, and write_case_loads_file.
CaseLoadsSteps case_loads_steps(RunMemo* memo = nullptr);

}  // namespace ketterly
