// Feeds arbitrary bytes to the propellant import as each kind of file it
// reads: every answer is propellants or a refusal sentence, never a crash, a
// hang or memory beyond the fuzzer's limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interop/propellant_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view kind : {"yaml", "ric", "xml"}) {
        auto read = import_propellant_file(kind, text);
        if (!read && read.error().empty()) std::abort();  // a refusal always says why
    }
    return 0;
}
