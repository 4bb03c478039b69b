// Feeds arbitrary bytes to the propellant document reader and to the light look
// the library takes at a file. Whatever reads must write, and the written
// document must read back and write to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "propellant/propellant_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto header = read_propellant_header(bytes);
    auto doc = parse_propellant_document(bytes);
    if (!doc) return 0;
    // A document that reads is JSON, so the light look always answers for it.
    if (!header) std::abort();
    // Numbers read from JSON are finite, so a read record always writes.
    auto text = write_propellant_document(doc->propellant, doc->generator);
    if (!text) std::abort();
    auto again = parse_propellant_document(*text);
    if (!again) std::abort();
    auto text_again = write_propellant_document(again->propellant, again->generator);
    if (!text_again || *text_again != *text) std::abort();
    // Kept members that shadow an own member are dropped on writing; beyond
    // that the record itself survives the trip.
    if (again->propellant.name != doc->propellant.name || again->propellant.tabs != doc->propellant.tabs ||
        again->propellant.composition != doc->propellant.composition || again->propellant.gas != doc->propellant.gas ||
        again->propellant.extra != doc->propellant.extra || again->propellant.properties != doc->propellant.properties ||
        again->propellant.burn_rate_laws != doc->propellant.burn_rate_laws)
        std::abort();
    return 0;
}
