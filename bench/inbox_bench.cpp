// Listing an inbox of 200 waiting items, each read and handed to a reader, as
// the reply reading will on every look at its inbox.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/inbox.hpp"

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
    const std::function<Result<std::size_t>(std::string_view)> read = [](std::string_view bytes) {
        return Result<std::size_t>(bytes.size());
    };
    for (auto _ : state) {
        auto items = exchange::list_inbox<std::size_t>(rig.folder, read);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_ListInbox)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
