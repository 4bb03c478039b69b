// Feeds arbitrary bytes to the case design file reader: it never fails
// outright, a file it takes names a valid case and design, and the interface
// it read comes back unchanged when written and read strictly again.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "case_link/case_design.hpp"
#include "case_link/case_id.hpp"
#include "json/write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto read = read_case_design_text(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.wndl");
    if (auto* set_aside = std::get_if<UnreadableFile>(&read)) {
        if (set_aside->file != "fuzz.wndl") std::abort();
        if (set_aside->id && !is_case_id(*set_aside->id)) std::abort();
        return 0;
    }
    const CaseDesign& design = std::get<CaseDesign>(read);
    if (!is_case_id(design.case_ref.id)) std::abort();
    if (design.motor && !is_design_id(design.motor->id)) std::abort();
    auto again = read_interface_value(to_value(write_interface(design.interface)));
    if (!again || !(*again == design.interface)) std::abort();
    return 0;
}
