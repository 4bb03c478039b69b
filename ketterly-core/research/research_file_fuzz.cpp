// Feeds arbitrary bytes to the research result file reader, and checks that
// every result it accepts passes the content tests and comes back unchanged
// when written into a file again, in either envelope form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/write.hpp"
#include "research/research_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto read = read_result_file(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) return 0;
    if (!validate_research_result(*read)) std::abort();

    const std::string result = to_compact(write_research_result(*read));
    const std::string object = R"({"format":"brennock.research-result","version":1,"result":)" + result + "}";
    const std::string array = R"(["brennock.research-result",0,)" + result + "]";
    for (const std::string& text : {object, array}) {
        auto again = read_result_file(text);
        if (!again || *again != *read) std::abort();
    }
    return 0;
}
