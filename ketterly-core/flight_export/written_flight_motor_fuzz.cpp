// Feeds arbitrary bytes to the read-back of a written flight motor: it never
// fails outright, what it reads is an erosive or standard curve, a method only
// with an erosive curve, and the answer written for the page is JSON the page
// reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "flight_export/written_flight_motor.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const auto read = read_flight_motor_state(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) return 0;
    if (read->curve != "erosive" && read->curve != "standard") std::abort();
    if (read->method && read->curve != "erosive") std::abort();
    if (read->params && !read->params->is_object()) std::abort();
    OrderedJson answer = OrderedJson::object();
    write_curve_source_field(answer, "last", read);
    if (!parse_json(to_compact(answer))) std::abort();
    return 0;
}
