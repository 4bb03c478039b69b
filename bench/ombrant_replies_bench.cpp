// The ombrant_replies listing over an inbox of 200 replies, each with its
// sent copy, as the page asks for it every time the window comes back into
// focus: every reply read, matched with its copy and written for the page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "json/write.hpp"
#include "propellant_link/reply_listing.hpp"
#include "support/exchange_folders.hpp"

namespace {

using namespace ketterly;
namespace fs = std::filesystem;

// Owns a folder tree on disk for its own lifetime: the constructor fills it and the destructor
// deletes it, so it must outlive every listing made from it.
struct RepliesRig {
    fs::path root, own, ombrant;

    explicit RepliesRig(int count) {
        // The process id keeps two runs at the same time in separate folders; the removal below
        // clears what an earlier process with that id may have left.
        root = fs::temp_directory_path() / ("ketterly-replies-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        own = root / "Ketterly";
        ombrant = root / "Ombrant";
        // Creates `own` too, as the parent of `sent`; `ombrant` gets no files.
        fs::create_directories(own / "sent");
        fs::create_directories(ombrant);
        for (int i = 0; i < count; ++i) {
            // The timestamp is the same for all, so the number alone tells the ids apart: 0, 7919,
            // 15838 and so on. A repeated id would overwrite an earlier pair of files.
            const std::string id = exchange::item_id(exchange::kSuggestionIdPrefix, "2025-03-07T09:05:02",
                                                     static_cast<std::uint32_t>(i * 7919));
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything lists it.
            std::ofstream(own / (id + ".json"))
                << R"({"format":"brennock.inbox-reply","version":2,"id":")" << id
                << R"(","propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4},)"
                << R"("accepted":[{"key":"rho_p"}],"declined":[{"key":"T_flame","code":"range","reason":")"
                << std::string(200, 'x') << R"("}],"items":[{"item_id":"cal1","outcome":"accepted"},)"
                << R"({"item_id":"v1","outcome":"declined","code":"range"}],"replied_utc":"2025-03-08T10:00:00Z"})";
            // Carries the reply's id as file name and `id`, and the same item ids, cal1 and v1.
            std::ofstream(own / "sent" / (id + ".json"))
                << R"({"created_utc":"2025-03-07T09:05:02Z","format":"brennock.inbox-suggestion","id":")" << id
                << R"(","items":[{"item_id":"cal1","kind":"erosive_calibration","method":"M-TL","params":{"a":0.02}},)"
                << R"({"item_id":"v1","kind":"value","key":"cstar","value":1500.0}],)"
                << R"("propellant":{"id":"bkp_0123456789abcdef01234567","name":"Blue 7","revision":4},"version":2})";
        }
    }
    ~RepliesRig() { fs::remove_all(root); }
};

void BM_OmbrantReplies(benchmark::State& state) {
    RepliesRig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Starts from the folders in each pass; writing them stays outside the timed loop.
        std::string text = to_compact(write_reply_listing(list_replies(rig.own, rig.ombrant)));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_OmbrantReplies)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
