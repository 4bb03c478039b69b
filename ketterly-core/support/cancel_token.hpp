#pragma once
// The stop request of one long run (a study, a calibration, the marches they
// make). Each run makes its own token when it starts and hands copies to
// whoever may stop it; copies share one flag, and a new run never touches the
// flag of another.
#include <atomic>
#include <memory>

namespace ketterly {

class CancelToken {
public:
    CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    bool cancelled() const { return flag_->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace ketterly
