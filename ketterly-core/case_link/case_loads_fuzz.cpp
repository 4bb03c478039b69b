// Feeds arbitrary bytes to the reader of the case-loads document read back:
// a refusal is a sentence, and a document it takes writes text that reads
// back to a document that writes the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "case_link/case_loads.hpp"
#include "json/write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto doc = read_case_loads_document(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc) {
        if (doc.error().empty()) std::abort();
        return 0;
    }
    const std::string written = to_compact(write_case_loads_document(*doc));
    auto again = read_case_loads_document(written);
    if (!again || to_compact(write_case_loads_document(*again)) != written) std::abort();
    return 0;
}
