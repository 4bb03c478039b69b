#include "router/reference_commands.hpp"

#include "reference/reference_designs.hpp"

namespace ketterly {

CommandAnswer reference_designs_command(const CommandCall&) {
    OrderedJson designs = OrderedJson::array();
    for (const ReferenceDesign& d : reference_designs()) designs.push_back(reference_design_json(d));
    return CommandAnswer::value(std::move(designs));
}

CommandAnswer reference_document_command(const CommandCall&) {
    // The whole document as one text value, not as an object.
    return CommandAnswer::value(write_reference_registry());
}

}  // namespace ketterly
