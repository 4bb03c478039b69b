// Listing the propellant library: every file read and parsed, the listing
// sorted and written as the page receives it, as `library_list` does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <tbb/global_control.h>

#include "json/write.hpp"
#include "library/templates.hpp"
#include "propellant/propellant_document.hpp"
#include "propellant_library/library_folder.hpp"

namespace {

using namespace ketterly;
namespace fs = std::filesystem;

// A folder of `count` propellant documents: Wimpy Red, the propellant the
// templates carry, under as many names, half of them Ombrant's.
struct LibraryRig {
    fs::path folder;

    explicit LibraryRig(int count) {
        folder = fs::temp_directory_path() / ("ketterly-library-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        Propellant p = wimpy_red();
        for (int i = 0; i < count; ++i) {
            p.name = "Propellant " + std::to_string(count - i);
            p.revision = static_cast<std::uint32_t>(i);
            const char* generator = i % 2 ? "Ombrant 2.0" : "Ketterly 0.34.0";
            std::ofstream(folder / library_file_name(p.name)) << *write_propellant_document(p, generator);
        }
    }
    ~LibraryRig() { fs::remove_all(folder); }
};

// Arguments: the number of files, and the most threads the data-parallel
// pool may use (0: as many as it likes).
void BM_LibraryList(benchmark::State& state) {
    LibraryRig rig(static_cast<int>(state.range(0)));
    std::optional<tbb::global_control> limit;
    if (state.range(1) > 0)
        limit.emplace(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        std::string answer = write_library_listing(list_propellant_library(rig.folder));
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_LibraryList)->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
