/*
 * Supplies a case request's loads steps by wrapping the build and write functions in replaceable
 * callables.
 */
#include "case_requests/request_loads.hpp"

#include "case_link/case_link_commands.hpp"

namespace ketterly {

CaseLoadsSteps case_loads_steps(RunMemo* memo) {
    CaseLoadsSteps steps;
    // The lambda keeps the bare `memo` pointer, so a memo that is given must outlive the returned
    // steps.
    steps.build = [memo](const Motor& motor, bool liner_bonded) { return build_case_loads(motor, liner_bonded, memo); };
    steps.write = [](const CaseLoadsInputs& loads, const Motor& motor, const std::filesystem::path& folder,
                     const std::string& generator) -> Status {
        auto written = write_case_loads_file(loads, motor, folder, generator);
        if (!written) return fail(written.error());
        return {};
    };
    return steps;
}

}  // namespace ketterly
