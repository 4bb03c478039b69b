// Feeds arbitrary JSON to the reader of the reference commands' request and,
// when it reads, sizes the motor the request asks for: the sizing answers an
// instance or a refusal, whatever the hardware and targets hold, and a request
// it read is written and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "reference/instance_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto json = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!json) return 0;
    auto request = read_instance_request(*json);
    if (!request) return 0;
    const OrderedJson written = write_instance_request(*request);
    auto again = read_instance_request(to_value(written));
    if (!again || to_compact(write_instance_request(*again)) != to_compact(written)) std::abort();
    Propellant p;
    p.name = "Fuzz";
    p.density = 1800;
    p.tabs = {{5e-5, 0.35, 1e6, 8e6}};
    p.cstar = 1500;
    auto instance = size_reference_motor(p, *request);
    if (instance) (void)to_compact(write_reference_instance(*instance));
    return 0;
}
