// The page's erosive readiness views: erosive_inputs_all judges five methods
// against one gathering on the window's message thread, so it must answer
// well inside a frame or two.
#include <benchmark/benchmark.h>

#include "command/command_args.hpp"
#include "eb/readiness.hpp"
#include "eb/readiness_json.hpp"
#include "erosive/gather_inputs.hpp"
#include "json/parse.hpp"
#include "propellant/propellant_json.hpp"
#include "router/command_table.hpp"

namespace {

using namespace ketterly;

// An AP composite with everything the methods read: a fitted law, gas
// properties, solid properties, a composition with particle sizes and two
// erosive sets.
const char* const propellant_text = R"json({
    "name": "APCP bench", "id": "bkp_0123456789abcdef01234567", "density": 1720, "gamma": 1.21,
    "molar_mass": 24.8, "chamber_t": 2950, "cstar": 1520, "source": "bench sheet",
    "tabs": [{"a": 0.0000458, "n": 0.36, "min_pressure": 0, "max_pressure": 1000000000}],
    "gas": {"chamber": {"viscosity": 0.000085, "conductivity": 0.21, "prandtl": 0.78, "cp": 1950,
                        "gas_molar_mass": 24.8, "condensed_mass_fraction": 0.0}},
    "properties": {
        "T_surface": {"value": 950, "unit": "K", "provenance": "measured"},
        "c_solid": {"value": 1280, "unit": "J/(kg K)", "provenance": "measured"},
        "k_solid": {"value": 0.4, "unit": "W/(m K)", "provenance": "literature"},
        "surface_roughness_m": {"value": 0, "unit": "m", "provenance": "measured"}
    },
    "composition": {"basis": "mass_percent", "ingredients": [
        {"name": "Ammonium perchlorate", "percent": 70, "role": "oxidizer",
         "grades": [{"label": "200", "percent": 60, "microns": 200, "size_basis": "user"}, {"label": "20", "percent": 40, "microns": 20, "size_basis": "user"}]},
        {"name": "HTPB", "percent": 30, "role": "binder"}],
        "bonding_agent": {"status": "none"}},
    "erosive_sets": [
        {"method": "M-TL", "params": {"G_th": 900, "k_G": 0.002}, "provenance": "fitted",
         "calibration": {"test_ids": ["T-1", "T-2"], "window": "0-0.4 s", "residual": 0.012, "date": "2026-11-02",
                         "app_version": "1.0"}},
        {"method": "M-LR", "params": {"beta": 60}, "provenance": "literature"}
    ]
})json";

void BM_ErosiveInputsAllWork(benchmark::State& state) {
    const Propellant p = *read_propellant(*parse_json(propellant_text));
    for (auto _ : state) {
        const GatheredInputs g = gather_method_inputs(p, std::nullopt);
        std::string out = write_readiness_list(readiness_for_all_methods(p, g));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ErosiveInputsAllWork)->Unit(benchmark::kMicrosecond);

// The whole command as the router runs it: reading the propellant and run
// arguments, then the work and the answer text.
void BM_ErosiveInputsAllCommand(benchmark::State& state) {
    const CommandPayload payload = Json{{"propellant", *parse_json(propellant_text)},
                                        {"run", {{"t_initial", 290}, {"t_initial_measured", true}}}};
    const CommandEntry* entry = find_command("erosive_inputs_all");
    const AppHandle app;
    for (auto _ : state) {
        auto args = read_command_args(entry->name, entry->args, payload);
        CommandAnswer answer = entry->handler(CommandCall{entry->name, *args, payload, app});
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ErosiveInputsAllCommand)->Unit(benchmark::kMicrosecond);

}  // namespace
