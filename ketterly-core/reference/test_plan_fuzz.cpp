// Feeds arbitrary bytes to the reader of the test plans found beside a
// firing: it answers a plan or a sentence naming the file, and a plan it takes
// is written and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/write.hpp"
#include "reference/test_plan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto plan = read_test_plan_file("test-plan.json", std::string_view(reinterpret_cast<const char*>(data), size));
    if (!plan) {
        if (!plan.error().starts_with("test-plan.json ")) std::abort();
        return 0;
    }
    auto text = test_plan_document_text(*plan);
    if (!text) return 0;  // a number out of range; nothing is written then
    auto again = read_test_plan_file("test-plan.json", *text);
    if (!again || to_compact(write_test_plan(*again)) != to_compact(write_test_plan(*plan))) std::abort();
    return 0;
}
