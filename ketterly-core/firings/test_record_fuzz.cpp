// Feeds arbitrary bytes to the test record reader and to what reads the
// record's members: a record it takes gives a firing summary that is written
// and read back alike, and a checked trace whose written JSON holds no number
// the page or a reader could not take back, and whose rates and temperatures
// are finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firings/firing_record_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/test_record.hpp"
#include "firings/trace_loading.hpp"
#include "json/write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto record = read_test_record_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!record) return 0;
    const FiringRecord firing = read_firing_folder("/fuzz/f", *record);
    if (firing.sample_rate_hz && !(std::isfinite(*firing.sample_rate_hz) && *firing.sample_rate_hz > 0)) std::abort();
    if (firing.t_grain_k && !(std::isfinite(*firing.t_grain_k) && *firing.t_grain_k > 0)) std::abort();
    if (firing.batch && firing.batch->id.empty()) std::abort();
    // The summary the page is given reads back to one that writes the same.
    const OrderedJson written = write_firing_record(firing);
    if (!all_numbers_finite(written)) std::abort();
    auto summary = read_firing_record(to_value(written));
    if (!summary || to_compact(write_firing_record(*summary)) != to_compact(written)) std::abort();

    LoadedTrace trace;
    trace.id = "samples";
    trace.dt = 0.001;
    trace.p_head.assign(50, 1e6);
    trace.path = "/fuzz/f/samples.csv";
    for (bool synthetic : {false, true}) {
        LoadedTrace checked = trace;
        if (!check_trace_record(checked, *record, "/fuzz/f/samples.json", synthetic)) continue;
        auto back = read_loaded_trace(to_value(write_loaded_trace(checked)));
        if (!back || !(*back == checked)) std::abort();
    }
    return 0;
}
