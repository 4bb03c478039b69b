#pragma once
// The stop request of one long run (a study, a calibration, the marches they
// make). Each run makes its own token when it starts and hands copies to
// whoever may stop it; copies share one flag, and a new run never touches the
// flag of another.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace ketterly {

class CancelToken {
public:
    CancelToken() : state_(std::make_shared<State>()) {}

    // A token that raises itself at its `polls`-th look, as if Stop were
    // pressed just then: a test stops a run part-way without timing it.
    static CancelToken raised_at_poll(std::int64_t polls) {
        CancelToken token;
        token.state_->counting = true;
        token.state_->polls_left.store(polls, std::memory_order_relaxed);
        return token;
    }

    void cancel() const { state_->flag.store(true, std::memory_order_relaxed); }
    bool cancelled() const {
        if (state_->flag.load(std::memory_order_relaxed)) return true;
        if (!state_->counting || state_->polls_left.fetch_sub(1, std::memory_order_relaxed) > 1) return false;
        cancel();
        return true;
    }

private:
    struct State {
        std::atomic<bool> flag{false};
        bool counting = false;  // set before the token is shared, never after
        std::atomic<std::int64_t> polls_left{0};
    };
    std::shared_ptr<State> state_;
};

// Whether a run handed `stop` (none: it cannot be stopped) is to stop now.
inline bool stop_requested(const CancelToken* stop) { return stop && stop->cancelled(); }

// The failure of a run that a stop ended before it finished.
inline constexpr std::string_view kRunStoppedText = "the run was stopped before it finished";

}  // namespace ketterly
