// Feeds arbitrary bytes to the trace loading as the synthetic-test.json
// beside a trace and its test record: no description fails the load or
// hides the record, the ambient pressure, the true peak and the throat
// diameters are finite (the diameters above zero), and the trace the page is
// given reads back equal, with no number a reader could not take back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firings/firing_texts_test_support.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/trace_loading.hpp"
#include "json/write.hpp"
#include "support/fuzz_folder_test_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    static const std::filesystem::path trace = [] {
        const std::filesystem::path folder = fuzz_folder("synthetic-test") / "Firings" / "run_1";
        put_fuzz_file(folder / "samples.csv", test_support::samples_text(60));
        put_fuzz_file(folder / "samples.json",
                      test_support::record_text("T-1", R"("sample_rate_hz":1000,"conditions":{"p_amb_Pa":90000,)"
                                                       R"("throat_d_pre_m":0.008},"provenance":"measured")"));
        return folder / "samples.csv";
    }();
    put_fuzz_file(trace.parent_path() / "synthetic-test.json",
                  std::string_view(reinterpret_cast<const char*>(data), size));

    auto loaded = load_trace(trace);
    if (!loaded) std::abort();
    if (loaded->record_id != "T-1") std::abort();
    if (!std::isfinite(loaded->p_amb)) std::abort();
    for (const auto& d : {loaded->throat_d_m, loaded->throat_d_post_m})
        if (d && !(std::isfinite(*d) && *d > 0)) std::abort();
    if (loaded->truth_peak_pa && !std::isfinite(*loaded->truth_peak_pa)) std::abort();
    const OrderedJson written = write_loaded_trace(*loaded);
    if (!all_numbers_finite(written)) std::abort();
    auto back = read_loaded_trace(to_value(written));
    if (!back || !(*back == *loaded)) std::abort();
    return 0;
}
