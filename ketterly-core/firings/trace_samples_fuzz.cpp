// Feeds arbitrary bytes to the trace (CSV) reader: a trace it takes has at
// least fifty finite samples at a finite interval above zero.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firings/trace_loading.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto samples = read_trace_samples(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!samples) {
        if (samples.error().empty()) std::abort();
        return 0;
    }
    if (!(std::isfinite(samples->dt) && samples->dt > 0)) std::abort();
    if (samples->p_head.size() < kFewestTraceSamples) std::abort();
    for (double p : samples->p_head)
        if (!std::isfinite(p)) std::abort();
    return 0;
}
