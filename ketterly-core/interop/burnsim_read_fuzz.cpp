// Feeds arbitrary bytes to the BurnSim reader: it must answer (propellants or
// a refusal sentence) without crashing, and what it accepts must hold only
// finite values, each propellant once.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interop/burnsim_read.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = read_burnsim_file(text);
    if (!read) {
        if (read.error().empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (read->empty()) std::abort();
    for (const Propellant& p : *read) {
        if (!std::isfinite(p.density) || !std::isfinite(p.gamma) || !std::isfinite(p.chamber_t)) std::abort();
        if (!p.cstar || !(*p.cstar > 0.0) || !std::isfinite(*p.cstar) || p.molar_mass < 0.0) std::abort();
        if (p.tabs.size() > 1 || p.source != "BurnSim") std::abort();
    }
    return 0;
}
