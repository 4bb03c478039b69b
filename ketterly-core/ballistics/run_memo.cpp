/*
 * Answers a repeated design from the one run kept, and otherwise runs the motor. The lock covers
 * only the comparison and the store, so two threads missing on the same design both run it, and
 * the later store stays.
 */
#include "ballistics/run_memo.hpp"

#include <utility>

namespace ketterly {

namespace {

std::size_t run_bytes(const MotorRun& run) {
    const SimResult& r = run.result;
    std::size_t bytes = r.steps.size() * sizeof(SimStep);
    for (const FluxSnapshot& s : r.snapshots)
        bytes += sizeof(FluxSnapshot) + (s.flux.size() + s.port_d.size() + s.d_h.size()) * sizeof(float);
    return bytes + (run.map ? burn_map_table_bytes(*run.map) : 0);
}

}  // namespace

RunMemo::Basis RunMemo::basis_of(const Motor& motor) {
    // Whatever else a standard run comes to read of the motor must join this list, or a changed
    // design would get the old run.
    return Basis{motor.grains, motor.nozzle, motor.propellant, motor.limits};
}

Result<std::shared_ptr<const MotorRun>> RunMemo::standard_run(const Motor& motor) {
    Basis basis = basis_of(motor);
    {
        std::lock_guard lock(mutex_);
        if (run_ && basis_ == basis) return run_;
    }
    // Run outside the lock: a request for another design does not wait on it.
    auto run = run_motor(motor, {.from = {.maps = &maps}});
    if (!run) return std::move(run).take_error();
    auto kept = std::make_shared<const MotorRun>(std::move(*run));
    // A larger run is still returned; the one kept before it stays.
    if (run_bytes(*kept) <= kKeptBytes) {
        std::lock_guard lock(mutex_);
        basis_ = std::move(basis);
        run_ = kept;
    }
    return kept;
}

Result<std::shared_ptr<const MotorRun>> standard_run(const Motor& motor, const StandardRunSource& from) {
    // The empty owner makes this pointer keep nothing alive: from.run must outlive the result.
    if (from.run) return std::shared_ptr<const MotorRun>(std::shared_ptr<const MotorRun>(), from.run);
    if (from.memo) return from.memo->standard_run(motor);
    auto run = run_motor(motor);
    if (!run) return std::move(run).take_error();
    return std::make_shared<const MotorRun>(std::move(*run));
}

MapSource map_source_of(const StandardRunSource& from) {
    if (from.run) return {.map = from.run->map.get()};
    return {.maps = from.memo ? &from.memo->maps : nullptr};
}

}  // namespace ketterly
