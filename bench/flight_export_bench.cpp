// The flight hand-off after the simulation: a four-grain motor's flight
// motor built from a 2000-step curve (mass history from the burn map, the
// document with its centre of mass through the burn, the acceptance check),
// written atomically and read back, as export_skarrow does once the curve is
// there; and the flight_state body, which reads the Cases folder and the copy
// already sent.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ballistics/run_motor.hpp"
#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "files/atomic_write.hpp"
#include "flight_export/build_flight_motor.hpp"
#include "flight_export/flight_commands.hpp"
#include "flight_export/mass_history.hpp"
#include "flight_export/written_flight_motor.hpp"

namespace {

using namespace ketterly;
namespace fs = std::filesystem;

// These ids tie the fixtures together: the case id appears in the motor's case reference, in
// tube() and in the case file written by BM_FlightState, and the design id names the exported
// files.
constexpr const char* kDesignId = "ktd_0123456789abcdef01234567";
constexpr const char* kCaseId = "wcc_0123456789abcdef01234567";

Motor four_grain_motor() {
    Motor m = test_motors::bates_motor(4);
    m.id = kDesignId;
    m.revision = 3;
    m.case_ref = CaseRef{kCaseId, 2, "Tube"};
    // Computed last, so that the hash is taken from the motor with its id, revision and case
    // reference already in place.
    m.content_sha256 = compute_design_id(m);
    return m;
}

// The simulation's curve laid over 2000 equal steps.
SimResult two_thousand_steps(const SimResult& sim) {
    // Copying the whole result keeps the summary and the other members; only the steps are
    // replaced. The source must hold at least one step, because its last one is read below.
    SimResult out = sim;
    out.steps.clear();
    // A step's time is taken as its middle, so the burn ends half a step after the last one. With
    // a last step at 1.995 s and a dt of 0.01 s, the end is 2.0 s, the new dt is 0.001 s and the
    // new times run from 0.0005 to 1.9995 s.
    const double end = sim.steps.back().t + sim.steps.back().dt / 2;
    const double dt = end / 2000.0;
    // The index is kept across iterations and only moves forward, which works because the new
    // times increase; the source is walked once in total.
    size_t j = 0;
    for (int i = 0; i < 2000; ++i) {
        const double t = (i + 0.5) * dt;
        while (j + 1 < sim.steps.size() && sim.steps[j + 1].t < t) ++j;
        // Holds the latest source step that is not past the new time, without interpolating. With
        // source times 0.005 and 0.015, a new time of 0.0145 copies the first and 0.0155 the
        // second; times before the first source step also copy the first.
        SimStep s = sim.steps[j];
        s.t = t;
        s.dt = dt;
        out.steps.push_back(s);
    }
    return out;
}

// The case the motor refers to, with the same id, revision and name as the motor's own reference.
CaseDesign tube() {
    CaseDesign c;
    c.case_ref = {kCaseId, 2, "Tube"};
    c.interface.case_od = 0.064;
    c.interface.overall_length = 0.5;
    c.interface.grain_length = 0.42;
    c.interface.hardware_mass = 1.1;
    c.interface.hardware_cg_from_aft = 0.2;
    return c;
}

// Returns an empty folder whose name joins the purpose and the process id, so the two benchmarks
// do not share files. The caller removes it.
fs::path bench_folder(const char* what) {
    const fs::path p = fs::temp_directory_path() / ("ketterly-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void BM_ExportSkarrowAfterTheSimulation(benchmark::State& state) {
    const Motor motor = four_grain_motor();
    auto run = run_motor(motor);
    if (!run) {
        state.SkipWithError(run.error().c_str());
        return;
    }
    // The simulation and the resampling stay outside the loop, so the timing covers only the
    // hand-off that follows them.
    const SimResult curve = two_thousand_steps(run->result);
    FlightBuildInput input;
    input.linked_case = tube();
    input.diameter = 0.064;
    input.length = 0.5;
    // The 1.1 is the hardware mass set in tube(); adding the simulated propellant mass keeps the
    // loaded mass consistent with the linked case. Change both together.
    input.loaded_mass = 1.1 + curve.summary.propellant_mass;
    input.delays = "6-8-10";
    const fs::path folder = bench_folder("export");
    const fs::path target = folder / (std::string(kDesignId) + ".bkmotor");
    for (auto _ : state) {
        // Rebuilt in each iteration because deriving the mass history from the burn map is part of
        // the work being timed.
        input.mass_history = propellant_mass_history(standard_burn_states(curve, *run->map), *run->map,
                                                     motor.propellant.density);
        auto built = build_flight_motor(motor, curve, input, "Ketterly 0.34.0", "2024-05-01T12:00:00Z");
        if (!built) {
            state.SkipWithError(built.error().c_str());
            // Leaves the loop instead of the function, so the folder is still removed below.
            break;
        }
        const std::string text = flight_motor_text(built->document);
        // The target path stays the same, so from the second iteration on the write replaces an
        // existing file.
        if (auto written = write_file_atomic(target, text); !written) {
            state.SkipWithError(written.error().c_str());
            break;
        }
        // Parses the text still in memory, so the timing includes the write to disk but no read
        // from it.
        auto sent = read_flight_motor_state(text);
        benchmark::DoNotOptimize(sent);
    }
    state.counters["steps"] = static_cast<double>(curve.steps.size());
    fs::remove_all(folder);
}

void BM_FlightState(benchmark::State& state) {
    const Motor motor = four_grain_motor();
    const fs::path shared = bench_folder("state");
    fs::create_directories(shared / "Cases");
    // A small case file carrying the motor's case id and revision, so the Cases folder has a
    // matching entry to read.
    std::ofstream(shared / "Cases" / "tube.wndl")
        << R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" << kCaseId
        << R"(","revision":2,"name":"Tube"},"interface":{"case_od":0.064,"overall_length":0.5,"hardware_mass":1.1}})";
    auto run = run_motor(motor);
    if (!run) {
        state.SkipWithError(run.error().c_str());
        return;
    }
    // No linked case or mass history is given here; this document only has to exist as the copy
    // already sent.
    FlightBuildInput input;
    input.diameter = 0.064;
    input.length = 0.5;
    input.loaded_mass = 2.0;
    auto built = build_flight_motor(motor, two_thousand_steps(run->result), input, "Ketterly 0.34.0",
                                    "2024-05-01T12:00:00Z");
    if (!built) {
        state.SkipWithError(built.error().c_str());
        return;
    }
    // The path comes from the same function family the export uses, and its parent folder has to
    // exist before the stream can create the file.
    const auto copy = flight_motor_path(shared, kDesignId);
    fs::create_directories(copy->parent_path());
    std::ofstream(*copy) << flight_motor_text(built->document);
    // Only the state query is timed; it gets the same folder, motor and arguments in each
    // iteration.
    for (auto _ : state) {
        FlightState answer = flight_state_body(shared, motor, 0.8, std::nullopt);
        benchmark::DoNotOptimize(answer);
    }
    fs::remove_all(shared);
}

BENCHMARK(BM_ExportSkarrowAfterTheSimulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightState)->Unit(benchmark::kMillisecond);

}  // namespace
