// Feeds arbitrary bytes to the reader of a case request waiting in the case
// program's inbox: it never fails on them, and its answer is always JSON that
// reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "case_link/waiting_request.hpp"
#include "json/parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto request = read_waiting_request(text, "wnq_fuzz.json", "ktd_aaaaaaaaaaaaaaaaaaaaaaaa");
    if (!parse_json(write_waiting_request(request))) std::abort();
    return 0;
}
