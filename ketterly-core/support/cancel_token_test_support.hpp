#pragma once
// How often a run looks at its stop token, for the tests that hold a run to
// looking at it between its steps.
#include <cstdint>
#include <functional>

#include "support/cancel_token.hpp"

namespace ketterly {

// The number of looks a run takes at a token that is never raised: `finishes`
// runs it once on the token it is given and says whether it ran to its end.
// A token raised at any of those looks stops the run, and one raised at the
// look after the last lets it finish, so the count is found by halving.
inline std::int64_t looks_at_stop(const std::function<bool(const CancelToken&)>& finishes) {
    std::int64_t stopped = 0, finished = 1;  // a raise at look `stopped` stops it, at look `finished` it finishes
    while (!finishes(CancelToken::raised_at_poll(finished))) {
        stopped = finished;
        finished *= 2;
    }
    while (finished - stopped > 1) {
        const std::int64_t middle = stopped + (finished - stopped) / 2;
        (finishes(CancelToken::raised_at_poll(middle)) ? finished : stopped) = middle;
    }
    return finished - 1;
}

}  // namespace ketterly
