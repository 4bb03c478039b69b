// The firings listing over 200 firing folders with a campaign naming them, as
// the Choose firings dialog asks for it, and loading one 60 s trace recorded
// at 1000 samples a second with its test record beside it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "firings/firings_listing_json.hpp"
#include "firings/trace_loading.hpp"
#include "json/write.hpp"

namespace {

using namespace ketterly;
namespace fs = std::filesystem;

// Builds the CSV text of one trace in memory: a header, then one line per millisecond. With 60000
// rows the last time is 59.999 s.
std::string samples(int rows) {
    std::string out = "t_s,P_head_Pa,p_aft_pa,f_n\n";
    char line[128];
    for (int i = 0; i < rows; ++i) {
        // The remainders make the columns vary without random numbers, so each run reads identical
        // bytes, and their differing periods keep the columns from repeating together. Row 1000
        // gives 1.000, 2500713.0, 2411223.0 and 891.00.
        std::snprintf(line, sizeof line, "%.3f,%.1f,%.1f,%.2f\n", i * 0.001, 2.5e6 + (i % 977) * 31.0,
                      2.4e6 + (i % 613) * 29.0, 800.0 + (i % 101));
        out += line;
    }
    return out;
}

// Test record number i as JSON text. The id takes i modulo 100 and then i padded to four digits,
// so record 123 is AB23-0123-EF56 and ids stay distinct across the folders. The 2000-character
// note gives each record a realistic bulk to parse.
std::string record(int i) {
    char id[32];
    std::snprintf(id, sizeof id, "AB%02d-%04d-EF56", i % 100, i);
    return std::string(R"({"schema":"brennock.erosive","schema_version":2,"test_id":")") + id +
           R"(","test_number":"T)" + std::to_string(i) +
           R"(","test_type":"erosive_characterization","sample_rate_hz":1000,"provenance":"measured",)"
           R"("started_utc":"2026-05-01T10:00:00Z","reference_design":{"design_id":"REF-BATES-50","nozzle":"N2"},)"
           R"("batch":"bkb_0001","batch_revision":2,"formulation":{"file_name":"KNSB.bkprop","id":"bkp_0123456789abcdef01234567","revision":3},)"
           R"("conditions":{"T_grain_K":298.15,"p_amb_Pa":101000,"throat_d_pre_m":0.008},"advisories":["clipping"],)"
           R"("notes":")" + std::string(2000, 'x') + R"("})";
}

// Owns a temporary tree for one benchmark: the constructor writes the folders and the campaign
// file, the destructor deletes them. The path depends only on the process id, so two rigs must not
// be alive at once in one process.
struct FiringsRig {
    fs::path root;
    fs::path trace;

    explicit FiringsRig(int folders, int rows) {
        root = fs::temp_directory_path() / ("ketterly-firings-bench-" + std::to_string(::getpid())) / "Brennock";
        // Clears whatever an earlier process with the same id left behind, so the listing counts
        // only the folders made here.
        fs::remove_all(root.parent_path());
        std::string tests;
        // Generated once, and the same bytes go into each folder.
        const std::string trace_text = samples(rows);
        for (int i = 0; i < folders; ++i) {
            const fs::path folder = root / "Firings" / ("run_" + std::to_string(i) + "_folder");
            fs::create_directories(folder);
            // Each stream is a temporary that closes at the end of its statement, so the file is
            // complete before anything reads it.
            std::ofstream(folder / "samples.csv") << trace_text;
            std::ofstream(folder / "samples.evidence.json") << record(i);
            std::ofstream(folder / "test-plan.json") << R"({"format":"brennock.test-plan","version":1})";
            // Only the first folder's trace is remembered; a rig made with zero folders would
            // leave the path empty.
            if (i == 0) trace = folder / "samples.csv";
        }
        fs::create_directories(root / "Campaigns");
        // The one test named here has the id that record(0) produces, so the campaign matches the
        // first folder. Change the id format in both places together.
        std::ofstream(root / "Campaigns" / "c.json")
            << R"({"format":"brennock.eb-campaign-status","version":1,"campaigns":[{"campaign_id":"C","tests":[)"
            << R"({"test_id":"AB00-0000-EF56","state":"usable"}]}]})";
    }
    ~FiringsRig() { fs::remove_all(root.parent_path()); }
};

void BM_FiringsList(benchmark::State& state) {
    // The listing never opens the traces: short ones keep the rig quick to make.
    FiringsRig rig(static_cast<int>(state.range(0)), 60);
    // Times the folder scan, the JSON building and the compact text together; the rig is made and
    // removed outside the loop.
    for (auto _ : state) {
        auto text = to_compact(write_firings_listing(list_firings(rig.root)));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FiringsList)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadTrace60s(benchmark::State& state) {
    // One folder with 60000 rows, so the trace loaded is the full 60 s one.
    FiringsRig rig(1, 60000);
    for (auto _ : state) {
        auto traces = load_traces({rig.trace});
        if (!traces) state.SkipWithError(traces.error().c_str());
        benchmark::DoNotOptimize(traces);
    }
}
BENCHMARK(BM_LoadTrace60s)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
