#pragma once
// A validation: every erosive method characterized by validation compared
// with the user's erosive firings of the propellant on screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "context/app_context.hpp"
#include "design/motor.hpp"
#include "design/run_in.hpp"
#include "firings/fit_records.hpp"
#include "firings/loaded_trace.hpp"
#include "reference/hardware.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

struct ValidationRequest {
    Motor motor;
    std::vector<LoadedTrace> traces;
    std::optional<double> tolerance_pc;  // used only when finite and above zero
    std::optional<RunIn> run;
    std::optional<Hardware> hardware;
};

// One report per method that could be validated, in registry order, each with
// the selection's cautions and its basis. A method that computes and could
// not be validated on these firings leaves a caution saying why on every
// report; one that computes nothing is left out unseen. `stop` ends the run
// early with a sentence; `compared` hears, after each firing, how many
// firings the method being validated has compared so far, that method's
// place (0-based) and how many methods are validated.
using ValidationProgress = std::function<void(uint64_t compared, std::size_t method, std::size_t methods)>;
Result<std::vector<ValidationReport>> validate_erosive_body(const AppHandle& app, const ValidationRequest& request,
                                                            const CancelToken* stop = nullptr,
                                                            const ValidationProgress& compared = {});

}  // namespace ketterly
