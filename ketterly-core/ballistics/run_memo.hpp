#pragma once
// The last standard run, for the next request of the same design: the page
// simulates a design at every edit and then predicts it, reads its liner,
// exports it or files its loads, and each of those starts from the very run
// `simulate` answered. Kept beside the last burn map, where the run's own map
// comes from.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "ballistics/run_motor.hpp"
#include "burn_map/burn_map_memo.hpp"
#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

class RunMemo {
public:
    // Largest run kept, in bytes of its steps, snapshots and map tables.
    static constexpr std::size_t kKeptBytes = std::size_t{96} << 20;

    // The last burn map built for a run through this memo, or for anything
    // else that asks it for a map.
    BurnMapMemo maps;

    // The standard run of this design: the one kept when it was run for a
    // design equal in all the run reads (grains, nozzle, propellant, limits),
    // else run now, its map taken through `maps`, and kept in place of the
    // last. Fails as run_motor fails; a failure keeps nothing.
    Result<std::shared_ptr<const MotorRun>> standard_run(const Motor& motor);

private:
    // What a standard run reads of its design.
    struct Basis {
        std::vector<Grain> grains;
        Nozzle nozzle;
        Propellant propellant;
        Limits limits;
        friend bool operator==(const Basis&, const Basis&) = default;
    };
    static Basis basis_of(const Motor& motor);

    std::mutex mutex_;
    Basis basis_;
    std::shared_ptr<const MotorRun> run_;
};

// Where a design's standard run comes from: `run`, one the caller already
// holds for this design; else the one `memo` keeps (or runs and keeps); else
// one run for this caller alone.
struct StandardRunSource {
    const MotorRun* run = nullptr;
    RunMemo* memo = nullptr;
};

// The standard run as `from` says. A handed run is lent, not copied.
Result<std::shared_ptr<const MotorRun>> standard_run(const Motor& motor, const StandardRunSource& from);

// A map source for another run of the same design (a prediction's march, a
// run at another c*): the handed run's map, else the memo's maps.
MapSource map_source_of(const StandardRunSource& from);

}  // namespace ketterly
