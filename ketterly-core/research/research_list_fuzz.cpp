// Feeds arbitrary JSON to the research list reader, and checks that every list
// it accepts is written and read back unchanged, as text and as a value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "design/research_result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto parsed = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    // A lone result is tried as a list of one.
    const Json list = parsed->is_object() ? Json::array({*parsed}) : *parsed;
    auto read = read_research_list(list);
    if (!read) return 0;
    for (const auto& r : *read) (void)validate_research_result(r);

    const OrderedJson written = write_research_list(*read);
    auto from_value = read_research_list(to_value(written));
    if (!from_value || *from_value != *read) std::abort();
    auto text = parse_json(to_compact(written));
    if (!text) std::abort();
    auto from_text = read_research_list(*text);
    if (!from_text || *from_text != *read) std::abort();
    return 0;
}
