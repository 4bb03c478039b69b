#pragma once
// The method registry: each erosive-burning method's descriptor joined with
// its shared requirement record, and the document eb-methods.json that
// publishes it to the other programs of the family.
#include <string>
#include <vector>

#include "eb/requirements.hpp"
#include "erosive/method_descriptor.hpp"
#include "json/json.hpp"

namespace ketterly {

struct MethodEntry {
    const MethodDescriptor* descriptor = nullptr;
    const MethodRequirements* requirements = nullptr;
};

// The six methods in registry order, M-SRV first and M-TL last.
std::vector<MethodEntry> method_registry();

// One method as the document writes it.
OrderedJson write_method_entry(const MethodEntry& entry);

// The whole document eb-methods.json: indented, ending in a line feed.
std::string write_method_registry();

}  // namespace ketterly
