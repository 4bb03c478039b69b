// Listing an inbox of 200 waiting items, each read whole, as the readers of
// replies and suggestions do on every look at their inbox.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/exchange_folders.hpp"
#include "support/inbox_files.hpp"
#include "support/read_file.hpp"

namespace {

using namespace ketterly;
namespace fs = std::filesystem;

// A folder of `count` reply-sized documents named by suggestion ids.
struct InboxRig {
    fs::path folder;

    explicit InboxRig(int count) {
        folder = fs::temp_directory_path() / ("ketterly-inbox-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            const std::string id = exchange::item_id(exchange::kSuggestionIdPrefix, "2025-03-07T09:05:02",
                                                     static_cast<std::uint32_t>(i * 7919));
            std::ofstream(folder / (id + ".json"))
                << "{\n  \"format\": \"brennock.inbox-reply/1\",\n  \"id\": \"" << id
                << "\",\n  \"status\": \"accepted\",\n  \"note\": \"" << std::string(400, 'x') << "\"\n}\n";
        }
    }
    ~InboxRig() { fs::remove_all(folder); }
};

void BM_ListInbox(benchmark::State& state) {
    InboxRig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t read = 0;
        auto files = exchange::inbox_files(rig.folder);
        if (files)
            for (const exchange::InboxFile& file : *files)
                if (auto bytes = read_whole_file(rig.folder / file.file_name)) read += bytes->size();
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ListInbox)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
